/*
 * Checks how the tracking analysis turns a table of shot names and pull dates into handle colour
 * groups, listed rows with style tags, search results and summary text, and how load failures are
 * reported. Most tests build a Fixture, adjust its prefix, date filter or handle data, and pass
 * its inputs and loader to the function under test. A TableFactsMemo is shared across the calls
 * within each test that uses one. Some tests call the table-level functions directly with f.table
 * instead of going through a loader.
 */
#include "tracking/analysis.h"

#include "core/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platewise::tracking {
namespace {

// Midnight of a day in January 2024 unless told otherwise: day(2) is 2 Jan 2024.
CellValue day(int d, int m = 1, int y = 2024)
{
    return CellValue{DateTime{y, m, d, 0, 0, 0}};
}

// A table of shot name and pull date, as the loader gives it.
struct Fixture
{
    TrackingTable table;
    // Shot name to handle text, filled by add only when a row gets a handle.
    OrderedMap handle_data;
    // Colours assigned earlier over all pulls; tests feed each result back in here.
    OrderedMap handle_groups;
    OrderedMap filtered_handle_groups;
    std::optional<std::string> detected_handle_spec;
    std::string prefix = "abc";
    std::optional<CalendarDate> filter_date;
    // Set to false to check the no-list paths, where loaders are not called at all.
    bool has_tracking_list = true;

    Fixture()
    {
        table.columns = {"Shot", "Date"};
        // Column 1 holds the pull date; tests that reset it see no dates at all.
        table.date_column = 1;
    }
    // A null shot gives an empty name cell, the unnamed row that the analysis skips.
    void add(const char* shot, CellValue date, const char* handle = nullptr)
    {
        table.rows.push_back({shot == nullptr ? CellValue{} : CellValue{std::string(shot)}, date});
        if (handle != nullptr && shot != nullptr) {
            handle_data.emplace_back(shot, handle);
        }
    }
    AnalysisInputs inputs() const
    {
        // Positional, so this must follow the member order of AnalysisInputs.
        return AnalysisInputs{has_tracking_list,   prefix,        filter_date,
                              handle_data,         handle_groups, filtered_handle_groups,
                              detected_handle_spec};
    }
    TableSource loader() const
    {
        // Captures this, so the Fixture must outlive the loader; each call copies the table as it
        // is at that moment.
        return [this] { return std::make_shared<const TrackingTable>(table); };
    }
};

// Pull A (1 Jan) has the handles 8 and 12, pull B (2 Jan) has 8 and 10.
Fixture two_pulls()
{
    Fixture f;
    f.add("abc_010", day(1), "8");
    f.add("abc_020", day(1), "12");
    f.add("abc_030", day(2), "8");
    f.add("abc_040", day(2), "10");
    return f;
}

// With no filter, the lengths 10, 12 and 8 get Blue, Cyan and Green in that order. Filtering to 1
// Jan leaves 12 and 8, which become Blue and Cyan, while 10 keeps its earlier Blue. Filtering to 2
// Jan then recolours 10 and 8, and 12 keeps the Blue it got in the step before.
TEST(ColorGroups, FollowTheDateFilterAndKeepEarlierColours)
{
    TableFactsMemo memo;
    Fixture f = two_pulls();
    struct Step
    {
        std::optional<CalendarDate> filter;
        OrderedMap filtered;
        OrderedMap all;
    };
    const Step steps[] = {
        {std::nullopt,
         {{"10", "Blue"}, {"12", "Cyan"}, {"8", "Green"}},
         {{"10", "Blue"}, {"12", "Cyan"}, {"8", "Green"}}},
        {CalendarDate{2024, 1, 1},
         {{"12", "Blue"}, {"8", "Cyan"}},
         {{"10", "Blue"}, {"12", "Blue"}, {"8", "Cyan"}}},
        {CalendarDate{2024, 1, 2},
         {{"10", "Blue"}, {"8", "Cyan"}},
         {{"10", "Blue"}, {"12", "Blue"}, {"8", "Cyan"}}},
    };
    for (const Step& step : steps) {
        f.filter_date = step.filter;
        const ColorGroupsUpdate update = reassign_handle_group_colors(f.inputs(), f.loader(), memo);
        ASSERT_TRUE(update.groups);
        EXPECT_EQ(update.groups->filtered_handle_groups, step.filtered);
        EXPECT_EQ(update.groups->handle_groups, step.all);
        // Without this, each step would start from an empty map, and the earlier colours the
        // expected "all" maps keep would be missing.
        f.handle_groups = update.groups->handle_groups;
    }
}

TEST(ColorGroups, EdgeCases)
{
    // Special texts first in any case; an entry without handle data adds nothing; names of
    // another prefix and unnamed rows are skipped; handle texts are trimmed and counted once.
    Fixture f;
    f.add("abc_010", day(1), "8");
    f.add("abc_020", day(1), "12");
    f.add("abc_030", day(1), " N/A ");
    f.add("abc_031", day(1), "8");
    f.add("abc_040", day(1));
    f.add("xyz_010", day(1), "99");
    f.add(nullptr, day(1));
    // An earlier colour for a length seen only under another prefix; it must stay in handle_groups
    // but not reach the filtered map.
    f.handle_groups = {{"99", "Red"}};
    const ColorGroups groups = recompute_color_groups(f.table, f.inputs());
    EXPECT_EQ(groups.filtered_handle_groups,
              (OrderedMap{{"N/A", "Blue"}, {"12", "Cyan"}, {"8", "Green"}}));
    EXPECT_EQ(groups.handle_groups,
              (OrderedMap{{"99", "Red"}, {"N/A", "Blue"}, {"12", "Cyan"}, {"8", "Green"}}));

    // Nothing passes: filtered becomes empty, handle_groups is unchanged.
    f.prefix = "zzz";
    const ColorGroups none = recompute_color_groups(f.table, f.inputs());
    EXPECT_TRUE(none.filtered_handle_groups.empty());
    EXPECT_EQ(none.handle_groups, f.handle_groups);
}

TEST(ColorGroups, SkipsTheRecomputeAndReportsFailures)
{
    TableFactsMemo memo;
    Fixture f = two_pulls();
    const TableSource failing = []() -> std::shared_ptr<const TrackingTable> {
        throw Error("cannot read list.xlsx");
    };
    Fixture no_handles = two_pulls();
    no_handles.handle_data.clear();
    // Without handle data nothing is reported even though this loader throws.
    EXPECT_FALSE(reassign_handle_group_colors(no_handles.inputs(), failing, memo).groups);
    EXPECT_FALSE(reassign_handle_group_colors(no_handles.inputs(), failing, memo).console_line);
    f.has_tracking_list = false;
    EXPECT_FALSE(reassign_handle_group_colors(f.inputs(), failing, memo).console_line);
    f.has_tracking_list = true;
    // With a list and handle data, the loader's error text is prefixed and returned as one console
    // line.
    const ColorGroupsUpdate failed = reassign_handle_group_colors(f.inputs(), failing, memo);
    EXPECT_FALSE(failed.groups);
    EXPECT_EQ(failed.console_line, "Error reassigning handle group colors: cannot read list.xlsx");
}

TEST(AnalysisRows, CarryDatesHandlesAndStyleTags)
{
    TableFactsMemo memo;
    Fixture f = two_pulls();
    f.add("abc_050", CellValue{std::string("soon")}, "8");
    f.add("ABC_060", CellValue{}, "10");
    f.add("xyz_010", day(1), "8");
    f.add("abc_070", day(1));
    // Only the 1 Jan rows with handles, 12 and 8, take part in colouring, so they get Blue and
    // Cyan; every other dated row is tagged filtered_out instead.
    f.filter_date = CalendarDate{2024, 1, 1};
    const AnalysisRebuild rebuild = populate_analysis_tree(f.inputs(), f.loader(), memo);
    ASSERT_EQ(rebuild.outcome, AnalysisRebuild::Outcome::rebuilt);
    ASSERT_TRUE(rebuild.groups);
    EXPECT_EQ(rebuild.groups->filtered_handle_groups, (OrderedMap{{"12", "Blue"}, {"8", "Cyan"}}));
    struct Expected
    {
        const char* plate_id;
        const char* pull_date;
        const char* handles;
        std::vector<std::string> tags;
    };
    const Expected expected[] = {
        {"abc_010", "01-01-2024", "8", {"handle_cyan"}},
        {"abc_020", "01-01-2024", "12", {"handle_blue"}},
        {"abc_030", "02-01-2024", "8", {"filtered_out"}}, // grey, never coloured
        {"abc_040", "02-01-2024", "10", {"filtered_out"}},
        {"abc_050", "", "8", {"filtered_out"}},  // unreadable date is not equal
        {"ABC_060", "", "10", {"filtered_out"}}, // missing date is not equal
        {"abc_070", "01-01-2024", "", {}},       // no handle data: no colour
    };
    ASSERT_EQ(rebuild.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rebuild.rows.size(); ++i) {
        SCOPED_TRACE(expected[i].plate_id);
        EXPECT_EQ(rebuild.rows[i].plate_id, expected[i].plate_id);
        EXPECT_EQ(rebuild.rows[i].pull_date, expected[i].pull_date);
        EXPECT_EQ(rebuild.rows[i].handles, expected[i].handles);
        EXPECT_EQ(rebuild.rows[i].tags, expected[i].tags);
    }
}

TEST(AnalysisRows, ColourOnlyWithSeveralVisibleLengthsAndNoCommonOne)
{
    TableFactsMemo memo;
    struct Case
    {
        const char* what;
        std::optional<CalendarDate> filter;
        std::optional<std::string> spec;
        bool coloured;
    };
    Fixture pulls = two_pulls();
    // On 3 Jan only the length 8 is visible, which is what the second case filters down to.
    pulls.add("abc_050", day(3), "8"); // a pull with one length only
    const Case cases[] = {
        {"several lengths", std::nullopt, std::nullopt, true},
        {"one length left after the date filter", CalendarDate{2024, 1, 3}, std::nullopt, false},
        {"a common handle length", std::nullopt, "8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so one case's filter or spec never leaks into the next.
        Fixture f = pulls;
        f.filter_date = c.filter;
        f.detected_handle_spec = c.spec;
        const AnalysisRebuild rebuild = populate_analysis_tree(f.inputs(), f.loader(), memo);
        bool any_colour = false;
        for (const AnalysisRow& row : rebuild.rows) {
            for (const std::string& tag : row.tags) {
                // rfind with position 0 only matches at the start, so this tests for the handle_
                // prefix.
                any_colour = any_colour || tag.rfind("handle_", 0) == 0;
            }
        }
        EXPECT_EQ(any_colour, c.coloured);
    }
}

TEST(AnalysisRows, NoDateColumnFiltersNothingAndEmptyPrefixListsEveryName)
{
    TableFactsMemo memo;
    Fixture f = two_pulls();
    // With no date column every pull date is empty and the 1 Jan filter tags nothing filtered_out.
    f.table.date_column.reset();
    f.add("xyz_010", day(1));
    // A prefix of spaces lists every name, xyz_010 included, which makes the 5 rows.
    f.prefix = "  ";
    f.filter_date = CalendarDate{2024, 1, 1};
    const AnalysisRebuild rebuild = populate_analysis_tree(f.inputs(), f.loader(), memo);
    ASSERT_EQ(rebuild.rows.size(), 5u);
    for (const AnalysisRow& row : rebuild.rows) {
        EXPECT_EQ(row.pull_date, "");
        EXPECT_TRUE(row.tags.empty() || row.tags.front() != "filtered_out");
    }
    EXPECT_EQ(analysis_info_text(true, true, rebuild.rows, 5), "Date filter: 5 active, 0 filtered");
}

TEST(AnalysisRebuild, FailuresAndNoList)
{
    TableFactsMemo memo;
    Fixture f = two_pulls();
    int loads = 0;
    const TableSource failing = [&loads]() -> std::shared_ptr<const TrackingTable> {
        ++loads;
        throw Error("bad zip");
    };
    // A single rebuild calls the loader twice, once for the colours and once for the tree, and
    // both errors are reported in that order.
    const AnalysisRebuild failed = populate_analysis_tree(f.inputs(), failing, memo);
    EXPECT_EQ(failed.outcome, AnalysisRebuild::Outcome::failed);
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_FALSE(failed.groups);
    EXPECT_EQ(failed.console,
              (std::vector<std::string>{"Error reassigning handle group colors: bad zip",
                                        "Error populating analysis tree: bad zip"}));
    EXPECT_EQ(loads, 2);

    f.has_tracking_list = false;
    const AnalysisRebuild none = populate_analysis_tree(f.inputs(), failing, memo);
    EXPECT_EQ(none.outcome, AnalysisRebuild::Outcome::no_tracking_list);
    EXPECT_TRUE(none.console.empty());
    // Still 2: without a tracking list the loader is not called again.
    EXPECT_EQ(loads, 2);
}

TEST(AnalysisSearch, MatchesPlateIdsWithoutRegardToCase)
{
    Fixture f;
    f.prefix = "";
    f.add("ABC_010_0010", day(1));
    f.add("abc_2010_x", day(1));
    f.add("abc_020_0020", day(1));
    f.add("\xc3\x89T\xc3\x89_010", day(1)); // ÉTÉ_010
    // An empty prefix lists all four names, so search results are indices into all of them.
    const std::vector<AnalysisRow> rows = build_analysis_rows(f.table, f.inputs(), {});
    struct Case
    {
        const char* search;
        std::vector<std::size_t> shown;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3}},
        {"010", {0, 1, 3}},
        {"ABC_0", {0, 2}},
        {" 010", {}},               // spaces are part of the search text
        {"01-01", {}},              // pull dates are not searched
        {"\xc3\xa9t\xc3\xa9", {3}}, // été
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(search_rows(rows, c.search), c.shown);
    }
}

TEST(AnalysisInfo, HasFourFormsAndNoData)
{
    // Only the row tagged filtered_out counts as filtered, so the filter form gives 2 active and 1
    // filtered.
    const std::vector<AnalysisRow> rows = {
        {"a", "", "", {"filtered_out"}, "a"},
        {"b", "", "", {}, "b"},
        {"c", "", "", {"handle_blue"}, "c"},
    };
    struct Case
    {
        bool has_list;
        bool filter;
        std::size_t shown;
        const char* expected;
    };
    const Case cases[] = {
        {false, true, 0, "No data loaded"},
        {true, false, 3, "Total plates: 3"},
        {true, false, 0, "Search: 0 of 3 shown"},
        {true, true, 3, "Date filter: 2 active, 1 filtered"},
        {true, true, 1, "Search: 1 of 3 shown \xe2\x80\xa2 Date filter: 2 active, 1 filtered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(analysis_info_text(c.has_list, c.filter, rows, c.shown), c.expected);
    }
    // With no rows, 0 shown equals the total, so the total form is used.
    EXPECT_EQ(analysis_info_text(true, false, {}, 0), "Total plates: 0");
}

} // namespace
} // namespace platewise::tracking

namespace platewise::tracking {
namespace {

// For every prefix, the rows listed must be exactly the cleaned names that is_vfx_entry accepts,
// in table order, including names with spaces, a dot, a double underscore or accented letters.
TEST(AnalysisRows, ListExactlyTheNamesThatPassTheVfxEntryTest)
{
    const char* names[] = {"ABC_010",
                           "abc_x",
                           "abcd_010",
                           "xabc_010",
                           "abc",
                           "\xc3\x89T\xc3\x89_1",
                           "\xc3\xa9t\xc3\xa9_2",
                           "a.c_010",
                           "abc__1",
                           " abc_010 "};
    const char* prefixes[] = {"abc", "ABC_", " abc ", "", "a.c", "\xc3\xa9t\xc3\xa9", "abc__"};
    TrackingTable table;
    table.columns = {"Shot"};
    for (const char* name : names) {
        table.rows.push_back({CellValue{std::string(name)}});
    }
    const OrderedMap none;
    const std::optional<std::string> no_spec;
    for (const char* prefix : prefixes) {
        SCOPED_TRACE(prefix);
        // No date filter, no handle data and no spec, so only the name test decides which rows are
        // listed.
        const AnalysisInputs inputs{true, prefix, std::nullopt, none, none, none, no_spec};
        std::vector<std::string> listed;
        for (const AnalysisRow& row : build_analysis_rows(table, inputs, none)) {
            listed.push_back(row.plate_id);
        }
        std::vector<std::string> expected;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const std::optional<std::string> name = cleaned_shot_name(table, r);
            if (name && is_vfx_entry(*name, prefix)) {
                expected.push_back(*name);
            }
        }
        EXPECT_EQ(listed, expected);
    }
}

} // namespace
} // namespace platewise::tracking
