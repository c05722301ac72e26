// The pulls of a cut of 10,000 shots (every tenth on two events of one clip, every fiftieth on
// two clips, handles of five kinds), made from a pairing already there: the pulls alone, and
// with the three files' text, as "Pull List..." makes them after the pairing.
#include "export/pulls.h"
#include "session/pairing.h"
#include "session/pulls.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace platewise;
using namespace platewise::session;

// Formats frames at 25 fps, with hours wrapped at 24. 90,000 frames gives 01:00:00:00.
std::string timecode(long long frame)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", frame / 90000 % 24,
                  frame / 1500 % 60, frame / 25 % 60, frame % 25);
    return text;
}

// names holds one shot name per event, in edit order, so a shot with two events appears twice.
// handle_data holds one handle text per shot.
struct Inputs
{
    std::vector<std::string> names;
    OrderedMap handle_data;
    edit::SourceRead source;
    Pairing pairing;
};

// The lambda runs on the first call only, with that call's shots; later calls return the same data
// whatever they pass.
const Inputs& inputs(int shots)
{
    static Inputs made = [shots] {
        Inputs in;
        const char* const handles[] = {"8+8", "12x12", "l8 r16", "10", "-"};
        // Record time starts at hour one and each event begins where the last ended.
        long long record = 90000;
        // Adds a clip with its record range, its source range on `reel`, and a SOURCE FILE
        // comment, then advances the record time by `length`.
        const auto add_event = [&](const std::string& reel, long long source, long long length) {
            edit::Clip clip{timecode(record), timecode(record + length), 25.0};
            edit::SourceRange& range = clip.source.emplace();
            range.reel = reel;
            range.clip_name = reel + "_clip";
            range.in_tc = timecode(source);
            range.out_tc = timecode(source + length);
            clip.codes.push_back(
                {edit::CodeKind::comment, "SOURCE FILE: " + reel + ".mov", {}, {}});
            in.source.events.clips.push_back(std::move(clip));
            record += length;
        };
        for (int i = 0; i < shots; ++i) {
            const std::string name = "abc_" + std::to_string(10000 + i);
            in.handle_data.emplace_back(name, handles[i % 5]);
            // Each shot owns 1,000 source frames from hour four and uses at most 90 of them, so
            // shots' ranges never overlap.
            const long long source = 360000 + 1000LL * i;
            const std::string reel = "A" + std::to_string(i) + "C001_220101_R1AB";
            in.names.push_back(name);
            add_event(reel, source, 50);
            // Every tenth shot gets a second, 30-frame event 60 frames further into the source;
            // every fiftieth puts it on a "_B" reel. So 10,000 shots make 11,000 events, 200 of
            // them on a second clip.
            if (i % 10 == 0) {
                in.names.push_back(name);
                add_event(i % 50 == 0 ? reel + "_B" : reel, source + 60, 30);
            }
        }
        in.source.reader = edit::SourceKind::edl;
        in.source.frame_rate = 25.0;
        static const exporting::MarkerFlags flags;
        static const OrderedMap groups;
        const OrderedMapIndex index(in.handle_data);
        // The pairing is made once here, so the benchmarks time only the steps that follow it.
        in.pairing = make_pairing({in.source, in.names, false, index, flags, groups});
        return in;
    }();
    return made;
}

// The handle index is built outside the loop; only make_pulls is timed.
void BM_MakePulls(benchmark::State& state)
{
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const OrderedMapIndex handles(in.handle_data);
    for (auto _ : state) {
        const std::vector<exporting::Pull> pulls = make_pulls(in.pairing, in.source, handles);
        benchmark::DoNotOptimize(pulls.data());
    }
}
BENCHMARK(BM_MakePulls)->Arg(10000)->Unit(benchmark::kMillisecond);

// Times make_pulls plus the ALE files, the pulls EDL text and the CSV text, in that order.
void BM_MakePullsAndFiles(benchmark::State& state)
{
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const OrderedMapIndex handles(in.handle_data);
    for (auto _ : state) {
        const std::vector<exporting::Pull> pulls = make_pulls(in.pairing, in.source, handles);
        const std::vector<exporting::PullFile> ale = exporting::pulls_ale_files("reel1", pulls);
        const std::string edl = exporting::pulls_edl_text("reel1 PULLS", pulls);
        const std::string csv = exporting::pulls_csv_text(pulls);
        benchmark::DoNotOptimize(ale.data());
        benchmark::DoNotOptimize(edl.data());
        benchmark::DoNotOptimize(csv.data());
    }
}
BENCHMARK(BM_MakePullsAndFiles)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
