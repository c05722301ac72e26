// The chosen tracking list is opened once per choice, whatever the sequence, the analysis
// rebuilds and the pairing read from it afterwards.
#include "session/chosen_list.h"

#include "fixtures/quiet_host.h"
#include "fixtures/workbook_writer.h"
#include "session/app_model.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using fixtures::cell;
using platewise::testing::PromptKind;

std::filesystem::path write_list(const std::filesystem::path& folder)
{
    const auto path = folder / "pulls.xlsx";
    fixtures::write_workbook(path, {{"Pulls",
                                     {{cell("Shot"), cell("Pull Date"), cell("Handles")},
                                      {cell("abc_010_0010"), cell("14-05-2024"), cell("8")},
                                      {cell("abc_010_0020"), cell("14-05-2024"), cell("8")},
                                      {cell("abc_010_0030"), cell("15-05-2024"), cell("12")}}}});
    return path;
}

ChosenList counting_list(int& opens)
{
    return ChosenList([&opens](const std::filesystem::path& path) {
        ++opens;
        return workbook::Workbook::open(path);
    });
}

TEST(ChosenList, OpensOncePerChoice)
{
    testing::TempDir dir;
    const auto path = write_list(dir.path());
    int opens = 0;
    ChosenList list = counting_list(opens);
    list.choose(path);
    const auto first = list.table(path, std::nullopt);
    EXPECT_EQ(list.table(path, std::nullopt), first); // kept, not loaded again
    EXPECT_EQ(list.table(path, 0)->shot_column, 0u);  // another prefix column: loaded again...
    EXPECT_EQ(opens, 1);                              // ...from the same opened workbook
    list.choose(path);                                // choosing again reads the file again
    EXPECT_EQ(opens, 2);
    EXPECT_NE(list.table(path, std::nullopt), first);
}

// The selection the Pairing tab shows is kept while what it was made from holds, and goes with
// the choice.
TEST(ChosenList, KeepsTheSelectionWhileItsInputsHold)
{
    testing::TempDir dir;
    const auto path = write_list(dir.path());
    ChosenList list;
    list.choose(path);
    const auto table = list.table(path, std::nullopt);
    const OrderedMap handle_data{{"abc_010_0010", "8"}};
    const auto handles = list.facts().row_handles(table, handle_data);
    const auto first = list.selection(handles, "abc_", std::nullopt);
    EXPECT_EQ(first->vfx_shotnames,
              (std::vector<std::string>{"abc_010_0010", "abc_010_0020", "abc_010_0030"}));
    EXPECT_EQ(list.selection(handles, "abc_", std::nullopt), first);

    struct Case
    {
        const char* what;
        std::shared_ptr<const tracking::RowHandles> handles;
        std::string prefix;
        std::optional<tracking::CalendarDate> filter_date;
    };
    const Case cases[] = {
        {"other handles", list.facts().row_handles(table, OrderedMap{{"abc_010_0020", "10"}}),
         "abc_", std::nullopt},
        {"another prefix", handles, "abc_010_001", std::nullopt},
        {"a filter date", handles, "abc_", tracking::CalendarDate{2024, 5, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.selection(handles, "abc_", std::nullopt); // back to the first inputs
        EXPECT_NE(list.selection(c.handles, c.prefix, c.filter_date),
                  list.selection(handles, "abc_", std::nullopt));
    }

    const auto kept = list.selection(handles, "abc_", std::nullopt);
    EXPECT_EQ(list.selection(handles, "abc_", std::nullopt), kept);
    list.choose(path); // the same inputs, but a new choice: made again
    EXPECT_NE(list.selection(handles, "abc_", std::nullopt), kept);
}

TEST(ChosenList, AFailedOpenIsKeptAsItsMessage)
{
    testing::TempDir dir;
    const auto missing = dir.path() / "missing.xlsx";
    int opens = 0;
    ChosenList list = counting_list(opens);
    list.choose(missing);
    const std::string expected =
        "Cannot read the workbook \"missing.xlsx\": the file does not exist";
    for (int i = 0; i < 3; ++i) {
        try {
            (void)list.table(missing, std::nullopt);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
    EXPECT_THROW((void)list.workbook(), Error);
    EXPECT_EQ(opens, 1);
}

// The whole tracking-list sequence (readability, prefix, handles, pull dates, analysis) and the
// rebuilds after it open the chosen file once.
TEST(ChosenList, TheTrackingListSequenceOpensTheFileOnce)
{
    testing::TempDir dir;
    const auto path = write_list(dir.path());
    testing::ScriptedPrompts prompts;
    fixtures::QuietHost host;
    AppModel model(prompts, host, StartupPreferences{});
    model.excel_file_chosen(path);
    EXPECT_EQ(model.state().prefix_entry, "abc");
    EXPECT_EQ(model.state().handle_info,
              "Multiple handle lengths detected: 8, 12\nHandles from column C 'Handles'");
    EXPECT_EQ(model.state().analysis.all_tree_items().size(), 3u);
    model.prefix_entered("abc"); // a rebuild, as after a key release in the prefix field
    EXPECT_EQ(model.chosen_list().opens(), 1u);
    model.excel_file_chosen(path);
    EXPECT_EQ(model.chosen_list().opens(), 2u);
}

// A tracker's title block pushes the header to row 20: choosing the list says so first, in one
// information box naming the row, and the handle line says so too; the list is read without a
// header all the same.
TEST(ChosenList, AHeaderBelowTheFirstRowsIsNamedFirst)
{
    testing::TempDir dir;
    const auto path = dir.path() / "tracker.xlsx";
    std::vector<fixtures::WorkbookRow> rows(19, {cell("Tracker notes")});
    rows.push_back({cell("Shot Name"), cell("Pull Date"), cell("Handles")});
    rows.push_back({cell("abc_010_0010"), cell("14-05-2024"), cell("8+8")});
    rows.push_back({cell("abc_010_0020"), cell("14-05-2024"), cell("8+8")});
    fixtures::write_workbook(path, {{"Sheet1", rows}});
    testing::ScriptedPrompts prompts;
    prompts.expect_message(PromptKind::info);
    fixtures::QuietHost host;
    AppModel model(prompts, host, StartupPreferences{});
    model.excel_file_chosen(path);
    ASSERT_FALSE(prompts.records().empty());
    const testing::PromptRecord& first = prompts.records().front();
    EXPECT_EQ(first.kind, PromptKind::info);
    EXPECT_EQ(first.title, "Header Row");
    EXPECT_EQ(first.text, "The header row is row 20, below the first 15 rows: delete the title "
                          "rows above it or move it up");
    EXPECT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(model.state().handle_info,
              "Common handle length detected: 8+8\nHandles from column C 'Handles'\n"
              "The header row is row 20, below the first 15 rows");

    // The same list with its header moved up gives no message.
    rows.erase(rows.begin(), rows.begin() + 19);
    fixtures::write_workbook(path, {{"Sheet1", rows}});
    prompts.clear_records();
    model.excel_file_chosen(path);
    EXPECT_TRUE(prompts.records().empty());
}

// Another prefix column gives the table of the one load with its own shot column; a table a
// caller still holds does not change under it.
TEST(ChosenList, OneLoadServesEveryPrefixColumn)
{
    testing::TempDir dir;
    const auto path = dir.path() / "columns.xlsx";
    fixtures::write_workbook(path, {{"Pulls",
                                     {{cell("Notes"), cell("Shot"), cell("Handles")},
                                      {cell("n1"), cell("abc_010"), cell("8")},
                                      {cell("n2"), cell("abc_020"), cell("8")}}}});
    ChosenList list;
    list.choose(path);
    const auto by_heading = list.table(path, std::nullopt);
    EXPECT_EQ(by_heading->shot_column, 1u);
    const auto first_column = list.table(path, 0);
    EXPECT_EQ(first_column->shot_column, 0u);
    EXPECT_EQ(by_heading->shot_column, 1u); // still held here: not changed
    EXPECT_EQ(first_column->rows, by_heading->rows);
    EXPECT_EQ(list.table(path, 0), first_column);
    EXPECT_EQ(list.table(path, 9)->shot_column, 1u); // past the columns: by heading again
    // The facts follow the shot column.
    const auto facts = list.facts().facts(list.table(path, 0));
    EXPECT_EQ(facts->rows[0].name, "n1");
}

} // namespace
} // namespace platewise::session
