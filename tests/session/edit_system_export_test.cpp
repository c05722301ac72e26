// The export command with the Avid marker list and SRT captions on: scripted answers, real files
// in a temporary folder, compared byte for byte.
#include "fixtures/quiet_host.h"
#include "session/app_model.h"
#include "tests/support/files.h"
#include "tests/support/model_situation.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using platewise::fixtures::QuietHost;
using platewise::testing::folder_entries;
using platewise::testing::ModelSituation;
using platewise::testing::PromptKind;
using platewise::testing::read_all;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;
using ::testing::EndsWith;

// Three plates with handles in two colour groups; the source is an EDL of three events whose
// frame 24 makes its rate 25.
class EditSystemExport : public ::testing::Test
{
protected:
    // Builds the scene every test starts from: a tracking table of three shot codes, the EDL on
    // disk, an empty output folder and the handle suffix switched on.
    EditSystemExport()
    {
        tracking::TrackingTable table;
        table.columns = {"Shot"};
        table.shot_column = 0;
        table.rows = {{std::string("abc_010_0010")},
                      {std::string("abc_010_0020")},
                      {std::string("abc_010_0030")}};
        // The loader ignores the path and the optional number it is given and returns a new shared
        // copy of the same table on each call, so the model never opens the workbook file.
        model.set_table_loader([table](const std::filesystem::path&, std::optional<int>) {
            return std::make_shared<const tracking::TrackingTable>(table);
        });
        // Record ins and outs: event 1 runs from 01:00:12:04 to 01:00:17:04, 125 frames at 25.
        // Event 2 runs 45 frames to 01:00:18:24, and event 3 lasts a single frame. The expected
        // marker and caption times below are worked from these numbers.
        write_all(source(), "TITLE: reel1\nFCM: NON-DROP FRAME\n\n"
                            "001  A001 V C 00:00:00:00 00:00:05:00 01:00:12:04 01:00:17:04\n"
                            "002  A002 V C 00:00:00:00 00:00:01:20 01:00:17:04 01:00:18:24\n"
                            "003  A003 V C 00:00:00:00 00:00:00:01 01:00:18:24 01:00:19:00\n");
        // Created empty so the tests can check that a refused or failed export leaves nothing in
        // it.
        std::filesystem::create_directory(out_dir());

        // The workbook gives the handles (the table above stands for its sheet).
        using fixtures::cell;
        // The handle column gives the three shots 8+8, 10+10 and 8+8, which makes two handle
        // groups, 10+10 and 8+8, as the log in the first test lists them.
        ModelSituation(model)
            .quiet_list_choice()
            .source(source())
            .tracking_list(dir.path() / "tracking.xlsx", {{cell("Shot"), cell("Handles")},
                                                          {cell("abc_010_0010"), cell("8+8")},
                                                          {cell("abc_010_0020"), cell("10+10")},
                                                          {cell("abc_010_0030"), cell("8+8")}})
            .prefix("abc");
        // With the suffix on, each marker and caption text ends in the shot's handles, as in
        // "abc_010_0010 (handles: 8+8)".
        model.handle_suffix_clicked(true);
    }

    std::filesystem::path source() const { return dir.path() / "reel1.edl"; }
    std::filesystem::path out_dir() const { return dir.path() / "out"; }

    // Queues the scripted answers in the order the export asks for them: the output folder, then
    // an OK/Cancel question answered with OK when files would be overwritten, then the closing
    // message of the given kind. The check on pending answers fails the test if the export stopped
    // before asking for all of them.
    ExportOutcome run_export(bool overwrite_question, PromptKind closing)
    {
        prompts.expect_folder(out_dir());
        if (overwrite_question) {
            prompts.expect_question(PromptKind::ok_cancel, true);
        }
        prompts.expect_message(closing);
        const ExportOutcome outcome = model.process_source();
        EXPECT_EQ(prompts.pending_answers(), 0u);
        return outcome;
    }

    // The closing message is the last prompt the export showed.
    const std::string& closing_text() const { return prompts.records().back().text; }

    // Declared before model so they are built first: members are constructed in declaration order,
    // and model takes prompts and host in its initializer.
    TempDir dir;
    ScriptedPrompts prompts;
    QuietHost host;
    AppModel model{prompts, host, StartupPreferences{}};
};

// Resolve markers on and grouped make the Avid list grouped as well, so the colour picked for it
// never appears in the file.
TEST_F(EditSystemExport, WritesTheAvidListAndCaptionsAfterTheOtherFiles)
{
    ModelSituation(model).markers(true, true);
    model.avid_marker_color_picked("white"); // overruled: the Avid list follows the groups
    model.avid_markers_clicked(true);
    model.srt_clicked(true);
    ASSERT_EQ(run_export(false, PromptKind::info), ExportOutcome::succeeded);

    // The closing list follows the order in which the files are written, with the two edit-system
    // outputs last.
    EXPECT_EQ(closing_text(), "Export completed!\n\n- SubCap\n- Resolve Markers EDL "
                              "(color-grouped)\n- Overview log\n- Avid marker list "
                              "(color-grouped)\n- SRT captions (start 01:00:00:00)");
    EXPECT_EQ(model.last_export().written,
              (std::vector<std::string>{"reel1_SubCap.txt", "reel1_ResolveMarkers+.edl",
                                        "reel1_ResolveMarkers+.log", "reel1_AvidMarkers.txt",
                                        "reel1.srt"}));
    // The Avid markers sit where the Resolve markers do; 10+10 is the first group.
    EXPECT_EQ(read_all(out_dir() / "reel1_AvidMarkers.txt"),
              "VFX\t01:00:14:16\tV1\tgreen\tabc_010_0010 (handles: 8+8)\t1\n"
              "VFX\t01:00:18:01\tV1\tred\tabc_010_0020 (handles: 10+10)\t1\n"
              "VFX\t01:00:18:24\tV1\tgreen\tabc_010_0030 (handles: 8+8)\t1\n");
    // 01:00:14:16 is the middle of event 1: 01:00:12:04 plus half of its 125 frames rounded down,
    // 62 frames or 2 s 12 f. Event 2 likewise gets 01:00:17:04 plus 22 of its 45 frames, which is
    // 01:00:18:01.
    EXPECT_THAT(read_all(out_dir() / "reel1_ResolveMarkers+.edl"),
                ::testing::HasSubstr("01:00:14:16 01:00:14:16"));
    // Captions count from 01:00:00:00 at 25 frames a second: event 1 begins 12 s and 4 frames in,
    // which is 12.160 s, and ends 5 s later at 17.160 s.
    EXPECT_EQ(read_all(out_dir() / "reel1.srt"),
              "1\n00:00:12,160 --> 00:00:17,160\nabc_010_0010 (handles: 8+8)\n\n"
              "2\n00:00:17,160 --> 00:00:18,960\nabc_010_0020 (handles: 10+10)\n\n"
              "3\n00:00:18,960 --> 00:00:19,000\nabc_010_0030 (handles: 8+8)\n\n");
    // The log ends with both colour assignments, the Resolve names first and the Avid names after
    // them, with the groups in the same order in each.
    EXPECT_THAT(read_all(out_dir() / "reel1_ResolveMarkers+.log"),
                EndsWith("The following marker colors were assigned to the handle groups:\n"
                         "Blue: 10+10\nCyan: 8+8\n"
                         "\nThe following Avid marker colors were assigned to the handle groups:\n"
                         "red: 10+10\ngreen: 8+8\n"));
}

// Without the Resolve markers, the picked colour cyan is used for every marker, and the typed
// start replaces the proposed one.
TEST_F(EditSystemExport, ASingleColourListAndAStartOfItsOwnWithoutTheResolveFile)
{
    model.avid_marker_color_picked("cyan");
    model.avid_markers_clicked(true);
    model.srt_clicked(true);
    // The spaces around the start are dropped before it is used, as the closing text shows.
    model.srt_start_edited(" 01:00:17:04 ");
    // A user and track of their own replace VFX and V1 in the first and third columns of every
    // line.
    model.avid_marker_fields_saved("Ed", "V2");
    ASSERT_EQ(run_export(false, PromptKind::info), ExportOutcome::succeeded);

    EXPECT_EQ(closing_text(),
              "Export completed!\n\n- SubCap\n- Avid marker list (color: cyan)\n- SRT captions "
              "(start 01:00:17:04)\n\nSRT captions: 1 event starts before the timeline start "
              "01:00:17:04 and got no caption (event 1).");
    // With the Resolve markers off, neither the Resolve EDL nor its log is written.
    EXPECT_EQ(folder_entries(out_dir()),
              (std::vector<std::string>{"reel1.srt", "reel1_AvidMarkers.txt", "reel1_SubCap.txt"}));
    EXPECT_EQ(read_all(out_dir() / "reel1_AvidMarkers.txt"),
              "Ed\t01:00:14:16\tV2\tcyan\tabc_010_0010 (handles: 8+8)\t1\n"
              "Ed\t01:00:18:01\tV2\tcyan\tabc_010_0020 (handles: 10+10)\t1\n"
              "Ed\t01:00:18:24\tV2\tcyan\tabc_010_0030 (handles: 8+8)\t1\n");
    // Event 1 starts at 01:00:12:04, before the start, and is left out. Event 2 starts exactly on
    // the start at 0 s and lasts 45 frames, which is 1.800 s. The numbering starts again at 1.
    EXPECT_EQ(read_all(out_dir() / "reel1.srt"),
              "1\n00:00:00,000 --> 00:00:01,800\nabc_010_0020 (handles: 10+10)\n\n"
              "2\n00:00:01,800 --> 00:00:01,840\nabc_010_0030 (handles: 8+8)\n\n");
}

// Old files under the two edit-system output names must be named in the overwrite question, and
// answering OK lets the export replace them.
TEST_F(EditSystemExport, OverwriteQuestionListsTheNewFiles)
{
    model.avid_markers_clicked(true);
    model.srt_clicked(true);
    write_all(out_dir() / "reel1_AvidMarkers.txt", "old");
    write_all(out_dir() / "reel1.srt", "old");
    ASSERT_EQ(run_export(true, PromptKind::info), ExportOutcome::succeeded);
    // Record 0 is the folder prompt, so the question is record 1. Only the two edit-system outputs
    // already exist, so only they are listed.
    EXPECT_EQ(prompts.records()[1].text,
              "The following files already exist and will be overwritten:\n\n"
              "\xE2\x80\xA2 reel1_AvidMarkers.txt\n\xE2\x80\xA2 reel1.srt\n\n"
              "Do you want to continue?");
    EXPECT_NE(read_all(out_dir() / "reel1.srt"), "old");
}

// A start that fails the text check stops the export before the folder is asked for. Only the
// error message is scripted, and no file is written.
TEST_F(EditSystemExport, AStartThatIsNoTimecodeBlocksTheExport)
{
    model.srt_clicked(true);
    model.srt_start_edited("1:00");
    prompts.expect_message(PromptKind::error);
    EXPECT_EQ(model.process_source(), ExportOutcome::invalid_input);
    EXPECT_EQ(prompts.records().back().title, "Error");
    EXPECT_EQ(closing_text(), "The SRT captions' start must be a timecode (HH:MM:SS:FF), or "
                              "empty for the proposed start.");
    // The status stays at Ready, since no export began.
    EXPECT_EQ(model.state().status_var, "Ready");
    EXPECT_TRUE(folder_entries(out_dir()).empty());

    // Ignored while the captions are off, as the field is then disabled.
    model.srt_clicked(false);
    // The bad text is still in the field but is no longer read.
    EXPECT_EQ(run_export(false, PromptKind::info), ExportOutcome::succeeded);
}

// Frame 25 passes the text check, which allows frames up to 99. But the rate of 25 taken from the
// EDL only has frames 0 to 24, so the export fails after the folder is chosen and before any
// output exists.
TEST_F(EditSystemExport, AFrameTheRateCannotHoldFailsBeforeAnyFileIsWritten)
{
    model.srt_clicked(true);
    model.srt_start_edited("01:00:00:25");
    ASSERT_EQ(run_export(false, PromptKind::error), ExportOutcome::failed);
    EXPECT_EQ(closing_text(), "An error occurred:\nThe SRT captions' start 01:00:00:25 has frame "
                              "25, which a timeline of 25 frames a second does not have.");
    // Unlike the refused text, this is a failure of the export itself, so the status turns to
    // Error.
    EXPECT_EQ(model.state().status_var, "Error");
    EXPECT_TRUE(folder_entries(out_dir()).empty());
}

} // namespace
} // namespace platewise::session
