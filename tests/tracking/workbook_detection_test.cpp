/*
 * Writes small workbooks into a temporary directory and checks which sheets detect_prefix and
 * detect_handles read. It also checks how both answer when the file is missing or is not a
 * workbook. The cases show prefix detection staying on the first sheet, while handle detection
 * uses a sheet named exactly Pulls when one is present.
 */
#include "fixtures/workbook_writer.h"
#include "tests/support/testdata.h"
#include "tracking/handle_detection.h"
#include "tracking/prefix_detection.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platewise::tracking {
namespace {

using fixtures::cell;
using fixtures::WorkbookRow;
using fixtures::WorkbookSheet;

// Holds neither shot names nor handle numbers, so any detection that reads this sheet finds
// nothing.
const std::vector<WorkbookRow> overview = {{cell("Notes")}, {cell("see the pulls sheet")}};
// Two shots share the abc_010 start but have handles 8 and 12, which is why the expected handle
// line reports several lengths.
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
    // The sheet name is matched with its case, so Pulls is found but pulls is not, and handle
    // detection then reports no handle data.
    const Case cases[] = {
        {"prefix reads the first sheet even beside Pulls; handles read Pulls",
         {{"Overview", overview}, {"Pulls", pulls}},
         std::nullopt,
         "Multiple handle lengths detected: 8, 12\nHandles from column B 'Handles'"},
        {"a sheet named pulls is not the Pulls sheet for handle detection",
         {{"Overview", overview}, {"pulls", pulls}},
         std::nullopt,
         "No handle data found."},
        {"one sheet serves both",
         {{"Sheet1", pulls}},
         DetectedPrefix{"abc", 0},
         "Multiple handle lengths detected: 8, 12\nHandles from column B 'Handles'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its own workbook into a fresh temporary directory, so no case sees
        // another's file.
        testing::TempDir dir;
        const auto path = dir.path() / "list.xlsx";
        fixtures::write_workbook(path, c.sheets);
        EXPECT_EQ(detect_prefix(path), c.prefix);
        EXPECT_EQ(detect_handles(path).handle_info, c.handle_line);
    }
}

TEST(WorkbookDetection, UnreadableFilesGiveTheirEmptyResults)
{
    // A path that does not exist and a file of plain text must both give no prefix and a failed
    // handle detection whose message starts with the fixed text and names the file.
    testing::TempDir dir;
    const auto not_a_workbook = dir.path() / "notes.xlsx";
    std::ofstream(not_a_workbook) << "plain text";
    for (const auto& path : {dir.path() / "missing.xlsx", not_a_workbook}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(detect_prefix(path), std::nullopt);
        const HandleDetection handles = detect_handles(path);
        EXPECT_EQ(handles.outcome, HandleDetection::Outcome::failed);
        // rfind from position 0 can only match at the very start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(handles.handle_info.rfind("Error detecting handles: ", 0), 0u);
        EXPECT_NE(handles.handle_info.find(path.filename().string()), std::string::npos);
    }
}

} // namespace
} // namespace platewise::tracking
