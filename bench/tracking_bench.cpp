// Tracking list loading against its floor.
//
// The floor is the least any reader of these files must do: inflate the sheet and the
// shared-string parts and run them through an XML tokeniser. Here it counts <c> elements and
// nothing else. The loader is measured whole (sheet choice, header probe, table read, column
// choice), and the header probe alone (open, rows 1 to 15), which must stay a small fraction of
// a full read because it runs on every tracking-list choice.
//
// The lists are generated once per run with libxlsxwriter: three title rows, a header, and
// 12 columns of shared-string texts (nearly every shot name distinct), date cells, handle texts
// and numbers. BM_LoadPeakMemory reports the process's peak resident size during one load.
#include "fixtures/process_memory.h"
#include "fixtures/quiet_host.h"
#include "session/app_model.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

class GeneratedLists
{
public:
    GeneratedLists()
    {
        char pattern[] = "/tmp/platewise-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            std::abort();
        }
        dir_ = made;
    }
    ~GeneratedLists()
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    GeneratedLists(const GeneratedLists&) = delete;
    GeneratedLists& operator=(const GeneratedLists&) = delete;

    const fs::path& list(int rows)
    {
        auto found = lists_.find(rows);
        if (found == lists_.end()) {
            const fs::path path = dir_ / ("tracking_" + std::to_string(rows) + ".xlsx");
            generate(path, rows);
            found = lists_.emplace(rows, path).first;
        }
        return found->second;
    }

private:
    static void generate(const fs::path& path, int rows)
    {
        lxw_workbook* workbook = workbook_new(path.c_str());
        lxw_format* date_format = workbook_add_format(workbook);
        format_set_num_format(date_format, "dd-mm-yyyy");
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Tracking");
        worksheet_write_string(sheet, 0, 0, "Show: Benchmark Feature", nullptr);
        worksheet_write_string(sheet, 1, 0, "VFX pulls, all vendors", nullptr);
        const char* headings[] = {"Shot Name",  "Pull Date", "Handles", "Frame Count",
                                  "Cut In",     "Cut Out",   "Vendor",  "Status",
                                  "Shoot Date", "Notes",     "Version", "Description"};
        for (int c = 0; c < 12; ++c) {
            worksheet_write_string(sheet, 3, static_cast<lxw_col_t>(c), headings[c], nullptr);
        }
        const char* handles[] = {"8+8", "12", "l8 r8", "16f", "10 frames"};
        const char* vendors[] = {"North", "South", "East", "West", "In-house"};
        const char* statuses[] = {"pulled", "sent", "in progress", "final"};
        for (int i = 0; i < rows; ++i) {
            const auto r = static_cast<lxw_row_t>(i + 4);
            const std::string shot =
                "bm_" + std::to_string(100 + i / 50) + "_" + std::to_string(10 * (i % 50) + 10);
            worksheet_write_string(sheet, r, 0, shot.c_str(), nullptr);
            lxw_datetime pull = {2024, 1 + (i / 3000) % 12, 1 + i % 28, 0, 0, 0};
            worksheet_write_datetime(sheet, r, 1, &pull, date_format);
            worksheet_write_string(sheet, r, 2, handles[i % 5], nullptr);
            worksheet_write_number(sheet, r, 3, 40 + i % 300, nullptr);
            worksheet_write_number(sheet, r, 4, 1001 + i * 7, nullptr);
            worksheet_write_number(sheet, r, 5, 1001 + i * 7 + 40 + i % 300, nullptr);
            worksheet_write_string(sheet, r, 6, vendors[i % 5], nullptr);
            worksheet_write_string(sheet, r, 7, statuses[i % 4], nullptr);
            lxw_datetime shoot = {2023, 1 + i % 12, 1 + i % 28, 0, 0, 0};
            worksheet_write_datetime(sheet, r, 8, &shoot, date_format);
            const std::string notes = "note " + std::to_string(i % 1000);
            worksheet_write_string(sheet, r, 9, notes.c_str(), nullptr);
            worksheet_write_number(sheet, r, 10, 1 + i % 9, nullptr);
            const std::string description = "Comp " + shot + " plate clean-up";
            worksheet_write_string(sheet, r, 11, description.c_str(), nullptr);
        }
        if (workbook_close(workbook) != LXW_NO_ERROR) {
            std::abort();
        }
    }

    fs::path dir_;
    std::map<int, fs::path> lists_;
};

GeneratedLists& lists()
{
    static GeneratedLists instance;
    return instance;
}

void XMLCALL count_cells(void* data, const XML_Char* name, const XML_Char**)
{
    if (name[0] == 'c' && name[1] == '\0') {
        ++*static_cast<long*>(data);
    }
}

long inflate_and_tokenise(zip_t* archive, const char* name)
{
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (file == nullptr) {
        std::abort();
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    long cells = 0;
    XML_SetUserData(parser, &cells);
    XML_SetStartElementHandler(parser, &count_cells);
    for (;;) {
        void* buffer = XML_GetBuffer(parser, 1 << 16);
        const zip_int64_t n = zip_fread(file, buffer, 1 << 16);
        if (n < 0 || XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
            std::abort();
        }
        if (n == 0) {
            break;
        }
    }
    XML_ParserFree(parser);
    zip_fclose(file);
    return cells;
}

void BM_Floor(benchmark::State& state)
{
    const fs::path& path = lists().list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
        long cells = inflate_and_tokenise(archive, "xl/worksheets/sheet1.xml");
        cells += inflate_and_tokenise(archive, "xl/sharedStrings.xml");
        zip_discard(archive);
        benchmark::DoNotOptimize(cells);
    }
}

void BM_LoadTrackingList(benchmark::State& state)
{
    const fs::path& path = lists().list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto table = platewise::tracking::load_tracking_dataframe(path, std::nullopt);
        benchmark::DoNotOptimize(table.rows.data());
    }
}

void BM_HeaderProbe(benchmark::State& state)
{
    const fs::path& path = lists().list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto workbook = platewise::tracking::Workbook::open(path);
        const auto grid = workbook.read_rows(0, 15);
        benchmark::DoNotOptimize(grid.rows.data());
    }
}

// Choosing the list in the window: the whole tracking-list sequence (readability, prefix and
// handle detection, pull dates, the analysis) through to the Plates rows on show.
void BM_ChooseList(benchmark::State& state)
{
    const fs::path& path = lists().list(static_cast<int>(state.range(0)));
    platewise::fixtures::QuietHost host;
    platewise::fixtures::QuietPrompts prompts;
    for (auto _ : state) {
        platewise::session::AppModel model(prompts, host, {});
        model.excel_file_chosen(path);
        if (model.state().analysis.all_tree_items().empty()) {
            state.SkipWithError("no Plates rows");
            return;
        }
        benchmark::DoNotOptimize(model.state().analysis.all_tree_items().data());
    }
}

using platewise::fixtures::status_kib;

void BM_LoadPeakMemory(benchmark::State& state)
{
    const fs::path& path = lists().list(static_cast<int>(state.range(0)));
    long baseline = 0;
    long peak = 0;
    for (auto _ : state) {
        // Hand freed memory back first (generating the list leaves plenty), then reset the
        // peak resident size to the current one: writing 5 to clear_refs does that.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        baseline = status_kib("VmRSS:");
        const auto table = platewise::tracking::load_tracking_dataframe(path, std::nullopt);
        benchmark::DoNotOptimize(table.rows.data());
        peak = status_kib("VmHWM:");
    }
    state.counters["baseline_MiB"] = static_cast<double>(baseline) / 1024.0;
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["load_MiB"] = static_cast<double>(peak - baseline) / 1024.0;
}

} // namespace

BENCHMARK(BM_Floor)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTrackingList)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseList)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderProbe)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPeakMemory)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
