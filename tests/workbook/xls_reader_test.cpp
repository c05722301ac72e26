#include "tests/support/testdata.h"
#include "tests/workbook/workbook_fixture.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>

namespace platewise::workbook {
namespace {

TEST(XlsReader, ReadsALegacyWorkbookIntoTheSameTypedValues)
{
    testing::TempDir dir;
    // The name says .xlsx: the content decides the reader.
    const auto path = dir.path() / "legacy.xlsx";
    testing::write_minimal_xls(path, "Pulls",
                               {{0, 0, std::string("Shot")},
                                {0, 1, std::string("Pull Date")},
                                {1, 0, std::string("ab_010")},
                                {1, 1, 45446.0, true},
                                {3, 0, std::string("ab_020")},
                                {3, 1, 1001.0},
                                {3, 2, 8.5}});
    const Workbook workbook = Workbook::open(path);
    EXPECT_EQ(workbook.sheet_names(), std::vector<std::string>{"Pulls"});
    const CellGrid grid = workbook.read_rows(0, 100);
    ASSERT_EQ(grid.rows.size(), 4u);
    ASSERT_EQ(grid.width, 3u);
    const CellValue m = Missing{};
    const std::vector<CellRow> expected = {
        {std::string("Shot"), std::string("Pull Date"), m},
        {std::string("ab_010"), DateTime{2024, 6, 3}, m},
        {m, m, m},
        {std::string("ab_020"), std::int64_t{1001}, 8.5},
    };
    EXPECT_EQ(grid.rows, expected);
    EXPECT_EQ(workbook.read_rows(0, 2).rows.size(), 2u);

    const tracking::TrackingTable table = tracking::load_tracking_dataframe(path, std::nullopt);
    EXPECT_EQ(table.header_row, 1);
    EXPECT_EQ(table.columns, (std::vector<std::string>{"Shot", "Pull Date", "Unnamed: 2"}));
    EXPECT_EQ(cleaned_shot_name(table, 2), "ab_020");
}

// A small workbook lives in the container's mini stream; the checks must look at the bytes the
// library reads there.
TEST(XlsReader, ReadsAWorkbookKeptInTheMiniStream)
{
    testing::TempDir dir;
    const auto path = dir.path() / "small.xls";
    testing::write_small_xls(
        path, "Pulls",
        {{0, 0, std::string("Shot")}, {1, 0, std::string("ab_010")}, {1, 1, 45446.0, true}});
    const CellGrid grid = Workbook::open(path).read_rows(0, 100);
    const std::vector<CellRow> expected = {
        {std::string("Shot"), Missing{}},
        {std::string("ab_010"), DateTime{2024, 6, 3}},
    };
    EXPECT_EQ(grid.rows, expected);
}

} // namespace
} // namespace platewise::workbook
