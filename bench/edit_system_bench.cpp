// The Avid marker list and SRT captions of one export on edits of 10,000 and 100,000 events
// paired with as many plates in five handle groups: the records made from the pairing and both
// files' text, as the export makes them before writing (the writing itself is the same atomic
// write every output uses).
#include "session/edit_system_outputs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace platewise;

std::string timecode(long long frame)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", frame / 90000,
                  frame / 1500 % 60, frame / 25 % 60, frame % 25);
    return text;
}

struct Inputs
{
    edit::SourceRead source;
    std::vector<std::string> names;
    OrderedMap handle_data;
    OrderedMap groups = {
        {"8", "Blue"}, {"10", "Cyan"}, {"12", "Green"}, {"16", "Yellow"}, {"8+8", "Red"}};
    session::Pairing pairing;
};

Inputs make_inputs(int events)
{
    Inputs made;
    made.source.reader = edit::SourceKind::edl;
    made.source.frame_rate = 25.0;
    const char* handles[] = {"8", "10", "12", "16", "8+8"};
    for (int i = 0; i < events; ++i) {
        const long long in = 90000 + 50LL * i;
        made.source.events.clips.push_back({timecode(in), timecode(in + 50), 25.0});
        char name[32];
        std::snprintf(name, sizeof name, "abc_%03d_%04d", i / 100, (i % 100) * 10);
        made.names.emplace_back(name);
        made.handle_data.emplace_back(name, handles[(i / 3) % 5]);
    }
    const OrderedMapIndex index(made.handle_data);
    const exporting::MarkerFlags no_markers;
    made.pairing =
        session::make_pairing({made.source, made.names, true, index, no_markers, made.groups});
    return made;
}

void BM_EditSystemRecordsAndText(benchmark::State& state)
{
    const Inputs inputs = make_inputs(static_cast<int>(state.range(0)));
    session::EditSystemFlags flags;
    flags.avid_markers = true;
    flags.avid_grouped = true;
    flags.avid_user = "VFX";
    flags.avid_track = "V1";
    flags.srt = true;
    for (auto _ : state) {
        const OrderedMapIndex handles(inputs.handle_data);
        const session::EditSystemRecords records =
            session::make_edit_system_records(inputs.pairing, flags, handles, inputs.groups);
        const std::string avid =
            exporting::avid_markers_text(records.avid_markers, flags.avid_user, flags.avid_track);
        const std::string srt = exporting::srt_text(records.captions->cues);
        benchmark::DoNotOptimize(avid.size() + srt.size());
    }
}

} // namespace

BENCHMARK(BM_EditSystemRecordsAndText)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
