/*
 * Writes small workbooks with the fixture writer and checks how load_tracking_dataframe picks the
 * sheet, the header row, the shot column and the date column. It also checks how columns are
 * named, and when the loader falls back to reading the first sheet without a header. Later tests
 * check that prefix and handle detection over a loaded table agree with detection over the sheet
 * itself. They also check that shot_column_for matches a fresh load for any prefix column. Each
 * file a test writes gets its own numbered name in the fixture's temporary directory, so one test
 * can write several files.
 */
#include "tests/support/testdata.h"
#include "tests/workbook/workbook_fixture.h"
#include "tracking/handle_detection.h"
#include "tracking/prefix_detection.h"
#include "tracking/tracking_table.h"

#include <gtest/gtest.h>

namespace platewise::tracking {
namespace {

using fixtures::DateCell;
using fixtures::WorkbookCell;
using fixtures::WorkbookRow;
using fixtures::WorkbookSheet;

// Helpers that write rows to a new numbered workbook file and then load it, or return its path.
class TrackingLoader : public ::testing::Test
{
protected:
    TrackingTable load(const std::vector<WorkbookSheet>& sheets,
                       std::optional<int> prefix_column = std::nullopt)
    {
        // The pre-increment gives each call its own file name, so a later write never replaces a
        // file that an earlier expectation depended on.
        const auto path = dir_.path() / ("list" + std::to_string(++count_) + ".xlsx");
        fixtures::write_workbook(path, sheets);
        return load_tracking_dataframe(path, prefix_column);
    }

    // The workbook of one sheet, written for a test that reads it more than one way.
    std::filesystem::path write_rows(const std::vector<WorkbookRow>& rows)
    {
        // This returns the path rather than a table, so the same file can be loaded and also
        // passed to detect_handles.
        const auto path = dir_.path() / ("list" + std::to_string(++count_) + ".xlsx");
        fixtures::write_workbook(path, {{"Sheet1", rows}});
        return path;
    }

    TrackingTable load_rows(const std::vector<WorkbookRow>& rows,
                            std::optional<int> prefix_column = std::nullopt)
    {
        return load({{"Sheet1", rows}}, prefix_column);
    }

private:
    testing::TempDir dir_;
    int count_ = 0;
};

// Wraps a literal as std::string, so each text cell is built from a string.
std::string s(const char* text)
{
    return text;
}

// Turns an optional column index into that column's header text, so expectations compare names;
// at() throws if the index is past the columns.
std::optional<std::string> column_name(const TrackingTable& table, std::optional<std::size_t> i)
{
    if (!i) {
        return std::nullopt;
    }
    return table.columns.at(*i);
}

TEST_F(TrackingLoader, ChoosesThePullsSheetElseTheFirst)
{
    const WorkbookRow header = {s("Shot"), s("Pull Date")};
    auto sheet = [&](const char* name, const char* shot) {
        return WorkbookSheet{name, {header, {s(shot), DateCell{2024, 3, 5}}}};
    };
    struct Case
    {
        const char* what;
        std::vector<WorkbookSheet> sheets;
        const char* expected_sheet;
        const char* expected_shot;
    };
    // " PULLS " matches once it is trimmed and case is ignored. "Pull list" does not match, so the
    // first sheet is used. Of two matching sheets, the first wins.
    const std::vector<Case> cases = {
        {"spaced upper-case name",
         {sheet("Notes", "n_010"), sheet(" PULLS ", "p_010")},
         " PULLS ",
         "p_010"},
        {"no such sheet",
         {sheet("Overview", "o_010"), sheet("Pull list", "p_010")},
         "Overview",
         "o_010"},
        {"first of two", {sheet("Pulls", "a_010"), sheet("pulls ", "b_010")}, "Pulls", "a_010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackingTable table = load(c.sheets);
        EXPECT_EQ(table.sheet_name, c.expected_sheet);
        ASSERT_EQ(table.rows.size(), 1u);
        EXPECT_EQ(cleaned_shot_name(table, 0), c.expected_shot);
    }
}

TEST_F(TrackingLoader, FindsTheHeaderRowAmongTheFirstFifteen)
{
    struct Case
    {
        const char* what;
        std::vector<WorkbookRow> rows;
        std::optional<int> header_row;
    };
    // Puts title_rows one-cell rows above the header and one data row below it, so the header
    // lands in row title_rows + 1.
    auto titled = [](int title_rows, WorkbookRow header) {
        std::vector<WorkbookRow> rows;
        for (int i = 0; i < title_rows; ++i) {
            rows.push_back({s("Show notes, line ") + std::to_string(i + 1)});
        }
        rows.push_back(std::move(header));
        rows.push_back({s("ab_010"), s("05-03-2024"), 8.0});
        return rows;
    };
    // The cases show the rule. A header must sit among the first 15 rows and hold a "date" or
    // "datum" that stands alone (punctuation or spaces may bound it, but not an underscore, letter
    // or digit), or "handle" anywhere, or a heading that names the shot.
    const Case cases[] = {
        {"header in row 1", titled(0, {s("Shot"), s("Pull Date"), s("Handles")}), 1},
        {"title rows above", titled(3, {s("Shot"), s("Pull Date"), s("Handles")}), 4},
        {"blank title row", {{s("Tracking")}, {}, {s("Shot"), s("Date")}, {s("ab_010")}}, 3},
        {"header in row 15", titled(14, {s("Shot"), s("Pull Date")}), 15},
        {"header in row 16 is not looked for", titled(15, {s("Shot"), s("Pull Date")}),
         std::nullopt},
        {"a dated title row wins", titled(2, {s("Clip"), s("Pull Date")}), 1},
        {"underscore joins the words", titled(0, {s("Clip"), s("Pull_Date")}), std::nullopt},
        {"another heading qualifies", titled(0, {s("Clip"), s("Pull_Date"), s("HL Handle")}), 1},
        {"due-date", titled(0, {s("Clip"), s("Due-Date")}), 1},
        {"date:", titled(0, {s("Clip"), s("  DATE:  ")}), 1},
        {"datum", titled(0, {s("Clip"), s("Datum")}), 1},
        {"pulldate", titled(0, {s("Clip"), s("pulldate")}), std::nullopt},
        {"dates", titled(0, {s("Clip"), s("Dates")}), std::nullopt},
        {"update", titled(0, {s("Clip"), s("Update")}), std::nullopt},
        {"dated digit joins", titled(0, {s("Clip"), s("date2")}), std::nullopt},
        {"letter beyond ASCII joins",
         titled(0, {s("Clip"), s("\xc3\xa9"
                                 "date")}),
         std::nullopt},
        {"handle anywhere", titled(0, {s("Clip"), s("HANDLES")}), 1},
        // A heading that names the shot is enough, even without a date or handle heading.
        {"Shot Name alone",
         titled(2, {s("Show Name"), s("Shot Name"), s("Shot Tag"), s("Bid (MDs)")}), 3},
        {"a title mentioning shots is no heading",
         {{s("Shot list for reel 1")}, {s("Show"), s(" VFX Shot Code "), s("Bid")}, {s("ab_010")}},
         2},
        {"a shot heading in row 16 is not looked for", titled(15, {s("Shot")}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<WorkbookRow> rows = c.rows;
        // This case's first title row holds a standalone "date", so it becomes the header in row
        // 1, ahead of the real one in row 3.
        if (std::string(c.what) == "a dated title row wins") {
            rows[0] = {s("Pull date: 12-03-2024")};
        }
        const TrackingTable table = load_rows(rows);
        EXPECT_EQ(table.header_row, c.header_row);
        // Without a header, columns are named by position starting from "0".
        if (!c.header_row) {
            EXPECT_EQ(table.columns.front(), "0");
        }
    }
}

TEST_F(TrackingLoader, ChoosesTheDateColumnByName)
{
    struct Case
    {
        const char* what;
        WorkbookRow header;
        const char* expected;
    };
    // "Pull Date" outscores plain "Date". Equal scores go to the leftmost column, and "Shoot Date"
    // beats "Delivery Date". A date word inside "Pull_Date" counts here, though it alone would not
    // qualify a header row.
    const Case cases[] = {
        {"pull beats plain", {s("Shot"), s("Date"), s("a"), s("b"), s("Pull Date")}, "Pull Date"},
        {"leftmost of equal scores", {s("Shot"), s("Date"), s("a"), s("Update")}, "Date"},
        {"shoot before delivery", {s("Shot"), s("Shoot Date"), s("Delivery Date")}, "Shoot Date"},
        {"substring counts here", {s("Shot"), s("Handles"), s("Pull_Date")}, "Pull_Date"},
        {"datum", {s("Shot"), s("Handle"), s("Pull Datum")}, "Pull Datum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both candidate columns hold the same serial number, so only their names can decide.
        const TrackingTable table = load_rows({c.header, {s("ab_010"), 45000.0, 45000.0}});
        EXPECT_EQ(column_name(table, table.date_column), c.expected);
    }
}

TEST_F(TrackingLoader, ChoosesTheDateColumnByValuesWithoutAName)
{
    const WorkbookCell none;
    struct Case
    {
        const char* what;
        std::vector<WorkbookRow> rows; // no row names a date, so no header is found
        std::optional<std::string> expected;
    };
    // Column 1 holds 100 "tbd" cells and then a date in the 101st row, while column 2 holds one
    // date text at row 50. Since only the first 100 values are read, column 2 wins with its single
    // hit.
    std::vector<WorkbookRow> late_dates;
    for (int i = 0; i < 101; ++i) {
        late_dates.push_back({s("ab_010"), i < 100 ? WorkbookCell(s("tbd")) : DateCell{2024, 1, 2},
                              i == 50 ? WorkbookCell(s("05-03-2024")) : none});
    }
    // A column scores by its cells that read as dates from 1 January 1970 through the end of 31
    // December 2099, as the boundary cases show. The higher score wins, and ties go left.
    const std::vector<Case> cases = {
        {"serial days of pulls: the leftmost wins a tie",
         {{s("ab_010"), 45000.0, s("05-03-2024")}, {s("ab_020"), 45001.5, s("06-03-2024")}},
         "1"},
        {"more hits win",
         {{s("ab_010"), 45000.0, s("05-03-2024")}, {s("ab_020"), s("x"), DateCell{2024, 3, 6}}},
         "2"},
        // Row numbers and man-day bids are numbers, but no pull happened in 1900.
        {"bids and row numbers against a column of dates",
         {{1.0, s("ab_010"), 3.0, s("05-03-2024")},
          {2.0, s("ab_020"), 6.0, DateCell{2024, 3, 6}},
          {3.0, s("ab_030"), 0.5, 45000.0}},
         "3"},
        {"1 January 1970 counts, the day before does not", {{s("ab_010"), 25568.99, 25569.0}}, "2"},
        {"31 December 2099 counts with its time of day, the day after does not",
         {{s("ab_010"), 73051.0, 73050.75}},
         "2"},
        {"a list without any date has no date column",
         {{s("ab_010"), 8.0, s("x")}, {s("ab_020"), 12.0, s("y")}},
         std::nullopt},
        {"nor has one of texts only", {{none, s("x"), s("y")}, {none, s("z")}}, std::nullopt},
        {"only the first 100 values count", late_dates, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackingTable table = load_rows(c.rows);
        EXPECT_FALSE(table.header_row);
        // With no header, column_name gives the position, such as "2" for column C.
        EXPECT_EQ(column_name(table, table.date_column), c.expected);
    }
    // A header with no rows under it leaves no values to score, so there is no date column.
    const TrackingTable header_only = load_rows({{s("Shot"), s("Handles")}});
    EXPECT_TRUE(header_only.rows.empty());
    EXPECT_FALSE(header_only.date_column);
}

// A VFX tracker's headings: only a column headed for handles holds them, and a deadline or an
// estimate never holds the pull dates, whatever its values.
TEST_F(TrackingLoader, TrackerHeadingsDecideHandlesAndPullDates)
{
    // Values shared by the cases: small numbers that could pass as handle lengths, two real dates,
    // and two handle texts.
    const std::vector<WorkbookCell> bids = {1.0, 2.0, 4.0, 5.0, 1.5, 6.0};
    const std::vector<WorkbookCell> dates = {DateCell{2024, 3, 5}, DateCell{2024, 3, 12}};
    const std::vector<WorkbookCell> handles = {s("8+8"), s("8+8")};
    const std::string no_handles = "No handle data found.";
    struct Case
    {
        const char* heading;
        const std::vector<WorkbookCell>& values;
        bool pull_dates;
        std::string handle_line;
    };
    // The heading alone decides. Bid, ETA, due and delivery columns never give pull dates or
    // handles, whatever they hold. "Pull Date" and "Turnover Date" give dates, while "Handles",
    // "Hdl" and "Head/Tail" give handles reported with their column letter.
    const Case cases[] = {
        {"Bid (MDs)", bids, false, no_handles}, // man-days 1 to 6 are no handle lengths
        {"MD", bids, false, no_handles},
        {"Internal ETA", dates, false, no_handles}, // due dates are no pull dates
        {"Client ETA", dates, false, no_handles},
        {"Due Date", dates, false, no_handles},
        {"Delivery", dates, false, no_handles},
        {"Pull Date", dates, true, no_handles},
        {"Turnover Date", dates, true, no_handles},
        {"Handles", handles, false,
         "Common handle length detected: 8+8\nHandles from column B 'Handles'"},
        {"Hdl", handles, false, "Common handle length detected: 8+8\nHandles from column B 'Hdl'"},
        {"Head/Tail", handles, false,
         "Common handle length detected: 8+8\nHandles from column B 'Head/Tail'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        std::vector<WorkbookRow> rows = {{s("Shot Name"), s(c.heading)}};
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            // One data row per value, with shot names ab_010_0010, ab_010_0011 and so on.
            rows.push_back({s("ab_010_00") + std::to_string(10 + i), c.values[i]});
        }
        const auto path = write_rows(rows);
        const TrackingTable table = load_tracking_dataframe(path, std::nullopt);
        EXPECT_EQ(table.header_row, 1);
        EXPECT_EQ(column_name(table, table.date_column),
                  c.pull_dates ? std::optional<std::string>(c.heading) : std::nullopt);
        // detect_handles opens the file by its path on its own, apart from the table loaded just
        // above.
        EXPECT_EQ(detect_handles(path).handle_info, c.handle_line);
    }

    // The real tracker: shot names, man-day bids and two ETAs; no handles, no pull dates.
    const auto tracker = write_rows({
        {s("Show Name"), s("Shot Name"), s("Shot Tag"), s("Bid (MDs)"), s("Internal ETA"),
         s("Client ETA")},
        {s("show"), s("ab_010_0010"), s("Roto"), 2.0, DateCell{2024, 4, 2}, DateCell{2024, 4, 9}},
        {s("show"), s("ab_010_0020"), s("Comp"), 1.5, DateCell{2024, 4, 3}, DateCell{2024, 4, 10}},
    });
    const TrackingTable table = load_tracking_dataframe(tracker, std::nullopt);
    EXPECT_EQ(column_name(table, table.shot_column), "Shot Name");
    EXPECT_FALSE(table.date_column);
    EXPECT_EQ(detect_handles(tracker).handle_info, no_handles);
}

// A header under a title block, below the first 15 rows, is not read as the header; a row down
// to row 50 that would be one is named, so the person can move it up.
TEST_F(TrackingLoader, NamesAHeaderRowBelowTheFirstFifteen)
{
    // A header in rows 16 to 50 is reported in deep_header_row; at row 51 it lies beyond that
    // search and nothing is reported.
    const struct
    {
        int row;
        std::optional<int> named;
    } cases[] = {{16, 16}, {20, 20}, {49, 49}, {50, 50}, {51, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // c.row - 1 legend rows, so the header lands exactly in row c.row.
        std::vector<WorkbookRow> rows(static_cast<std::size_t>(c.row - 1), {s("Legend")});
        rows.push_back({s("Shot Name"), s("Handles"), s("Pull Date")});
        rows.push_back({s("ab_010_0010"), s("8+8"), s("12-03-2024")});
        const TrackingTable table = load_rows(rows);
        EXPECT_FALSE(table.header_row); // read as today: without a header
        EXPECT_EQ(table.deep_header_row, c.named);
    }
    // A header among the first rows is read, and nothing below it is named.
    std::vector<WorkbookRow> rows(14, {s("Legend")});
    rows.push_back({s("Shot Name"), s("Handles")});
    // Data fills the rows up to 30, then a lone "Pull Date" sits in row 31. Since a header was
    // already found in row 15, that later heading is not reported.
    rows.resize(30, {s("ab_010_0010"), s("8")});
    rows.push_back({s("Pull Date")});
    const TrackingTable found = load_rows(rows);
    EXPECT_EQ(found.header_row, 15);
    EXPECT_FALSE(found.deep_header_row);
    // The message is built from the row number alone.
    EXPECT_EQ(deep_header_text(20), "The header row is row 20, below the first 15 rows: delete "
                                    "the title rows above it or move it up");
}

TEST_F(TrackingLoader, TakesTheShotColumnFromThePrefixColumn)
{
    const std::vector<WorkbookRow> rows = {
        {1.0, s("ab_010"), s("05-03-2024"), s("x"), s("y")},
        {2.0, s("ab_020"), s("05-03-2024"), s("x"), s("y")},
    };
    struct Case
    {
        std::optional<int> prefix_column;
        std::size_t expected;
    };
    // The table has five columns (0 to 4). A prefix column in that range becomes the shot column,
    // while 5, 7 and -1 fall back to column 0.
    const Case cases[] = {{std::nullopt, 0}, {1, 1}, {4, 4}, {5, 0}, {7, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix_column ? std::to_string(*c.prefix_column) : "none");
        const TrackingTable table = load_rows(rows, c.prefix_column);
        EXPECT_EQ(table.shot_column, c.expected);
    }
    const TrackingTable table = load_rows(rows, 1);
    // No header was found, so the chosen column's name is its position.
    EXPECT_EQ(table.columns[table.shot_column], "1");
    EXPECT_EQ(cleaned_shot_name(table, 1), "ab_020");
    // Whole numbers read without a decimal point.
    EXPECT_EQ(cleaned_shot_name(load_rows(rows), 1), "2");
}

TEST_F(TrackingLoader, TakesTheShotColumnByItsHeadingWithoutAPrefixColumn)
{
    // A tracker's shot template: no date and no handle heading, man-day bids as numbers.
    const std::vector<WorkbookRow> template_rows = {
        {s("Show Name"), s("Shot Tag"), s("Shot Name"), s("VFX Shot Code"), s("Bid (MDs)"),
         s("Client ETA")},
        {s("Heist"), s("fire"), s("hx_010_0010"), s("A1"), 1.0, s("tbc")},
        {s("Heist"), s("smoke"), s("hx_010_0020"), s("A2"), 6.0, s("tbc")},
    };
    struct Case
    {
        const char* what;
        std::vector<WorkbookRow> rows;
        std::optional<int> prefix_column;
        const char* expected;
    };
    // Without a prefix column, the first shot heading wins. A prefix column inside the table
    // overrides headings, and one outside it falls back to them. With no shot heading at all,
    // column 0 is used.
    const Case cases[] = {
        {"the first shot heading", template_rows, std::nullopt, "Shot Name"},
        {"the prefix column comes first", template_rows, 3, "VFX Shot Code"},
        {"a prefix column the table lacks", template_rows, 7, "Shot Name"},
        {"no shot heading: the first column",
         {{s("Show"), s("Pull Date")}, {s("Heist"), s("hx_010")}},
         std::nullopt,
         "Show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackingTable table = load_rows(c.rows, c.prefix_column);
        EXPECT_EQ(table.header_row, 1);
        EXPECT_EQ(table.columns.at(table.shot_column), c.expected);
    }
    const TrackingTable table = load_rows(template_rows);
    EXPECT_EQ(cleaned_shot_name(table, 0), "hx_010_0010");
    EXPECT_FALSE(table.date_column); // the bids are no pull dates
}

TEST_F(TrackingLoader, KeepsHeaderNamesUniqueAndTrimmed)
{
    const WorkbookCell none;
    // Headings are trimmed, and blank or all-space headings become "Unnamed: i". A repeated name
    // gets ".1", and a data cell past the header's width gets its own Unnamed column.
    const TrackingTable table =
        load_rows({{s(" Shot "), none, s("Pull Date"), s("Shot"), s("   "), s("Handles")},
                   {s("ab_010"), 1001.0, s("05-03-2024"), s("x"), s("y"), 8.0, s("extra")},
                   {},
                   {s("ab_020"), none, s("06-03-2024")}});
    const std::vector<std::string> expected = {"Shot",       "Unnamed: 1", "Pull Date", "Shot.1",
                                               "Unnamed: 4", "Handles",    "Unnamed: 6"};
    EXPECT_EQ(table.columns, expected);
    ASSERT_EQ(table.rows.size(), 3u); // the blank row between data rows stays
    // Row 1 is the blank row, which has no shot name.
    EXPECT_FALSE(cleaned_shot_name(table, 1));
    // The whole number 1001.0 reads as "1001", without a decimal point.
    EXPECT_EQ(cell_text(table.rows[0][1]), "1001");
    EXPECT_EQ(column_name(table, table.date_column), "Pull Date");
}

TEST_F(TrackingLoader, FallsBackToTheFirstSheetWithoutAHeader)
{
    const WorkbookSheet first = {
        "Overview",
        {{s("Show"), s("Pull Date"), s("Due Date")}, {s("ab_010"), s("x"), DateCell{2024, 3, 5}}}};
    // An empty pulls sheet gives no columns: the main path fails.
    const TrackingTable table = load({first, {"Pulls", {}}}, 1);
    EXPECT_EQ(table.sheet_name, "Overview");
    EXPECT_FALSE(table.header_row);
    EXPECT_EQ(table.columns, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(table.shot_column, 0u); // the prefix column plays no part here
    // Only column 2 holds a date value; the heading texts in the first row do not count as dates.
    EXPECT_EQ(table.date_column, 2u);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(cleaned_shot_name(table, 1), "ab_010");

    // Two text cells give no date values, so the fallback finds no date column.
    const TrackingTable narrow = load({{"Sheet1", {{s("a"), s("b")}}}, {"pulls", {}}});
    EXPECT_FALSE(narrow.date_column);

    testing::TempDir dir;
    const auto empty = dir.path() / "empty.xlsx";
    fixtures::write_workbook(empty, {{"Sheet1", {}}, {"Pulls", {}}});
    // When every sheet is empty, neither path yields columns, and loading throws Error.
    EXPECT_THROW(load_tracking_dataframe(empty, std::nullopt), Error);
}

// The detections read the sheet rows a loaded table keeps instead of decoding the sheet again:
// they must find what they find in the sheet itself, also where the loader and a detection
// choose different sheets, and whatever prefix column the table was loaded with.
TEST_F(TrackingLoader, DetectionsOverTheLoadedTableReadAsOverTheSheet)
{
    // Four headings, while the last data row below has only three cells.
    const WorkbookRow header = {s("Shot Name"), s("Pull Date"), s("Handles"), s("Notes")};
    const std::vector<WorkbookRow> data = {
        {s("xy_010_0010"), DateCell{2024, 3, 5}, s("8+8"), s("first")},
        {s("xy_010_0020"), DateCell{2024, 3, 5}, 12.0, s("")},
        {s("xy_010_0010"), DateCell{2024, 3, 6}, s("10"), s("again")},
        {s("ab_020"), DateCell{2024, 3, 6}, s("none")},
    };
    const auto with_rows_above = [&](std::vector<WorkbookRow> above) {
        above.push_back(header);
        above.insert(above.end(), data.begin(), data.end());
        return above;
    };
    struct Case
    {
        const char* what;
        std::vector<WorkbookSheet> sheets;
    };
    // The cases vary where the header sits and which sheet the loader and each detection choose.
    const Case cases[] = {
        {"header in row 1", {{"Sheet1", with_rows_above({})}}},
        {"title rows and a gap above the header",
         {{"Sheet1", with_rows_above({{s("Show: xy")}, {}, {s("note"), s("xy_999_9999")}})}}},
        {"no header: every row is data", {{"Sheet1", data}}},
        // The loader and both detections read the second sheet's rows or the first one's.
        {"a Pulls sheet after another",
         {{"Notes", {{s("zz_001_0010"), s("zz_001_0020")}}}, {"Pulls", with_rows_above({})}}},
        // The loader takes " pulls " (any case, trimmed), handle detection only "Pulls".
        {"a sheet the loader takes but handle detection does not",
         {{"Notes", {{s("Shot"), s("Handles")}, {s("zz_1"), s("4")}}},
          {" pulls ", with_rows_above({})}}},
    };
    testing::TempDir dir;
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.path() / ("detect" + std::to_string(++count) + ".xlsx");
        fixtures::write_workbook(path, c.sheets);
        const Workbook workbook = Workbook::open(path);
        // Each case is loaded with no prefix column and with column 3, since the detections must
        // not depend on it.
        for (const std::optional<int> prefix_column :
             {std::optional<int>(), std::optional<int>(3)}) {
            const TrackingTable table = load_tracking_dataframe(workbook, prefix_column);
            // The two-argument calls reuse the rows kept in the loaded table, while the
            // one-argument calls read the sheet; both must give the same result field by field.
            EXPECT_EQ(detect_prefix(workbook, table), detect_prefix(workbook));
            const HandleDetection from_table = detect_handles(workbook, table);
            const HandleDetection from_sheet = detect_handles(workbook);
            EXPECT_EQ(from_table.outcome, from_sheet.outcome);
            EXPECT_EQ(from_table.handle_info, from_sheet.handle_info);
            EXPECT_EQ(from_table.handle_data, from_sheet.handle_data);
            EXPECT_EQ(from_table.handle_groups, from_sheet.handle_groups);
            EXPECT_EQ(from_table.detected_handle_spec, from_sheet.detected_handle_spec);
        }
    }
}

// A table loaded once serves every prefix column: the shot column alone depends on it.
TEST_F(TrackingLoader, TheShotColumnForAnyPrefixColumnIsTheLoadersOwn)
{
    const std::vector<WorkbookRow> rows = {{s("Notes"), s("Shot"), s("Date")},
                                           {s("n"), s("ab_010"), DateCell{2024, 3, 5}}};
    testing::TempDir dir;
    const auto path = dir.path() / "columns.xlsx";
    fixtures::write_workbook(path, {{"Sheet1", rows}});
    const Workbook workbook = Workbook::open(path);
    const TrackingTable base = load_tracking_dataframe(workbook, std::nullopt);
    // No prefix column, two in range, one past the three columns, and a negative one.
    for (const std::optional<int> prefix_column :
         {std::optional<int>(), std::optional<int>(0), std::optional<int>(2), std::optional<int>(7),
          std::optional<int>(-1)}) {
        SCOPED_TRACE(prefix_column ? std::to_string(*prefix_column) : "none");
        // shot_column_for works from a table loaded once without a prefix column, and must give
        // the same column as loading again with that prefix column.
        EXPECT_EQ(shot_column_for(base, prefix_column),
                  load_tracking_dataframe(workbook, prefix_column).shot_column);
    }
}

} // namespace
} // namespace platewise::tracking
