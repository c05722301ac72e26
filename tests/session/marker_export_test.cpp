// The export command with the marker outputs on: scripted answers, real files in a temporary
// folder, compared byte for byte. The command runs on a state built here, field by field, so a
// case shows exactly what the export is handed.
#include "export/marker_outputs.h"
#include "fixtures/quiet_host.h"
#include "session/export_command.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using platewise::fixtures::QuietHost;
using platewise::testing::folder_entries;
using platewise::testing::PromptKind;
using platewise::testing::read_all;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using tracking::CellValue;
using tracking::DateTime;

// Three pulled plates (two on 12-01-2024) with their handles and the colour groups the
// analysis gave them; the source is a SubCap file of three events, so the markers count at 25.
class MarkerExport : public ::testing::Test
{
protected:
    MarkerExport()
    {
        tracking::TrackingTable table;
        table.columns = {"Shot", "Date"};
        table.shot_column = 0;
        table.date_column = 1;
        const CellValue jan12 = DateTime{2024, 1, 12, 0, 0, 0};
        const CellValue jan05 = DateTime{2024, 1, 5, 0, 0, 0};
        table.rows = {{std::string("abc_010_0010"), jan12},
                      {std::string("abc_010_0020"), jan05},
                      {std::string("abc_010_0030"), jan12}};
        loader = [table](const std::filesystem::path&, std::optional<int>) {
            return std::make_shared<const tracking::TrackingTable>(table);
        };

        write_all(source(), "@ This file is written with Platewise\n\n<begin subtitles>\n"
                            "01:00:00:00 01:00:05:00\nx\n\n"
                            "01:00:05:00 01:00:06:00\nx\n\n"
                            "01:00:06:00 01:00:06:01\nx\n\n"
                            "<end subtitles>\n");
        std::filesystem::create_directory(out_dir());

        state.source_file = source().string();
        state.excel_file = (dir.path() / "tracking.xlsx").string();
        state.prefix_entry = "abc";
        state.handle_data = {
            {"abc_010_0010", "8+8"}, {"abc_010_0020", "10+10"}, {"abc_010_0030", " 8+8"}};
        state.handle_groups = {{"10+10", "Blue"}, {"8+8", "Cyan"}};
        state.generate_resolve_markers = true;
        state.group_handle_colors = true;
        state.generate_handle_log = true;
    }

    std::filesystem::path source() const { return dir.path() / "reel1.v2.txt"; }
    std::filesystem::path out_dir() const { return dir.path() / "out"; }

    // Runs the export with the answers in the order the command asks: the count question (when
    // the counts differ), the warnings question (when rows have warnings), the folder, the
    // overwrite question (when files exist), then the closing message of the given kind.
    ExportOutcome run_export(bool count_question,
                             bool warnings_question,
                             bool overwrite_question,
                             PromptKind closing)
    {
        if (count_question) {
            prompts.expect_question(PromptKind::ok_cancel, true);
        }
        if (warnings_question) {
            prompts.expect_question(PromptKind::ok_cancel, true);
        }
        prompts.expect_folder(out_dir());
        if (overwrite_question) {
            prompts.expect_question(PromptKind::ok_cancel, true);
        }
        prompts.expect_message(closing);
        const ExportOutcome outcome = command.run(state);
        EXPECT_EQ(prompts.pending_answers(), 0u);
        return outcome;
    }

    const std::string& closing_text() const { return prompts.records().back().text; }

    TempDir dir;
    ScriptedPrompts prompts;
    QuietHost host;
    AppState state = initial_state(StartupPreferences{});
    ChosenList list; // keeps the selection; the loader below gives the table
    ListTableLoader loader;
    ExportCommand command{prompts, host, list, loader};
};

const std::string event_piece = "  001      V     C        ";

// The question before writing counts the events whose length the list contradicts, as the
// Pairing tab marks them: the export pairs with the list's lengths too.
TEST_F(MarkerExport, QuestionBeforeWritingCountsTheLengthsTheListContradicts)
{
    tracking::TrackingTable table;
    table.columns = {"Shot", "Date", "Frames"};
    table.shot_column = 0;
    table.date_column = 1;
    table.length_column = 2;
    const CellValue jan12 = DateTime{2024, 1, 12, 0, 0, 0};
    // The events are 125, 25 and 1 frames long; the second shot's 30 is neither 25 nor 25 with
    // its 10+10 handles.
    table.rows = {{std::string("abc_010_0010"), jan12, std::int64_t{125}},
                  {std::string("abc_010_0020"), jan12, std::int64_t{30}},
                  {std::string("abc_010_0030"), jan12, std::int64_t{1}}};
    loader = [table](const std::filesystem::path&, std::optional<int>) {
        return std::make_shared<const tracking::TrackingTable>(table);
    };
    state.generate_resolve_markers = false;

    prompts.expect_question(PromptKind::ok_cancel, false);
    EXPECT_EQ(command.run(state), ExportOutcome::cancelled);
    EXPECT_EQ(prompts.pending_answers(), 0u);
    EXPECT_THAT(prompts.records().back().text,
                HasSubstr("1 event differs in length from its shot in the list"));
    EXPECT_TRUE(folder_entries(out_dir()).empty());

    // Answered Export Anyway: the pairing the files are written from checks the same lengths,
    // so the Success box repeats the count the question gave.
    prompts.clear_records();
    ASSERT_EQ(run_export(false, true, false, PromptKind::info), ExportOutcome::succeeded);
    EXPECT_THAT(closing_text(), HasSubstr("With warnings: 1 event differs in length from its "
                                          "shot in the list"));
}

TEST_F(MarkerExport, GroupedExportWritesAllThreeFiles)
{
    // With the date filter on, only the groups of the exported plates reach the log.
    state.date_filter_var = true;
    state.date_dropdown_text = "12-01-2024";
    ASSERT_EQ(run_export(true, true, false, PromptKind::info), ExportOutcome::succeeded);

    EXPECT_EQ(prompts.records().back().title, "Success");
    // The Success box repeats what the warnings question said.
    EXPECT_EQ(closing_text(), "Export completed!\n\n- SubCap\n- Resolve Markers EDL "
                              "(color-grouped)\n- Overview log\n\nWith warnings: 1 event has no "
                              "shot.");
    EXPECT_EQ(command.last_export().written,
              (std::vector<std::string>{"reel1.v2_SubCap.txt", "reel1.v2_ResolveMarkers+.edl",
                                        "reel1.v2_ResolveMarkers+.log"}));
    EXPECT_EQ(read_all(out_dir() / "reel1.v2_ResolveMarkers+.edl"),
              "TITLE: reel1.v2\nFCM: NON-DROP FRAME\n\n"
              "001" +
                  event_piece +
                  "01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
                  "Handle Group: 8+8 |C:ResolveColorCyan |M:abc_010_0010 |D:1\n\n"
                  "002" +
                  event_piece +
                  "01:00:05:12 01:00:05:12 01:00:05:12 01:00:05:12\n"
                  "Handle Group: 8+8 |C:ResolveColorCyan |M:abc_010_0030 |D:1\n\n");
    const std::string log = read_all(out_dir() / "reel1.v2_ResolveMarkers+.log");
    EXPECT_THAT(log, StartsWith("@ Generated on "));
    EXPECT_THAT(
        log, ::testing::EndsWith(" with Platewise\n\n"
                                 "The following marker colors were assigned to the handle groups:\n"
                                 "Cyan: 8+8\n"));
    EXPECT_EQ(state.status_var, "Ready");
}

TEST_F(MarkerExport, OverwriteCheckNamesTheLogThatIsThenNotWritten)
{
    state.handle_groups.clear();
    for (const char* name :
         {"reel1.v2_ResolveMarkers+.log", "reel1.v2_ResolveMarkers+.edl", "reel1.v2_SubCap.txt"}) {
        write_all(out_dir() / name, "old");
    }
    ASSERT_EQ(run_export(false, false, true, PromptKind::info), ExportOutcome::succeeded);

    EXPECT_EQ(prompts.records()[1].text,
              "The following files already exist and will be overwritten:\n\n"
              "\xE2\x80\xA2 reel1.v2_SubCap.txt\n"
              "\xE2\x80\xA2 reel1.v2_ResolveMarkers+.edl\n"
              "\xE2\x80\xA2 reel1.v2_ResolveMarkers+.log\n\nDo you want to continue?");
    EXPECT_EQ(closing_text(),
              "Export completed!\n\n- SubCap\n- Resolve Markers EDL (color-grouped)");
    EXPECT_THAT(read_all(out_dir() / "reel1.v2_ResolveMarkers+.edl"),
                HasSubstr("\n|C:ResolveColorBlue |M:abc_010_0020 |D:1\n"));
    EXPECT_EQ(read_all(out_dir() / "reel1.v2_ResolveMarkers+.log"), "old");
}

TEST_F(MarkerExport, SingleColourExportUsesTheColourTextUnchanged)
{
    state.group_handle_colors = false;
    state.marker_color = "Orange ish";
    ASSERT_EQ(run_export(false, false, false, PromptKind::info), ExportOutcome::succeeded);

    EXPECT_EQ(closing_text(),
              "Export completed!\n\n- SubCap\n- Resolve Markers EDL (color: Orange ish)");
    EXPECT_EQ(
        folder_entries(out_dir()),
        (std::vector<std::string>{"reel1.v2_ResolveMarkersOrange ish.edl", "reel1.v2_SubCap.txt"}));
    EXPECT_EQ(read_all(out_dir() / "reel1.v2_ResolveMarkersOrange ish.edl"),
              "TITLE: reel1.v2\nFCM: NON-DROP FRAME\n\n"
              "001" +
                  event_piece +
                  "01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
                  "|C:ResolveColorOrange ish |M:abc_010_0010 |D:1\n\n"
                  "002" +
                  event_piece +
                  "01:00:05:12 01:00:05:12 01:00:05:12 01:00:05:12\n"
                  "|C:ResolveColorOrange ish |M:abc_010_0020 |D:1\n\n"
                  "003" +
                  event_piece +
                  "01:00:06:00 01:00:06:00 01:00:06:00 01:00:06:00\n"
                  "|C:ResolveColorOrange ish |M:abc_010_0030 |D:1\n\n");
}

TEST_F(MarkerExport, AnUnreadableEventTimecodeKeepsTheSubcapAndWritesNoMarkerFile)
{
    // The SubCap reader keeps characters attached to the out timecode; the SubCap writer copies
    // them, the middle frame cannot be computed from them.
    write_all(source(), "01:00:00:00 01:00:05:00\n01:00:05:00 01:00:06:00x\n"
                        "01:00:06:00 01:00:06:01\n");
    ASSERT_EQ(run_export(false, true, false, PromptKind::error), ExportOutcome::failed);

    EXPECT_THAT(closing_text(),
                StartsWith("An error occurred:\nResolve marker 002 (abc_010_0020): "));
    EXPECT_EQ(state.status_var, "Error");
    EXPECT_EQ(folder_entries(out_dir()), std::vector<std::string>{"reel1.v2_SubCap.txt"});
    EXPECT_EQ(command.last_export().written, std::vector<std::string>{"reel1.v2_SubCap.txt"});
}

TEST_F(MarkerExport, AColourThatWouldLeaveTheFolderStopsBeforeAnyWrite)
{
    state.group_handle_colors = false;
    state.marker_color = "../../Blue";
    ASSERT_EQ(run_export(false, false, false, PromptKind::error), ExportOutcome::failed);
    EXPECT_THAT(closing_text(), HasSubstr("../../Blue"));
    EXPECT_TRUE(folder_entries(out_dir()).empty());
    EXPECT_TRUE(folder_entries(dir.path()) == (std::vector<std::string>{"out", "reel1.v2.txt"}));
}

} // namespace
} // namespace platewise::session
