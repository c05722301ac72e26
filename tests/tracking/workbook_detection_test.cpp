#include "fixtures/workbook_writer.h"
#include "tests/support/testdata.h"
#include "tracking/handle_detection.h"
#include "tracking/prefix_detection.h"
#include "tracking/workbook_cache.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platewise::tracking {
namespace {

using fixtures::cell;
using fixtures::WorkbookRow;
using fixtures::WorkbookSheet;

const std::vector<WorkbookRow> overview = {{cell("Notes")}, {cell("see the pulls sheet")}};
const std::vector<WorkbookRow> pulls = {
    {cell("Shot"), cell("Handles")},
    {cell("abc_010_0010"), cell(8)},
    {cell("abc_010_0020"), cell(12)},
};

TEST(WorkbookDetection, ReadTheSheetsTheirRulesName)
{
    struct Case
    {
        const char* what;
        std::vector<WorkbookSheet> sheets;
        std::optional<DetectedPrefix> prefix;
        const char* handle_line;
    };
    const Case cases[] = {
        {"prefix reads the first sheet even beside Pulls; handles read Pulls",
         {{"Overview", overview}, {"Pulls", pulls}},
         std::nullopt,
         "Multiple handle lengths detected: 8, 12"},
        {"a sheet named pulls is not the Pulls sheet for handle detection",
         {{"Overview", overview}, {"pulls", pulls}},
         std::nullopt,
         "No handle data found."},
        {"one sheet serves both",
         {{"Sheet1", pulls}},
         DetectedPrefix{"abc", 0},
         "Multiple handle lengths detected: 8, 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const auto path = dir.path() / "list.xlsx";
        fixtures::write_workbook(path, c.sheets);
        EXPECT_EQ(detect_prefix(path), c.prefix);
        EXPECT_EQ(detect_handles(path).handle_info, c.handle_line);
    }
}

TEST(WorkbookDetection, UnreadableFilesGiveTheirEmptyResults)
{
    testing::TempDir dir;
    const auto not_a_workbook = dir.path() / "notes.xlsx";
    std::ofstream(not_a_workbook) << "plain text";
    for (const auto& path : {dir.path() / "missing.xlsx", not_a_workbook}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(detect_prefix(path), std::nullopt);
        const HandleDetection handles = detect_handles(path);
        EXPECT_EQ(handles.outcome, HandleDetection::Outcome::failed);
        EXPECT_EQ(handles.handle_info.rfind("Error detecting handles: ", 0), 0u);
        EXPECT_NE(handles.handle_info.find(path.filename().string()), std::string::npos);
    }
}

// Sets the file's modification time well in the past, as for a list saved a while ago.
void settle(const std::filesystem::path& path)
{
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::minutes(10));
}

TEST(WorkbookCache, ReusesATableOnlyWhileTheFileIsUnchanged)
{
    testing::TempDir dir;
    const auto path = dir.path() / "list.xlsx";
    fixtures::write_workbook(path, {{"Pulls", pulls}});
    settle(path);

    WorkbookCache cache;
    const auto first = cache.load_table(path, std::nullopt);
    EXPECT_EQ(cache.load_table(path, std::nullopt), first);
    EXPECT_EQ(cache.hits(), 1u);

    // Another prefix column is another load.
    const auto by_column = cache.load_table(path, 1);
    EXPECT_NE(by_column, first);
    EXPECT_EQ(by_column->shot_column, 1u);

    // A rewritten file (new content, settled again) is read afresh.
    std::vector<WorkbookRow> more = pulls;
    more.push_back({cell("abc_010_0030"), cell(16)});
    fixtures::write_workbook(path, {{"Pulls", more}});
    settle(path);
    EXPECT_EQ(cache.load_table(path, 1)->rows.size(), 3u);

    // A file modified just now is never kept: a second write within the clock's granularity
    // could leave size and time unchanged.
    fixtures::write_workbook(path, {{"Pulls", pulls}});
    const std::uint64_t hits = cache.hits();
    EXPECT_EQ(cache.load_table(path, 1)->rows.size(), 2u);
    EXPECT_EQ(cache.load_table(path, 1)->rows.size(), 2u);
    EXPECT_EQ(cache.hits(), hits);

    // A vanished file fails as the loader does, and nothing stale is handed out.
    settle(path);
    cache.load_table(path, 1);
    std::filesystem::remove(path);
    EXPECT_THROW(cache.load_table(path, 1), Error);
}

} // namespace
} // namespace platewise::tracking
