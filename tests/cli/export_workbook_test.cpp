// platewise-cli export end to end: a real workbook (written here with libxlsxwriter) and a
// SubCap source, as a pipeline script would run it.
#include "cli/cli.h"
#include "fixtures/workbook_writer.h"
#include "tests/cli/cli_run.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace platewise::cli {
namespace {

using platewise::testing::read_all;
using platewise::testing::TempDir;
using platewise::testing::write_all;
using Json = nlohmann::ordered_json;

// Builds SubCap text of `count` cues with no text lines, cue i running from 01:00:0i:00 to
// 01:00:0i:10; for example, cues(2) gives 01:00:00:00 01:00:00:10 and 01:00:01:00 01:00:01:10. The
// single digit keeps the timecodes valid only while count is under 10.
std::string cues(int count)
{
    std::string text = "@ source\n\n<begin subtitles>\n";
    for (int i = 0; i < count; ++i) {
        text += "01:00:0" + std::to_string(i) + ":00 01:00:0" + std::to_string(i) + ":10\n\n\n";
    }
    return text + "<end subtitles>\n";
}

// Each test gets a fresh TempDir holding tracking.xlsx and an empty out folder, so output files
// from one test never trigger another test's overwrite question.
class ExportWorkbook : public ::testing::Test
{
protected:
    ExportWorkbook()
    {
        using fixtures::cell;
        // Three of the four shots carry the abc prefix and one carries xyz. With --prefix abc and
        // --date all, the list yields abc_010_0010, _0020 and _0030 in row order, whatever their
        // pull dates.
        fixtures::write_workbook(tracking(), {{"Sheet1",
                                               {{cell("Shot Name"), cell("Pull Date")},
                                                {cell("abc_010_0010"), cell("12-01-2024")},
                                                {cell("abc_010_0020"), cell("05-01-2024")},
                                                {cell("xyz_010_0010"), cell("12-01-2024")},
                                                {cell("abc_010_0030"), cell("12-01-2024")}}}});
        // The folder must already exist, since an --out path that is not a folder is a usage
        // error.
        std::filesystem::create_directory(out_dir());
    }

    std::filesystem::path tracking() const { return dir.path() / "tracking.xlsx"; }
    std::filesystem::path out_dir() const { return dir.path() / "out"; }

    // Rewrites the source with cue_count cues and then runs export with prefix abc, no prefix
    // detection and every date, followed by `extra`. Calls in one test reuse the same source name,
    // so later runs hit the files left by earlier ones.
    CliRun export_with(const std::string& source_name,
                       int cue_count,
                       std::vector<std::string> extra = {})
    {
        const auto source = dir.path() / source_name;
        write_all(source, cues(cue_count));
        std::vector<std::string> args = {"export",
                                         "--tracking",
                                         tracking().string(),
                                         "--source",
                                         source.string(),
                                         "--out",
                                         out_dir().string(),
                                         "--no-detect-prefix",
                                         "--prefix",
                                         "abc",
                                         "--date",
                                         "all"};
        // Extra arguments come after the defaults, and NoMatchingEntriesExitsOne depends on a
        // repeated --prefix given here replacing abc.
        args.insert(args.end(), extra.begin(), extra.end());
        return run_captured(args);
    }

    // Members are built before the constructor body runs, so tracking() and out_dir() already have
    // a folder there.
    TempDir dir;
};

TEST_F(ExportWorkbook, WritesTheSubcapFileAndRefusesToOverwriteWithoutForce)
{
    const CliRun first = export_with("cut.txt", 3);
    ASSERT_EQ(first.status, 0) << first.err;
    // Plain output is the success text: each written kind goes on its own line after a blank line.
    EXPECT_EQ(first.out, "Export completed!\n\n- SubCap\n");
    // The source cues had no text; export fills each one with the next matched shot name and
    // writes its own header line.
    EXPECT_EQ(read_all(out_dir() / "cut_SubCap.txt"),
              "@ This file is written with Platewise\n\n<begin subtitles>\n"
              "01:00:00:00 01:00:00:10\nabc_010_0010\n\n"
              "01:00:01:00 01:00:01:10\nabc_010_0020\n\n"
              "01:00:02:00 01:00:02:10\nabc_010_0030\n\n"
              "<end subtitles>\n");

    // Same output name again without --force: the overwrite question is answered no, so exit 1
    // with nothing on stdout, and the question's line breaks appear as spaces on the last stderr
    // line.
    const CliRun again = export_with("cut.txt", 3);
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.out.empty());
    EXPECT_EQ(last_line(again.err), "The following files already exist and will be overwritten:  "
                                    "\xE2\x80\xA2 cut_SubCap.txt  Do you want to continue?");

    // Two cues against three shots: with --force the run goes on, and the count question is
    // recorded in the JSON messages instead.
    const CliRun forced = export_with("cut.txt", 2, {"--force", "--json"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.err.find("already exist"), std::string::npos);
    const Json document = Json::parse(forced.out);
    EXPECT_EQ(document["status"], "Ready");
    // vfx_shotnames still lists all three matched shots, although only two clips took a name.
    EXPECT_EQ(document["written"], Json::array({"cut_SubCap.txt"}));
    EXPECT_EQ(document["vfx_shotnames"],
              Json::array({"abc_010_0010", "abc_010_0020", "abc_010_0030"}));
    // The count question and the overwrite question are both recorded, answered OK.
    ASSERT_EQ(document["messages"].size(), 3u);
    EXPECT_EQ(document["messages"][0]["kind"], "question");
    EXPECT_EQ(document["messages"][0]["text"],
              "More VFX entries (3) than source clips (2).\n\nExtra VFX entries will be "
              "ignored.\n\nDo you want to continue?");
    EXPECT_EQ(document["messages"][2]["title"], "Success");
}

TEST_F(ExportWorkbook, WritesTheAvidListAndCaptionsAndListsThemInWritten)
{
    // Each extra flag adds a file, and written lists them in the order SubCap, Avid list,
    // captions.
    const CliRun result = export_with("cut.txt", 3, {"--avid-markers", "blue", "--srt", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Json document = Json::parse(result.out);
    EXPECT_EQ(document["written"],
              Json::array({"cut_SubCap.txt", "cut_AvidMarkers.txt", "cut.srt"}));
    EXPECT_EQ(document["messages"].back()["text"],
              "Export completed!\n\n- SubCap\n- Avid marker list (color: blue)\n- SRT captions "
              "(start 01:00:00:00)");
    // A SubCap source counts at 25: the middle of ten frames is the fifth.
    EXPECT_EQ(read_all(out_dir() / "cut_AvidMarkers.txt"),
              "VFX\t01:00:00:05\tV1\tblue\tabc_010_0010\t1\n"
              "VFX\t01:00:01:05\tV1\tblue\tabc_010_0020\t1\n"
              "VFX\t01:00:02:05\tV1\tblue\tabc_010_0030\t1\n");
    // Captions count from 01:00:00:00 by default, so 01:00:01:00 becomes 00:00:01,000; ten frames
    // at 25 are 400 ms, which gives the ,400 ends.
    EXPECT_EQ(read_all(out_dir() / "cut.srt"),
              "1\n00:00:00,000 --> 00:00:00,400\nabc_010_0010\n\n"
              "2\n00:00:01,000 --> 00:00:01,400\nabc_010_0020\n\n"
              "3\n00:00:02,000 --> 00:00:02,400\nabc_010_0030\n\n");

    // Grouped without handle lengths: every marker is ungrouped, blue. A start after the first
    // event: its caption is left out and the success message says so.
    const CliRun again =
        export_with("cut.txt", 3,
                    {"--avid-markers", "group", "--srt", "--srt-start", "01:00:01:00", "--force"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "Export completed!\n\n- SubCap\n- Avid marker list (color-grouped)\n- "
                         "SRT captions (start 01:00:01:00)\n\nSRT captions: 1 event starts "
                         "before the timeline start 01:00:01:00 and got no caption (event 1).\n");
    // With the start at 01:00:01:00 the first event gets no caption. The others shift, so
    // 01:00:01:00 becomes 00:00:00,000, and numbering restarts at 1.
    EXPECT_EQ(read_all(out_dir() / "cut.srt"),
              "1\n00:00:00,000 --> 00:00:00,400\nabc_010_0020\n\n"
              "2\n00:00:01,000 --> 00:00:01,400\nabc_010_0030\n\n");

    // Without --force the overwrite question names the new files too.
    const CliRun refused = export_with("cut.txt", 3, {"--avid-markers", "red", "--srt"});
    // "red" is an accepted colour, so the refusal here comes from the three existing files, which
    // are named in the order they are written.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(last_line(refused.err),
              "The following files already exist and will be overwritten:  \xE2\x80\xA2 "
              "cut_SubCap.txt \xE2\x80\xA2 cut_AvidMarkers.txt \xE2\x80\xA2 cut.srt  Do you "
              "want to continue?");
}

TEST_F(ExportWorkbook, CountAndWarningsQuestionsArePrintedAndAnsweredOk)
{
    // Five cues against three shots: the count question and then the warnings question for events
    // 4 and 5 both appear on stderr and are answered OK, so the export exits 0.
    const CliRun result = export_with("five.txt", 5);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("Fewer VFX entries (3) than source clips (5).  Extra source clips "
                              "will have empty names.  Do you want to continue?\n"),
              std::string::npos)
        << result.err;
    // The warnings question the same way, after it, and the counts again in the success text.
    EXPECT_NE(result.err.find("Fewer VFX entries (3) than source clips (5).  Extra source clips "
                              "will have empty names.  Do you want to continue?\n"
                              "Some events have warnings:  \u2022 2 events have no shot (events "
                              "4, 5): their captions are written empty and no marker is written "
                              "for them (more events than shot names)  The Pairing tab shows "
                              "these rows tinted, with their notes.  Export anyway?\n"),
              std::string::npos)
        << result.err;
    // The success text ends with a short summary of the warnings that were accepted.
    EXPECT_EQ(result.out, "Export completed!\n\n- SubCap\n\nWith warnings: 2 events have no "
                          "shot.\n");
    EXPECT_TRUE(std::filesystem::exists(out_dir() / "five_SubCap.txt"));
}

TEST_F(ExportWorkbook, NoMatchingEntriesExitsOne)
{
    // No shot has the zzz prefix, so the run stops with exit 1 before any output file is written.
    const CliRun result = export_with("cut.txt", 3, {"--prefix", "zzz"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(last_line(result.err), "No matching VFX entries found");
    EXPECT_FALSE(std::filesystem::exists(out_dir() / "cut_SubCap.txt"));
}

TEST_F(ExportWorkbook, MarkersWriteTheEdlInTheGivenColour)
{
    // One handle length (none at all here) leaves grouping disabled, so --no-group and --log
    // change nothing and the colour text is used unchanged.
    const CliRun result = export_with("cut.txt", 3, {"--markers", "Orange ish", "--log"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "Export completed!\n\n- SubCap\n- Resolve Markers EDL (color: Orange ish)\n");
    // The fixed middle of each EDL event line. Every marker repeats one timecode four times, at
    // frame 05, the middle of its ten-frame cue, and carries duration 1.
    const std::string event = "  001      V     C        ";
    // The colour text goes unchanged, space included, into both the file name and each |C: field.
    EXPECT_EQ(read_all(out_dir() / "cut_ResolveMarkersOrange ish.edl"),
              "TITLE: cut\nFCM: NON-DROP FRAME\n\n"
              "001" +
                  event +
                  "01:00:00:05 01:00:00:05 01:00:00:05 01:00:00:05\n"
                  "|C:ResolveColorOrange ish |M:abc_010_0010 |D:1\n\n"
                  "002" +
                  event +
                  "01:00:01:05 01:00:01:05 01:00:01:05 01:00:01:05\n"
                  "|C:ResolveColorOrange ish |M:abc_010_0020 |D:1\n\n"
                  "003" +
                  event +
                  "01:00:02:05 01:00:02:05 01:00:02:05 01:00:02:05\n"
                  "|C:ResolveColorOrange ish |M:abc_010_0030 |D:1\n\n");

    const CliRun again =
        export_with("cut.txt", 3, {"--markers", "Orange ish", "--no-group", "--force", "--json"});
    ASSERT_EQ(again.status, 0) << again.err;
    const Json document = Json::parse(again.out);
    EXPECT_EQ(document["written"],
              Json::array({"cut_SubCap.txt", "cut_ResolveMarkersOrange ish.edl"}));
    // --no-group keeps group_handles 0, and generate_log is 0 because this run has no --log.
    EXPECT_EQ(document["flags"].dump(), R"({"generate_markers":1,"marker_color":"Orange ish",)"
                                        R"("group_handles":0,"generate_log":0,)"
                                        R"("add_handle_suffix":0})");
}

TEST_F(ExportWorkbook, AMarkerColourWithASlashFailsBeforeWriting)
{
    // The slash would turn the EDL file name into a path, so the command fails with exit 1.
    const CliRun result = export_with("cut.txt", 3, {"--markers", "../Blue"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(last_line(result.err).find("An error occurred: "), std::string::npos);
    // The folder stays empty, SubCap file included, so the colour is checked before anything is
    // written.
    EXPECT_TRUE(std::filesystem::is_empty(out_dir()));
}

} // namespace
} // namespace platewise::cli
