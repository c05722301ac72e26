// The Pairing tab on generated edits of 10,000 and 100,000 events paired with tracking lists of
// as many plates: one change of an export option (the handle suffix), one change of the
// timeline rate, and one rebuild after a key release in the prefix field (the analysis list and
// the pairing together), each up to the list model's update. What the model keeps between
// changes (the list's per-row facts, the last selection, the events' codes) is made once, when
// the files are chosen, as in the window.
//
// The lists give each shot's length in a Frames column, which the pairing checks every event
// against: most agree (a third with the handles counted in), one in fifty does not.
// The second argument is the edit: 0 paired in list order (an edit without shot codes, Auto
// choosing list order); 1 paired by shot code (every event carries its shot's code in a marker
// and in its clip name, the list's shots in another order than the edit's, "Shot codes" chosen);
// 2 in list order with one extra event a third of the way in, so every later event disagrees
// with the list, the length check's most work; 3 a reel against the show's master list: every
// event carries its code as in 1, the list holds ten times as many plates as the edit has
// events, and Auto decides by the edit's codes.
#include "app/pairing_model.h"
#include "app/pairing_tab.h"
#include "fixtures/quiet_host.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/workbook_writer.h"
#include "session/app_model.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using namespace platewise;

const fixtures::ScratchFolder& folder()
{
    static const fixtures::ScratchFolder made("platewise-pairing-bench");
    return made;
}

std::string timecode(long long frame)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", frame / 90000,
                  frame / 1500 % 60, frame / 25 % 60, frame % 25);
    return text;
}

// An EDL of `events` cuts of 20 to 129 frames (100,000 of them end before hour 99) and a tracking
// list of as many plates with five handle lengths and each plate's length, written once per size
// and kind of edit; aged, as a list saved a while ago.
struct Inputs
{
    std::filesystem::path edl;
    std::filesystem::path list;
};

enum Edit : int
{
    in_order = 0,
    coded = 1,
    slipped = 2,
    master = 3,
};

constexpr int master_list_factor = 10;

std::string shot_name(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "abc_%03d_%04d", i / 100, (i % 100) * 10);
    return name;
}

constexpr const char* handles[] = {"8", "10", "12", "16", "8+8"};
constexpr int handle_frames[] = {16, 20, 24, 32, 16}; // head plus tail of each

// Lengths that look like a cut's: spread out, neighbours seldom equal.
std::vector<long long> cut_lengths(int events)
{
    std::vector<long long> lengths;
    unsigned state = 12345;
    for (int i = 0; i < events; ++i) {
        state = state * 1103515245u + 12345u;
        lengths.push_back(20 + static_cast<long long>((state >> 16) % 110));
    }
    return lengths;
}

// In the coded edit each pair of neighbouring shots is swapped: the edit's order is not the
// list's, and each event is as long as the shot it names. Against a master list each event
// names one plate in ten.
int shot_of_event(int i, int events, Edit edit)
{
    if (edit == master) {
        return i * master_list_factor + 3;
    }
    return edit == coded && (i ^ 1) < events ? (i ^ 1) : i;
}

const Inputs& inputs(int events, Edit edit)
{
    static std::map<std::pair<int, int>, Inputs> written;
    if (const auto it = written.find({events, edit}); it != written.end()) {
        return it->second;
    }
    const char* tags[] = {"", "_coded", "_slipped", "_master"};
    const std::string tag = std::to_string(events) + tags[edit];
    Inputs made{folder().path / ("cut_" + tag + ".edl"), folder().path / ("list_" + tag + ".xlsx")};
    const int plates = edit == master ? events * master_list_factor : events;
    const std::vector<long long> lengths = cut_lengths(plates);
    std::vector<long long> edited;
    for (int i = 0; i < events; ++i) {
        edited.push_back(lengths[static_cast<std::size_t>(shot_of_event(i, events, edit))]);
    }
    if (edit == slipped) {
        edited.insert(edited.begin() + events / 3, 100);
        edited.pop_back();
    }
    std::ofstream edl(made.edl, std::ios::binary);
    edl << "TITLE: bench\nFCM: NON-DROP FRAME\n\n";
    long long in = 90000;
    for (int i = 0; i < events; ++i) {
        const long long out = in + edited[static_cast<std::size_t>(i)];
        char line[160];
        std::snprintf(line, sizeof line, "%06d  AX       V     C        %s %s %s %s\n", i + 1,
                      timecode(in).c_str(), timecode(out).c_str(), timecode(in).c_str(),
                      timecode(out).c_str());
        edl << line;
        if (edit == coded || edit == master) {
            const std::string code = shot_name(shot_of_event(i, events, edit));
            std::string upper = code;
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            edl << "* FROM CLIP NAME:  " << upper << "_comp_v003.exr\n"
                << "* LOC: " << timecode(in + 12) << " WHITE   VFX  " << code
                << " add sky replacement\n"
                << "* SOURCE FILE: A001C003_220101_R1AB.mov\n";
        }
        in = out;
    }
    edl.close();

    using fixtures::cell;
    std::vector<fixtures::WorkbookRow> rows;
    rows.push_back({cell("Shot Name"), cell("Handles"), cell("Frames")});
    for (int i = 0; i < plates; ++i) {
        const int handle = (i / 3) % 5;
        long long frames = lengths[static_cast<std::size_t>(i)];
        if (i % 3 == 1) {
            frames += handle_frames[handle];
        } else if (i % 50 == 7) {
            frames += 1;
        }
        rows.push_back(
            {cell(shot_name(i).c_str()), cell(handles[handle]), cell(static_cast<int>(frames))});
    }
    fixtures::write_workbook(made.list, {{"Pulls", rows}}, true);
    std::filesystem::last_write_time(made.list, std::filesystem::file_time_type::clock::now() -
                                                    std::chrono::minutes(10));
    return written.emplace(std::pair(events, static_cast<int>(edit)), made).first->second;
}

struct Session
{
    explicit Session(const benchmark::State& state)
    {
        const Edit edit = static_cast<Edit>(state.range(1));
        const Inputs& files = inputs(static_cast<int>(state.range(0)), edit);
        model.auto_enable_date_filter_switched(false);
        model.source_file_chosen(files.edl);
        model.excel_file_chosen(files.list);
        if (edit == coded) {
            model.choose_pair_by(session::PairBy::code);
        }
        model.resolve_markers_clicked(true);
        list_model.refresh();
    }

    fixtures::QuietPrompts prompts;
    fixtures::QuietHost host;
    session::AppModel model{prompts, host, session::StartupPreferences{}};
    app::PairingModel list_model{model.state().pairing};
};

void BM_PairingOptionChange(benchmark::State& state)
{
    Session session(state);
    for (auto _ : state) {
        session.model.handle_suffix_clicked(!session.model.state().add_handle_suffix);
        session.list_model.refresh();
        benchmark::DoNotOptimize(session.list_model.rowCount());
    }
    state.counters["rows"] = session.list_model.rowCount();
    state.counters["paired"] = static_cast<double>(session.model.state().pairing.pairing.paired);
    state.counters["by_code"] =
        session.model.state().pairing.pairing.paired_by == session::PairBy::code ? 1 : 0;
}

void BM_PairingRateChange(benchmark::State& state)
{
    Session session(state);
    // Two rates in turn, neither the detected one: every change re-reads the events at a rate
    // the model has not just used.
    const edit::RateChoice rates[] = {edit::rate_choice_from_argument("24"),
                                      edit::rate_choice_from_argument("30")};
    bool thirty = false;
    for (auto _ : state) {
        session.model.choose_timeline_rate(rates[thirty ? 1 : 0]);
        thirty = !thirty;
        session.list_model.refresh();
        benchmark::DoNotOptimize(session.list_model.rowCount());
    }
}

void BM_PrefixRebuildWithPairing(benchmark::State& state)
{
    Session session(state);
    bool upper = false;
    for (auto _ : state) {
        session.model.prefix_entered(upper ? "ABC" : "abc");
        upper = !upper;
        session.list_model.refresh();
        benchmark::DoNotOptimize(session.list_model.rowCount());
    }
}

// The option change as the window shows it: the Pairing tab, on show at the window's first
// width, refreshed with its columns fitted to the rows.
void BM_PairingTabOptionChange(benchmark::State& state)
{
    Session session(state);
    app::PairingTab tab(session.model);
    tab.resize(580, 400);
    tab.show();
    QApplication::processEvents();
    for (auto _ : state) {
        session.model.handle_suffix_clicked(!session.model.state().add_handle_suffix);
        tab.refresh();
        benchmark::DoNotOptimize(tab.list_model()->rowCount());
    }
}

// Events (and plates), and the edit: 0 in list order, 1 by shot code, 2 in list order slipped.
void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"events", "edit"})
        ->ArgsProduct({{10'000, 100'000}, {in_order, coded, slipped}})
        ->Unit(benchmark::kMillisecond);
}

// And 10,000 events against a master list of 100,000 plates, Auto deciding.
void sizes_and_master(benchmark::internal::Benchmark* benchmark)
{
    sizes(benchmark);
    benchmark->Args({10'000, master});
}

BENCHMARK(BM_PairingOptionChange)->Apply(sizes_and_master);
BENCHMARK(BM_PairingRateChange)->Apply(sizes_and_master);
BENCHMARK(BM_PrefixRebuildWithPairing)->Apply(sizes_and_master);
BENCHMARK(BM_PairingTabOptionChange)->Apply(sizes_and_master);

// The codes found afresh: the first pairing after a new source or a new selection, which the
// prefix rebuild above also pays once per key release.
void BM_ShotCodeMatching(benchmark::State& state)
{
    Session session(state);
    const session::PairingState& view = session.model.state().pairing;
    std::vector<std::string> names;
    for (int i = 0; i < state.range(0); ++i) {
        names.push_back(shot_name(i));
    }
    for (auto _ : state) {
        const session::ShotCodes codes =
            session::match_shot_codes(view.source->events.clips, names);
        benchmark::DoNotOptimize(codes.list_shots_found);
    }
}
BENCHMARK(BM_ShotCodeMatching)
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The tab needs a widget application; no screen is needed to measure it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
