// The Pairing tab on generated edits of 10,000 and 100,000 events paired with tracking lists of
// as many plates: one change of an export option (the handle suffix), one change of the
// timeline rate, and one rebuild after a key release in the prefix field (the analysis list and
// the pairing together), each up to the list model's update. What the model keeps between
// changes (the list's per-row facts, the last selection) is made once, when the files are chosen,
// as in the window. The lists give each shot's length in a Frames column, which the pairing
// checks every event against: most agree (a third with the handles counted in), one in fifty
// does not; the "slipped" edits have one extra event a third of the way in, so every later
// event disagrees with the list, the check's most work.
#include "app/pairing_model.h"
#include "app/pairing_tab.h"
#include "fixtures/quiet_host.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/workbook_writer.h"
#include "session/app_model.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>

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
// list of as many plates with five handle lengths and each plate's length, written once per size;
// the list is aged so the workbook cache may keep it.
struct Inputs
{
    std::filesystem::path edl;
    std::filesystem::path list;
};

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

const Inputs& inputs(int events, bool slipped)
{
    static std::map<std::pair<int, bool>, Inputs> written;
    if (const auto it = written.find({events, slipped}); it != written.end()) {
        return it->second;
    }
    const std::string tag = std::to_string(events) + (slipped ? "_slipped" : "");
    Inputs made{folder().path / ("cut_" + tag + ".edl"), folder().path / ("list_" + tag + ".xlsx")};
    const std::vector<long long> lengths = cut_lengths(events);
    std::vector<long long> edited = lengths;
    if (slipped) {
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
        in = out;
    }
    edl.close();

    using fixtures::cell;
    std::vector<fixtures::WorkbookRow> rows;
    rows.push_back({cell("Shot Name"), cell("Handles"), cell("Frames")});
    for (int i = 0; i < events; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "abc_%03d_%04d", i / 100, (i % 100) * 10);
        const int handle = (i / 3) % 5;
        long long frames = lengths[static_cast<std::size_t>(i)];
        if (i % 3 == 1) {
            frames += handle_frames[handle];
        } else if (i % 50 == 7) {
            frames += 1;
        }
        rows.push_back({cell(name), cell(handles[handle]), cell(static_cast<int>(frames))});
    }
    fixtures::write_workbook(made.list, {{"Pulls", rows}}, true);
    std::filesystem::last_write_time(made.list, std::filesystem::file_time_type::clock::now() -
                                                    std::chrono::minutes(10));
    return written.emplace(std::make_pair(events, slipped), made).first->second;
}

struct Session
{
    explicit Session(int events, bool slipped = false)
    {
        const Inputs& files = inputs(events, slipped);
        model.state().auto_enable_date_filter = 0;
        model.source_file_chosen(files.edl);
        model.excel_file_chosen(files.list);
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
    Session session(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        session.model.handle_suffix_clicked(session.model.state().add_handle_suffix == 0);
        session.list_model.refresh();
        benchmark::DoNotOptimize(session.list_model.rowCount());
    }
    const session::Pairing& pairing = session.model.state().pairing.pairing;
    state.counters["rows"] = session.list_model.rowCount();
    state.counters["length_differs"] = static_cast<double>(pairing.length_differs);
    state.counters["slip_event"] = pairing.slip ? static_cast<double>(pairing.slip->event) : 0.0;
}

void BM_PairingRateChange(benchmark::State& state)
{
    Session session(static_cast<int>(state.range(0)));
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
    Session session(static_cast<int>(state.range(0)));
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
    Session session(static_cast<int>(state.range(0)));
    app::PairingTab tab(session.model);
    tab.resize(580, 400);
    tab.show();
    QApplication::processEvents();
    for (auto _ : state) {
        session.model.handle_suffix_clicked(session.model.state().add_handle_suffix == 0);
        tab.refresh();
        benchmark::DoNotOptimize(tab.list_model()->rowCount());
    }
}

BENCHMARK(BM_PairingOptionChange)
    ->ArgNames({"events", "slipped"})
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairingRateChange)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrefixRebuildWithPairing)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairingTabOptionChange)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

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
