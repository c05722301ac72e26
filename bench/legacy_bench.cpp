// Legacy .xls lists against the same list saved as .xlsx. The two files hold the same cells
// (written from one table): three title rows, a header and 12 columns of shared-string texts,
// dates, handle texts and numbers, 65,000 rows (the .xls format holds at most 65,536). The
// whole tracking-list load is measured for each; the .xls load should cost no more than twice
// the .xlsx load, dates included.
#include "fixtures/workbook_writer.h"
#include "fixtures/xls_writer.h"
#include "tracking/tracking_table.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using platewise::fixtures::cell;
using platewise::fixtures::DateCell;
using platewise::fixtures::WorkbookRow;
using platewise::fixtures::WorkbookSheet;

constexpr int legacy_rows = 65'000;

WorkbookSheet make_list(int rows)
{
    WorkbookSheet sheet{"Tracking", {}};
    sheet.rows.push_back({cell("Show: Benchmark Feature")});
    sheet.rows.push_back({cell("VFX pulls, all vendors")});
    sheet.rows.push_back({});
    WorkbookRow header;
    for (const char* heading :
         {"Shot Name", "Pull Date", "Handles", "Frame Count", "Cut In", "Cut Out", "Vendor",
          "Status", "Shoot Date", "Notes", "Version", "Description"}) {
        header.push_back(cell(heading));
    }
    sheet.rows.push_back(header);
    const char* handles[] = {"8+8", "12", "l8 r8", "16f", "10 frames"};
    const char* vendors[] = {"North", "South", "East", "West", "In-house"};
    const char* statuses[] = {"pulled", "sent", "in progress", "final"};
    for (int i = 0; i < rows; ++i) {
        const std::string shot =
            "bm_" + std::to_string(100 + i / 50) + "_" + std::to_string(10 * (i % 50) + 10);
        sheet.rows.push_back({
            std::string(shot),
            DateCell{2024, 1 + (i / 3000) % 12, 1 + i % 28},
            cell(handles[i % 5]),
            cell(40 + i % 300),
            cell(1001 + i * 7),
            cell(1001 + i * 7 + 40 + i % 300),
            cell(vendors[i % 5]),
            cell(statuses[i % 4]),
            DateCell{2023, 1 + i % 12, 1 + i % 28},
            std::string("note " + std::to_string(i % 1000)),
            cell(1 + i % 9),
            std::string("Comp " + shot + " plate clean-up"),
        });
    }
    return sheet;
}

// The pair of files, written once per run.
class Twins
{
public:
    Twins()
    {
        char pattern[] = "/tmp/platewise-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            std::abort();
        }
        dir_ = made;
        const WorkbookSheet sheet = make_list(legacy_rows);
        platewise::fixtures::write_workbook(xlsx(), {sheet});
        platewise::fixtures::write_xls(xls(), sheet);
    }
    ~Twins()
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Twins(const Twins&) = delete;
    Twins& operator=(const Twins&) = delete;

    fs::path xlsx() const { return dir_ / "list.xlsx"; }
    fs::path xls() const { return dir_ / "list.xls"; }

private:
    fs::path dir_;
};

const Twins& twins()
{
    static const Twins instance;
    return instance;
}

void load(benchmark::State& state, const fs::path& path)
{
    for (auto _ : state) {
        const auto table = platewise::tracking::load_tracking_dataframe(path, std::nullopt);
        if (table.rows.size() != legacy_rows) {
            state.SkipWithError("the list did not load whole");
            return;
        }
        benchmark::DoNotOptimize(table.rows.data());
    }
}

void BM_LoadXlsx(benchmark::State& state)
{
    load(state, twins().xlsx());
}

void BM_LoadXls(benchmark::State& state)
{
    load(state, twins().xls());
}

} // namespace

BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXls)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
