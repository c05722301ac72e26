// The change list between two cuts of 10,000 shots each (a recut: every shot trimmed, moved or
// replaced somewhere), compared as the Changes tab compares them after every change of the
// pairing: the comparison alone, and with the earlier cut paired first, as the model does it.
#include "session/change_list.h"
#include "session/pairing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace platewise;
using namespace platewise::session;

std::string timecode(long long frame)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", frame / 90000 % 24,
                  frame / 1500 % 60, frame / 25 % 60, frame % 25);
    return text;
}

struct Cut
{
    edit::SourceRead source;
    Pairing pairing;
};

struct Inputs
{
    std::vector<std::string> names;
    OrderedMap handle_data;
    Cut old_cut;
    Cut new_cut;
};

// Shot i plays clip i for two seconds; the new cut trims every third shot by a few frames,
// moves everything after it, replaces every fiftieth shot's clip and leaves out the last ten.
const Inputs& inputs(int shots)
{
    static Inputs made = [shots] {
        Inputs in;
        const char* const handles[] = {"8+8", "12x12", "l8 r16", "10", "-"};
        for (int i = 0; i < shots; ++i) {
            in.names.push_back("abc_" + std::to_string(10000 + i));
            in.handle_data.emplace_back(in.names.back(), handles[i % 5]);
        }
        const auto make = [&](bool recut) {
            Cut cut;
            cut.source.reader = edit::SourceKind::edl;
            cut.source.frame_rate = 25.0;
            long long record = 90000;
            const int count = recut ? shots - 10 : shots;
            for (int i = 0; i < count; ++i) {
                const long long trim = recut && i % 3 == 0 ? i % 7 : 0;
                const long long source = 360000 + 1000LL * i - trim;
                edit::Clip clip{timecode(record), timecode(record + 50 + trim), 25.0};
                edit::SourceRange& range = clip.source.emplace();
                range.reel = "R" + std::to_string(recut && i % 50 == 0 ? i + 1 : i);
                range.in_tc = timecode(source);
                range.out_tc = timecode(source + 50 + trim);
                cut.source.events.clips.push_back(std::move(clip));
                record += 50 + trim;
            }
            return cut;
        };
        in.old_cut = make(false);
        in.new_cut = make(true);
        static const exporting::MarkerFlags flags;
        static const OrderedMap groups;
        const OrderedMapIndex index(in.handle_data);
        in.old_cut.pairing =
            make_pairing({in.old_cut.source, in.names, false, index, flags, groups});
        in.new_cut.pairing =
            make_pairing({in.new_cut.source, in.names, false, index, flags, groups});
        return in;
    }();
    return made;
}

void BM_CompareCuts(benchmark::State& state)
{
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const OrderedMapIndex handles(in.handle_data);
    for (auto _ : state) {
        const ChangeList list = compare_cuts({in.old_cut.pairing, in.old_cut.source},
                                             {in.new_cut.pairing, in.new_cut.source}, handles);
        benchmark::DoNotOptimize(list.rows.data());
    }
}
BENCHMARK(BM_CompareCuts)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PairEarlierCutAndCompare(benchmark::State& state)
{
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const OrderedMapIndex handles(in.handle_data);
    static const exporting::MarkerFlags flags;
    static const OrderedMap groups;
    for (auto _ : state) {
        const Pairing old_pairing =
            make_pairing({in.old_cut.source, in.names, false, handles, flags, groups});
        const ChangeList list = compare_cuts({old_pairing, in.old_cut.source},
                                             {in.new_cut.pairing, in.new_cut.source}, handles);
        benchmark::DoNotOptimize(list.rows.data());
    }
}
BENCHMARK(BM_PairEarlierCutAndCompare)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
