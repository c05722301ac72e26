/*
 * Checks the session's export steps by their visible results, each test building its inputs by
 * hand and comparing them with literal expected values. The areas covered are: the enabling rules
 * that switch the dependent option controls of an AppState; the preferences read from stored JSON;
 * VFX selection from a tracking table by prefix and date; handle-group narrowing; the confirmation
 * and warning question texts built from a Pairing; source file name splitting; and the message for
 * an unreadable tracking list. The expected strings fix the exact wording shown to users, so
 * changing any text means changing these tests too.
 */
#include "session/export_steps.h"

#include "edit/source_reader.h"
#include "session/app_state.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using platewise::testing::TempDir;
using platewise::testing::write_all;
using tracking::CalendarDate;
using tracking::CellValue;
using tracking::DateTime;
using tracking::Missing;
using tracking::TrackingTable;

// Each case sets the marker switch, the handle data and the number of filtered groups, runs
// toggle_resolve_options once, and checks the grouping value it leaves and the enabled flags of
// the dependent controls.
TEST(EnablingRules, FollowRulesAAndB)
{
    struct Case
    {
        const char* name;
        int markers;
        bool common_spec;
        bool has_handle_data;
        int groups;
        // group_before is written to group_handle_colors before the call, and group_after is what
        // the rules must leave there, both as 0 or 1.
        int group_before;
        int group_after;
        bool group_enabled;
        bool log_enabled;
        // One expectation covers both the colour label and the colour dropdown, since the rules
        // enable or disable them together.
        bool colour_enabled;
    };
    // Three groups alone do not force grouping on: the common-length and no-handle-data cases
    // still end with grouping at 0, because a detected spec or empty handle data keeps them out of
    // the several-groups branch.
    const Case cases[] = {
        // marker check box off: the dependants are disabled, the group value is left alone
        {"markers off", 0, false, true, 3, 1, 1, false, false, false},
        {"markers off, group off", 0, false, true, 3, 0, 0, false, false, false},
        // several groups: grouping is forced on, then the grouping rule disables the colour
        {"several groups", 1, false, true, 2, 0, 1, true, true, false},
        // every other case: grouping off and disabled, the colour enabled
        {"one group", 1, false, true, 1, 1, 0, false, false, true},
        {"common handle length", 1, true, true, 3, 1, 0, false, false, true},
        {"no handle data", 1, false, false, 3, 1, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.generate_resolve_markers = c.markers;
        // The log value starts true so that the last check can show the rules change only its
        // enabled flag and never the value itself.
        state.generate_handle_log = true;
        if (c.common_spec) {
            // Setting a detected spec is how a case marks the handle lengths as common to all
            // shots.
            state.detected_handle_spec = "8";
        }
        if (c.has_handle_data) {
            state.handle_data = {{"abc_010", "8"}};
        }
        for (int i = 0; i < c.groups; ++i) {
            state.filtered_handle_groups.emplace_back(std::to_string(i), palette_color_at(i));
        }
        state.group_handle_colors = c.group_before;
        toggle_resolve_options(state);
        EXPECT_EQ(state.group_handle_colors, c.group_after);
        EXPECT_EQ(state.enabled.group_handles_check, c.group_enabled);
        EXPECT_EQ(state.enabled.generate_log_check, c.log_enabled);
        EXPECT_EQ(state.enabled.color_label, c.colour_enabled);
        EXPECT_EQ(state.enabled.color_dropdown, c.colour_enabled);
        // the rules never touch these values
        EXPECT_EQ(state.generate_resolve_markers, c.markers);
        EXPECT_TRUE(state.generate_handle_log);
    }

    // The grouping rule alone: turning grouping off enables the colour and disables the log.
    AppState state;
    // A fresh state with no markers or groups set tests the grouping rule apart from
    // toggle_resolve_options.
    state.group_handle_colors = false;
    toggle_group_handles(state);
    EXPECT_TRUE(state.enabled.color_dropdown);
    EXPECT_FALSE(state.enabled.generate_log_check);
    state.group_handle_colors = true;
    toggle_group_handles(state);
    EXPECT_FALSE(state.enabled.color_dropdown);
    EXPECT_FALSE(state.enabled.color_label);
    EXPECT_TRUE(state.enabled.generate_log_check);
}

TEST(StartupPreferences, DerivesTheFourValues)
{
    // An empty JSON object yields the defaults: the secondary prompt is off, date filtering and
    // prefix detection are on, and the marker colour is Blue.
    const StartupPreferences defaults = startup_preferences(prefs::Json::object());
    EXPECT_FALSE(defaults.auto_prompt_secondary);
    EXPECT_TRUE(defaults.auto_enable_date_filter);
    EXPECT_TRUE(defaults.auto_detect_prefix);
    EXPECT_EQ(defaults.default_marker_color, "Blue");

    // The stored values have the wrong types on purpose: the string "yes" must read as true, 0 as
    // false and an empty array as false.
    const prefs::Json stored = prefs::Json::parse(
        R"({"auto_prompt_secondary": "yes", "auto_enable_date_filter": 0,
            "auto_detect_prefix": [], "default_marker_color": "Teal"})");
    const StartupPreferences derived = startup_preferences(stored);
    EXPECT_TRUE(derived.auto_prompt_secondary);
    EXPECT_FALSE(derived.auto_enable_date_filter);
    EXPECT_FALSE(derived.auto_detect_prefix);
    EXPECT_EQ(derived.default_marker_color, "Teal"); // not a palette name, taken unchanged
}

// The six rows cover a prefix that differs only in case, another prefix, a missing shot name, an
// earlier date, a repeated name and a missing date; without a date column, date_column stays
// unset.
TrackingTable pull_table(bool with_date_column)
{
    TrackingTable table;
    table.columns = {"Shot", "Date"};
    table.shot_column = 0;
    if (with_date_column) {
        table.date_column = 1;
    }
    // The time parts are zero, so only the calendar day takes part in the date comparison.
    const CellValue jan12 = DateTime{2024, 1, 12, 0, 0, 0};
    const CellValue jan05 = DateTime{2024, 1, 5, 0, 0, 0};
    table.rows = {
        {std::string("ABC_010_0010"), jan12},
        {std::string("xyz_010_0010"), jan12},
        {Missing{}, jan12},
        {std::string("abc_010_0020"), jan05},
        {std::string("abc_010_0010"), jan12},
        {std::string("abc_010_0030"), Missing{}},
    };
    return table;
}

TEST(SelectVfxEntries, AppliesPrefixAndDate)
{
    const OrderedMap handles = {{"abc_010_0020", "8+8"},
                                {"ABC_010_0010", "8"},
                                {"abc_010_0010", "8"},
                                {"xyz_010_0010", "12"}};
    const CalendarDate jan12{2024, 1, 12};

    // With no filter date the prefix match ignores case, so ABC_010_0010 is kept while
    // xyz_010_0010 and the missing name drop out. The two shots with "8" give one handle text, and
    // abc_010_0030 has no handle entry.
    const VfxSelection all = select_vfx_entries(pull_table(true), "abc_", std::nullopt, handles);
    EXPECT_EQ(all.vfx_shotnames, (std::vector<std::string>{"ABC_010_0010", "abc_010_0020",
                                                           "abc_010_0010", "abc_010_0030"}));
    EXPECT_EQ(all.handle_texts, (std::vector<std::string>{"8", "8+8"}));

    // Filtering on 12 January also drops abc_010_0020, dated the 5th, and abc_010_0030, which has
    // no date, leaving only the "8" handle text.
    const VfxSelection dated = select_vfx_entries(pull_table(true), "abc_", jan12, handles);
    EXPECT_EQ(dated.vfx_shotnames, (std::vector<std::string>{"ABC_010_0010", "abc_010_0010"}));
    EXPECT_EQ(dated.handle_texts, (std::vector<std::string>{"8"}));

    // No date column: the filter date is ignored.
    const VfxSelection undated = select_vfx_entries(pull_table(false), "abc_", jan12, handles);
    // Four is the unfiltered count from the first call, so the date had no effect.
    EXPECT_EQ(undated.vfx_shotnames.size(), 4u);
}

TEST(NarrowHandleGroups, KeepsGroupOrder)
{
    const OrderedMap groups = {{"10+10", "Blue"}, {"8+8", "Cyan"}, {"12", "Green"}};
    // The result follows the group map's order, with 10+10 before 12, and not the order of the
    // handle texts passed in.
    EXPECT_EQ(narrow_handle_groups(groups, true, {"12", "10+10"}),
              (OrderedMap{{"10+10", "Blue"}, {"12", "Green"}}));
    EXPECT_EQ(narrow_handle_groups(groups, true, {}), OrderedMap{});
    EXPECT_EQ(narrow_handle_groups(groups, false, {"12"}), groups); // no date: all groups
    EXPECT_EQ(narrow_handle_groups({}, true, {"12"}), OrderedMap{});
}

TEST(ExportQuestions, Texts)
{
    // Five entries against three clips gives the "more" wording, three against five the "fewer"
    // wording, and equal counts give no question.
    EXPECT_EQ(count_question(5, 3),
              "More VFX entries (5) than source clips (3).\n\nExtra VFX entries will be "
              "ignored.\n\nDo you want to continue?");
    EXPECT_EQ(count_question(3, 5),
              "Fewer VFX entries (3) than source clips (5).\n\nExtra source clips will have "
              "empty names.\n\nDo you want to continue?");
    EXPECT_EQ(count_question(4, 4), std::nullopt);
    // Each existing file gets a bulleted line of its own, in the order given.
    EXPECT_EQ(overwrite_question({"a_SubCap.txt", "a_ResolveMarkers+.edl"}),
              "The following files already exist and will be overwritten:\n\n"
              "\xE2\x80\xA2 a_SubCap.txt\n\xE2\x80\xA2 a_ResolveMarkers+.edl\n\n"
              "Do you want to continue?");
}

// The extension keeps its full stop and is lower-cased, and only the last extension is split off,
// so reel1.final stays whole as the base name.
TEST(SourceNames, ExtensionAndBaseName)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* base_name;
    };
    const Case cases[] = {
        {"/cuts/reel1.final.edl", ".edl", "reel1.final"},
        {"/cuts/cut.EDL", ".edl", "cut"},
        {"/cuts/cut.Aaf", ".aaf", "cut"},
        {"/cuts/cut", "", "cut"},
        {"/cuts/.edl", "", ".edl"}, // a leading full stop starts no extension
        {"/cuts/cut.", ".", "cut"},
        {"/cu.ts/cut", "", "cut"}, // a full stop in a folder name does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(edit::source_extension(c.path), c.extension);
        EXPECT_EQ(edit::source_base_name(c.path), c.base_name);
    }
}

} // namespace
} // namespace platewise::session

namespace platewise::session {
namespace {

// Makes the names s_1 to s_count, counting from one, so that a test can go past the ten names a
// question lists.
std::vector<std::string> other_shots(std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= count; ++i) {
        names.push_back("s_" + std::to_string(i));
    }
    return names;
}

// ORs each warning's bit into the row's 16-bit mask; an empty list gives a row with no warnings,
// and the event number defaults to 1.
PairingRow row_with(std::initializer_list<PairingWarning> warnings, std::size_t number = 1)
{
    PairingRow row;
    row.number = number;
    for (const PairingWarning warning : warnings) {
        row.warnings |= static_cast<std::uint16_t>(warning);
    }
    return row;
}

// Every kind of warning on the rows is listed with its count and what it means for the import,
// in the order the notes list them; a kind without a written meaning still appears by name.
TEST(WarningsQuestion, ListsEveryKindPresentWithWhatItMeans)
{
    Pairing pairing;
    // An empty pairing gives no question and an empty counts line.
    EXPECT_EQ(warnings_question(pairing), std::nullopt);
    EXPECT_EQ(warnings_counts(pairing), "");
    // Event 3 carries two kinds and counts under each one. Zero length is expected first even
    // though the overlaps come earlier in the rows, so the kinds keep a fixed order of their own,
    // and a count of one takes the singular wording.
    pairing.rows = {row_with({}, 1), row_with({PairingWarning::overlaps_previous}, 2),
                    row_with({PairingWarning::overlaps_previous, PairingWarning::zero_length}, 3),
                    row_with({PairingWarning::overlaps_previous}, 4),
                    row_with({PairingWarning::no_shot}, 5)};
    EXPECT_EQ(warnings_question(pairing),
              "Some events have warnings:\n\n"
              "\u2022 1 event has zero length (event 3): their cues start and end on the same "
              "frame; caption imports skip or refuse them\n"
              "\u2022 3 cues overlap the one before (events 2, 3, 4): Media Composer stops "
              "importing captions at the first overlap\n"
              "\u2022 1 event has no shot (event 5): their captions are written empty and no "
              "marker is written for them (more events than shot names)\n\n"
              "The Pairing tab shows these rows tinted, with their notes.\n\nExport anyway?");
    EXPECT_EQ(warnings_counts(pairing),
              "1 event has zero length, 3 cues overlap the one before, 1 event has no shot");

    // Each kind the pairing knows has a line of its own.
    for (const PairingWarning warning : pairing_warnings) {
        SCOPED_TRACE(to_string(warning));
        Pairing one;
        one.rows = {row_with({warning}), row_with({warning})};
        const auto question = warnings_question(one);
        ASSERT_TRUE(question.has_value());
        EXPECT_NE(question->find("\u2022 2 "), std::string::npos);
        // An rfind from position 0 tests whether the counts line starts with "2 ", so each kind
        // must come out counted as two.
        EXPECT_EQ(warnings_counts(one).rfind("2 ", 0), 0u);
    }
}

TEST(UnreadableListText, NamesTheFileAndTheCauseInOnePlainSentence)
{
    // Both files except gone.xlsx are written to disk: the .xlsx holds text that is not a zip
    // archive, and the .csv holds a single character.
    TempDir dir;
    const std::filesystem::path damaged = dir.path() / "pulls.xlsx";
    const std::filesystem::path text_list = dir.path() / "pulls.csv";
    write_all(damaged, "not a zip");
    write_all(text_list, "x");
    const std::filesystem::path missing = dir.path() / "gone.xlsx";
    const struct
    {
        const char* what;
        std::filesystem::path file;
        std::string detail;
        std::string expected;
    } cases[] = {
        {"missing: the reader's detail would say it again", missing,
         "Cannot read the workbook \"gone.xlsx\": the file does not exist",
         "Platewise cannot read the tracking list \"gone.xlsx\": the file is not there any more "
         "(moved, renamed or deleted)."},
        {"damaged: no archive library's words", damaged,
         "Cannot read the workbook \"pulls.xlsx\": it is not a readable zip archive (Not a zip "
         "archive)",
         "Platewise cannot read the tracking list \"pulls.xlsx\": the file is damaged or is not an "
         "Excel workbook."},
        {"another kind of file", text_list,
         "Cannot read the workbook \"pulls.csv\": it is neither an .xlsx nor an .xls workbook",
         "Platewise cannot read the tracking list \"pulls.csv\": the file is damaged or is not a "
         "tracking list Platewise reads."},
        {"a reason of its own is the cause", damaged,
         "Cannot read the workbook \"pulls.xlsx\": there is no sheet 1",
         "Platewise cannot read the tracking list \"pulls.xlsx\": there is no sheet 1."},
        {"not the reader's words: kept below", damaged, "out of memory",
         "Platewise cannot read the tracking list \"pulls.xlsx\": the file is damaged or is not an "
         "Excel workbook.\n\nout of memory"},
    };
    // The missing and damaged cases replace the reader's own explanation. A reason of the reader's
    // own after its "Cannot read the workbook" prefix becomes the cause, and a detail in any other
    // form is kept after a blank line below the damaged-file sentence.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unreadable_list_text(c.file, c.detail), c.expected);
    }
}

} // namespace
} // namespace platewise::session

namespace platewise::session {
namespace {

// Pairing by code, one question names each kind once with its events and what is written for
// them, the list's shots the edit lacks included; the Success box counts the same.
TEST(WarningsQuestion, NamesTheEventsOfEachKindAndTheShotsNotInTheEdit)
{
    Pairing pairing;
    pairing.paired_by = PairBy::code;
    // Events 1 to 4 have no warnings and events 5 to 20 lack a code, which gives the sixteen in
    // the first expected line.
    for (std::size_t number = 1; number <= 20; ++number) {
        // Sixteen events without a code: ten numbers are listed, the rest counted.
        pairing.rows.push_back(number <= 4 ? row_with({}, number)
                                           : row_with({PairingWarning::no_shot_code}, number));
    }
    // Index 1 is event 2, which gets the two-codes warning.
    pairing.rows[1].warnings |= static_cast<std::uint16_t>(PairingWarning::two_shot_codes);
    // Shots from the list that the edit does not pair appear as a line of their own, naming them
    // the way events are named.
    pairing.unpaired_shots = {"a_010", "a_020", "a_030"};
    EXPECT_EQ(warnings_question(pairing),
              "Some events have warnings:\n\n"
              "\u2022 16 events name no shot code (events 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 "
              "\u2026 and 6 more): they receive no shot, so their captions are written empty "
              "and no marker is written for them\n"
              "\u2022 1 event names two shot codes (event 2): each receives the first shot its "
              "texts name: check that it is the right one\n"
              "\u2022 3 list shots are not in the edit (a_010, a_020, a_030): no caption and no "
              "marker are written for them\n\n"
              "The Pairing tab shows these rows tinted, with their notes.\n\nExport anyway?");
    EXPECT_EQ(warnings_counts(pairing), "16 events name no shot code, 1 event names two shot "
                                        "codes, 3 list shots are not in the edit");

    // The shots alone are reason enough to ask; in list order they are the count question's.
    Pairing only_missing;
    only_missing.paired_by = PairBy::code;
    // Twelve names go past the limit, so the expected line names s_1 to s_10 and counts the other
    // 2.
    only_missing.unpaired_shots = other_shots(12);
    EXPECT_EQ(warnings_question(only_missing),
              "Some events have warnings:\n\n"
              "\u2022 12 list shots are not in the edit (s_1, s_2, s_3, s_4, s_5, s_6, s_7, s_8, "
              "s_9, s_10 \u2026 and 2 more): no caption and no marker are written for them\n\n"
              "The Pairing tab shows these rows tinted, with their notes.\n\nExport anyway?");
    // With the same shots paired in list order there is no question, so unpaired shots only raise
    // one when pairing by code.
    only_missing.paired_by = PairBy::order;
    EXPECT_EQ(warnings_question(only_missing), std::nullopt);

    // Events whose own code names another shot, and a list the edit does not name at all.
    Pairing ordered;
    ordered.rows = {row_with({PairingWarning::code_names_other_shot}, 7)};
    // The wrong-list line comes before the row kinds and carries no count or names.
    ordered.wrong_list = true;
    EXPECT_EQ(warnings_question(ordered),
              "Some events have warnings:\n\n"
              "\u2022 The edit's codes name none of this list's shots: is this the right list?\n"
              "\u2022 1 event's own code names another shot (event 7): each of those cues will "
              "carry a name its own event contradicts\n\n"
              "The Pairing tab shows these rows tinted, with their notes.\n\nExport anyway?");
}

} // namespace
} // namespace platewise::session
