// The tracking-list analysis on generated lists of 10,000 and 100,000 plates with five pulls and
// five handle lengths: the whole sequence when a list is chosen, one rebuild as a key release in
// the prefix field triggers it (colour groups, rows, search, list model), and one search keystroke.
#include "app/analysis_model.h"
#include "fixtures/quiet_host.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/workbook_writer.h"
#include "session/app_model.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace {

using namespace platewise;

// A tracking list of `plates` rows under two title rows, written once per size and aged, as a
// list saved a while ago.
const std::filesystem::path& tracking_list(int plates)
{
    static std::map<int, std::filesystem::path> written;
    if (const auto it = written.find(plates); it != written.end()) {
        return it->second;
    }
    static const fixtures::ScratchFolder folder("platewise-analysis-bench");
    const std::filesystem::path path = folder.path / ("list_" + std::to_string(plates) + ".xlsx");

    using fixtures::cell;
    const fixtures::DateCell pulls[] = {
        {2024, 1, 5}, {2024, 1, 12}, {2024, 1, 19}, {2024, 2, 2}, {2024, 2, 9}};
    const char* handles[] = {"8", "10", "12", "16", "8+8"};
    std::vector<fixtures::WorkbookRow> rows;
    rows.reserve(static_cast<std::size_t>(plates) + 3);
    rows.push_back({cell("Example Show - VFX pulls")});
    rows.push_back({});
    rows.push_back(
        {cell("Shot Name"), cell("Pull Date"), cell("Handles"), cell("Vendor"), cell("Notes")});
    for (int i = 0; i < plates; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%03d_%04d", i % 50 == 49 ? "xyz" : "abc", i / 100,
                      (i % 100) * 10);
        rows.push_back({cell(name), pulls[(i / 7) % 5], cell(handles[(i / 3) % 5]),
                        cell(i % 2 == 0 ? "Vendor A" : "Vendor B"), cell("plate")});
    }
    fixtures::write_workbook(path, {{"Pulls", rows}}, true);
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::minutes(10));
    return written.emplace(plates, path).first->second;
}

struct Session
{
    fixtures::QuietPrompts prompts;
    fixtures::QuietHost host;
    session::AppModel model{prompts, host, session::StartupPreferences{}};
    app::AnalysisModel list_model;
};

void BM_TrackingListSequence(benchmark::State& state)
{
    const std::filesystem::path& path = tracking_list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Session session; // a fresh cache: nothing of an earlier iteration is reused
        session.model.excel_file_chosen(path);
        session.list_model.show(session.model.state().analysis);
        benchmark::DoNotOptimize(session.model.state().analysis.shown().size());
    }
}

void BM_AnalysisRebuild(benchmark::State& state)
{
    const std::filesystem::path& path = tracking_list(static_cast<int>(state.range(0)));
    Session session;
    session.model.excel_file_chosen(path);
    session.model.on_search_changed("_01");
    bool upper = false;
    for (auto _ : state) {
        // Typing flips the prefix between two spellings that select the same plates.
        session.model.prefix_entered(upper ? "ABC" : "abc");
        upper = !upper;
        session.list_model.show(session.model.state().analysis);
        benchmark::DoNotOptimize(session.list_model.rowCount());
    }
    state.counters["rows"] =
        static_cast<double>(session.model.state().analysis.all_tree_items().size());
}

void BM_SearchKeystroke(benchmark::State& state)
{
    const std::filesystem::path& path = tracking_list(static_cast<int>(state.range(0)));
    Session session;
    session.model.state().auto_enable_date_filter = false; // every plate kept and active
    session.model.excel_file_chosen(path);
    bool longer = false;
    for (auto _ : state) {
        session.model.on_search_changed(longer ? "_0100" : "_010");
        longer = !longer;
        session.list_model.show(session.model.state().analysis);
        benchmark::DoNotOptimize(session.list_model.rowCount());
    }
}

BENCHMARK(BM_TrackingListSequence)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisRebuild)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
