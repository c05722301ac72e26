/*
 * Loads the sample workbooks from the test data directory and checks which sheet, header row, shot
 * column and date column the loader picks, and what each row's cleaned name and parsed date
 * become. Summary turns a table into plain strings, so a whole column can be compared in one
 * expectation. A second test reads typed cells straight from workbooks: date cells, serial
 * numbers, text with its spaces, and stored formula results.
 */
#include "tests/support/testdata.h"

#include "tracking/tracking_table.h"
#include "tracking/workbook.h"

#include <gtest/gtest.h>

namespace platewise::tracking {
namespace {

// A table reduced to what the expectations compare, with each column given by its header text and
// not by its index.
struct Summary
{
    std::string sheet;
    std::optional<int> header_row;
    std::string shot_column;
    std::optional<std::string> date_column;
    std::vector<std::string> names; // cleaned shot names, "-" for none
    std::vector<std::string> dates; // parsed dates, "-" for none
};

Summary summarise(const TrackingTable& table)
{
    // The shot column is read with operator[], so this relies on the loader giving shot_column an
    // index inside columns.
    Summary out{table.sheet_name, table.header_row, table.columns[table.shot_column], {}, {}, {}};
    if (table.date_column) {
        out.date_column = table.columns[*table.date_column];
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out.names.push_back(cleaned_shot_name(table, r).value_or("-"));
        // Without a date column, every row's date is "-", the same as a cell that does not parse.
        const auto date =
            table.date_column ? parse_excel_date(table.rows[r][*table.date_column]) : std::nullopt;
        // Dates are compared in year-month-day form, as the expected strings such as "2024-05-14"
        // show.
        out.dates.push_back(date ? format_date_iso(*date) : "-");
    }
    return out;
}

TEST(SampleWorkbooks, LoadAsTrackingLists)
{
    PW_REQUIRE_TESTDATA();
    const auto dir = testdata / "xlsx";
    {
        SCOPED_TRACE("basic_single_pull");
        // The second argument is the prefix column; {} passes none, while some cases below pass 1.
        const Summary s = summarise(load_tracking_dataframe(dir / "basic_single_pull.xlsx", {}));
        EXPECT_EQ(s.header_row, 1);
        EXPECT_EQ(s.shot_column, "Shot Name");
        EXPECT_EQ(s.date_column, "Pull Date");
        ASSERT_EQ(s.names.size(), 10u);
        EXPECT_EQ(s.names.front(), "kgb_010_0010");
        EXPECT_EQ(s.dates, std::vector<std::string>(10, "2024-05-14"));
    }
    {
        SCOPED_TRACE("multi_pull_title_rows");
        const Summary s =
            summarise(load_tracking_dataframe(dir / "multi_pull_title_rows.xlsx", {}));
        EXPECT_EQ(s.sheet, "Tracking");
        // Header rows are numbered from 1, so 4 means three title rows sit above the header.
        EXPECT_EQ(s.header_row, 4);
        EXPECT_EQ(s.date_column, "Pull Date"); // beats Shoot Date
        EXPECT_NE(std::find(s.names.begin(), s.names.end(), "TBD"), s.names.end());
        EXPECT_EQ(s.dates.front(), "2024-04-02");
        EXPECT_EQ(s.dates.back(), "2024-04-30");
    }
    {
        SCOPED_TRACE("overview_and_pulls_sheets");
        const Summary s =
            summarise(load_tracking_dataframe(dir / "overview_and_pulls_sheets.xlsx", 1));
        EXPECT_EQ(s.sheet, "Pulls");
        EXPECT_EQ(s.shot_column, "Plate ID");
        EXPECT_EQ(s.names.size(), 12u);
        EXPECT_EQ(s.names.front().substr(0, 4), "mrv_");
    }
    {
        SCOPED_TRACE("no_header_codes_in_column_b");
        const Summary s =
            summarise(load_tracking_dataframe(dir / "no_header_codes_in_column_b.xlsx", 1));
        // When no header is found, columns are named by their position as text, so "1" is column
        // B.
        EXPECT_FALSE(s.header_row);
        EXPECT_EQ(s.shot_column, "1");
        EXPECT_EQ(s.names.front().substr(0, 3), "qx_");
        // The row numbers in column A are no days of a pull: the date texts in C are.
        EXPECT_EQ(s.date_column, "2");
    }
    {
        SCOPED_TRACE("dates_mixed_representations");
        const Summary s =
            summarise(load_tracking_dataframe(dir / "dates_mixed_representations.xlsx", {}));
        // There is one expected string for each data row, and "-" marks a cell that yields no
        // date.
        const std::vector<std::string> expected = {
            "2024-06-03", "2024-06-03", "2024-06-03", "2024-06-03", "2024-03-06",
            "2024-06-13", "-",          "-",          "2024-06-13", "-"};
        EXPECT_EQ(s.dates, expected);
    }
    {
        SCOPED_TRACE("messy_shot_names");
        const Summary s = summarise(load_tracking_dataframe(dir / "messy_shot_names.xlsx", {}));
        const std::vector<std::string> expected = {
            "mn_010_0010",  "-", "mn_010_0020",    "-",          "-", "MN_010_0030",
            "mnx_010_0040", "-", "other_010_0010", "mn_010_0050"};
        EXPECT_EQ(s.names, expected);
    }
    {
        SCOPED_TRACE("header_in_row_18");
        const Summary s = summarise(load_tracking_dataframe(dir / "header_in_row_18.xlsx", {}));
        // The header in row 18 lies past the rows that are searched, so it stays a data row and
        // its text appears as name index 17.
        EXPECT_FALSE(s.header_row);
        EXPECT_EQ(s.names.size(), 24u);
        EXPECT_EQ(s.names[17], "Shot Name");
    }
    {
        SCOPED_TRACE("libreoffice_formulas");
        const Summary s = summarise(load_tracking_dataframe(dir / "libreoffice_formulas.xlsx", {}));
        EXPECT_EQ(s.sheet, "Pulls");
        EXPECT_EQ(s.names.front(), "lf_050_0010"); // the stored result of a text formula
        EXPECT_EQ(s.dates.front(), "2024-06-17");  // a plain serial number
    }
}

TEST(SampleWorkbooks, ReadTypedCellsFromAnotherApplication)
{
    PW_REQUIRE_TESTDATA();
    const Workbook workbook =
        Workbook::open(testdata / "xlsx" / "dates_mixed_representations.xlsx");
    // The grid keeps each cell's stored type: a date cell reads as DateTime, a whole number as
    // int64, and text exactly as written, as the checks below show.
    const CellGrid grid = workbook.read_rows(0, 11);
    ASSERT_EQ(grid.rows.size(), 11u);
    EXPECT_EQ(grid.rows[1][1], CellValue(DateTime{2024, 6, 3}));       // date cell
    EXPECT_EQ(grid.rows[4][1], CellValue(std::int64_t{45446}));        // plain serial number
    EXPECT_EQ(grid.rows[7][1], CellValue(std::string(" 03-06-2024"))); // leading space kept
    EXPECT_EQ(grid.rows[9][1], CellValue(DateTime{2024, 6, 13, 14, 0, 0}));
    EXPECT_TRUE(is_missing(grid.rows[10][1]));
    EXPECT_EQ(grid.rows[1][2], CellValue(std::int64_t{8}));

    const Workbook formulas = Workbook::open(testdata / "xlsx" / "libreoffice_formulas.xlsx");
    EXPECT_EQ(formulas.sheet_names(), std::vector<std::string>{"Pulls"});
    const CellGrid first = formulas.read_rows(0, 2);
    // A formula cell reads as its stored result, not as its formula.
    EXPECT_EQ(first.rows[1][2], CellValue(std::int64_t{8})); // =4+4, stored
}

} // namespace
} // namespace platewise::tracking
