// platewise-cli pulls end to end: a workbook with handles, two cuts written here, the pulls as
// JSON, the files written, the overwrite refusal, and the re-pull of what outgrew its handles.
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

// Two clips from reels A001 and B002 cut back to back, 50 and 49 frames at 25 fps, with no SOURCE
// FILE lines.
const char* const old_edl = "TITLE: v1\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 "
                            "01:00:02:00\n"
                            "* FROM CLIP NAME:  A001C003\n"
                            "002  B002 V     C        20:00:00:00 20:00:01:24 01:00:02:00 "
                            "01:00:03:24\n"
                            "* FROM CLIP NAME:  B002C001\n";

// abc_010 extended by 22 frames at the head (14 past its 8+8), abc_020 only moved, abc_030 new.
const char* const new_edl = "TITLE: v2\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:09:03 10:00:12:00 01:00:00:00 "
                            "01:00:02:22\n"
                            "* FROM CLIP NAME:  A001C003\n"
                            "* SOURCE FILE: A001C003.mov\n"
                            "002  B002 V     C        20:00:00:00 20:00:01:24 01:00:02:22 "
                            "01:00:04:21\n"
                            "* FROM CLIP NAME:  B002C001\n"
                            "003  C003 V     C        05:00:00:00 05:00:01:00 01:00:04:21 "
                            "01:00:05:21\n";

// Fixture for the pulls tests: a three-shot workbook with three handle forms, both cuts and an
// empty out directory. Pulls write into that directory, so a second run in one test finds the
// first run's files.
class PullsCommand : public ::testing::Test
{
protected:
    PullsCommand()
    {
        using fixtures::cell;
        // 8+8 gives head and tail of 8, and a lone 8 also gives 8 on both sides, as abc_020's
        // source range shows. - gives none, with the note no handles.
        fixtures::write_workbook(tracking(),
                                 {{"Sheet1",
                                   {{cell("Shot Name"), cell("Pull Date"), cell("Handles")},
                                    {cell("abc_010"), cell("12-01-2024"), cell("8+8")},
                                    {cell("abc_020"), cell("12-01-2024"), cell("8")},
                                    {cell("abc_030"), cell("12-01-2024"), cell("-")}}}});
        write_all(old_cut(), old_edl);
        write_all(new_cut(), new_edl);
        std::filesystem::create_directory(out());
    }

    std::filesystem::path tracking() const { return dir.path() / "tracking.xlsx"; }
    std::filesystem::path old_cut() const { return dir.path() / "v1.edl"; }
    std::filesystem::path new_cut() const { return dir.path() / "v2.edl"; }
    std::filesystem::path out() const { return dir.path() / "out"; }

    // Every call pulls from the new cut into out at 25 fps, with the abc prefix and all dates, and
    // tests append only their own flags.
    std::vector<std::string> args(std::vector<std::string> extra) const
    {
        std::vector<std::string> all = {"pulls",
                                        "--tracking",
                                        tracking().string(),
                                        "--source",
                                        new_cut().string(),
                                        "--out",
                                        out().string(),
                                        "--no-detect-prefix",
                                        "--prefix",
                                        "abc",
                                        "--date",
                                        "all",
                                        "--rate",
                                        "25"};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    TempDir dir;
};

TEST_F(PullsCommand, PullsEveryShotWithItsHandlesAndWritesTheFiles)
{
    const CliRun run = run_captured(args({"--json"}));
    ASSERT_EQ(run.status, exit_success) << run.err;
    const Json document = Json::parse(run.out);
    const Json& pulls = document.at("pulls");
    ASSERT_EQ(pulls.size(), 3u);
    // abc_010's new source 10:00:09:03 to 10:00:12:00 is 72 frames, and 8 handle frames on each
    // side give 10:00:08:20 to 10:00:12:08. Numbering starts at 1001, so cut_in is 1009 after the
    // head, cut_out 1009 + 72 − 1 = 1080, and last_frame 1080 + 8 = 1088.
    EXPECT_EQ(pulls[0],
              Json::parse(R"({"shot": "abc_010", "plate": "abc_010_PL01_v001", "version": 1,
                  "reel": "A001", "clip": "A001C003", "source_in": "10:00:08:20",
                  "source_out": "10:00:12:08", "head": 8, "tail": 8, "first_frame": 1001,
                  "cut_in": 1009, "cut_out": 1080, "last_frame": 1088, "reason": null,
                  "notes": []})"));
    // abc_020 with its lone 8: 20:00:00:00 less 8 frames is 19:59:59:17, and 20:00:01:24 plus 8 is
    // 20:00:02:07.
    EXPECT_EQ(pulls[1].at("source_in"), "19:59:59:17");
    EXPECT_EQ(pulls[1].at("source_out"), "20:00:02:07");
    EXPECT_EQ(pulls[2].at("head"), 0);
    EXPECT_EQ(pulls[2].at("notes"), Json::array({"no handles"}));
    // The written files take their names from the source's stem, v2.
    EXPECT_EQ(document.at("written"),
              Json::array({"v2_pulls.ale", "v2_pulls.edl", "v2_pulls.csv"}));
    const std::string ale = read_all(out() / "v2_pulls.ale");
    // The ALE row gives the clip as A001C003.mov, the name from the new cut's SOURCE FILE line.
    EXPECT_NE(ale.find("abc_010_PL01_v001\tV\t10:00:08:20\t10:00:12:08\tA001\tA001C003.mov\t1001"),
              std::string::npos);
    // abc_010's locator in the pulls EDL sits 8 frames in, the length of its head handle.
    EXPECT_NE(read_all(out() / "v2_pulls.edl").find("* LOC: 01:00:00:08 YELLOW  abc_010"),
              std::string::npos);

    // Again without --force: the overwrite question is answered Cancel, nothing is written.
    const CliRun again = run_captured(args({"--start-frame", "1"}));
    // The run fails, and the last stderr line starts with the overwrite notice; rfind at position
    // 0 tests that prefix. The unchanged ALE shows nothing was rewritten.
    EXPECT_EQ(again.status, exit_failure);
    EXPECT_EQ(again.last_err_line().rfind("The following files already exist", 0), 0u);
    EXPECT_EQ(read_all(out() / "v2_pulls.ale"), ale);
    // --force overwrites. Start frame 1 lowers all numbering by 1000, so the CSV row reads 1, 9,
    // 80 and 88.
    const CliRun forced = run_captured(args({"--start-frame", "1", "--force"}));
    ASSERT_EQ(forced.status, exit_success) << forced.err;
    EXPECT_NE(forced.out.find("abc_010_PL01_v001"), std::string::npos);
    EXPECT_NE(read_all(out() / "v2_pulls.csv").find(",1,9,80,88,"), std::string::npos);
}

// A cut without locators and Resolve's marker EDL beside it: the markers name each event's shot
// (here against list order), and the pulls follow them.
TEST_F(PullsCommand, TakesTheShotCodesOfAMarkerFile)
{
    // Builds one point marker in the marker EDL form, with in and out both at the given timecode
    // and the shot code as its name.
    const auto marker = [](const char* number, const char* at, const char* name) {
        return std::string(number) + "  001      V     C        " + at + " " + at + " " + at + " " +
               at + "  \r\n |C:ResolveColorBlue |M:" + name + " |D:1\r\n\r\n";
    };
    // In the new cut event 1 spans frames 0–72, event 2 72–121 and event 3 121–146. Markers at
    // frames 10, 75 and 125 put abc_030, abc_020 and abc_010 on events 1, 2 and 3, against list
    // order.
    write_all(dir.path() / "v2_markers.edl", "TITLE: v2\r\nFCM: NON-DROP FRAME\r\n\r\n" +
                                                 marker("001", "01:00:00:10", "abc_030") +
                                                 marker("002", "01:00:03:00", "abc_020") +
                                                 marker("003", "01:00:05:00", "abc_010"));
    const CliRun run =
        run_captured(args({"--marker-file", (dir.path() / "v2_markers.edl").string(), "--json"}));
    ASSERT_EQ(run.status, exit_success) << run.err;
    const Json document = Json::parse(run.out);
    const Json& pulls = document.at("pulls");
    ASSERT_EQ(pulls.size(), 3u);
    EXPECT_EQ(pulls[0].at("shot"), "abc_030");
    EXPECT_EQ(pulls[0].at("clip"), "A001C003");
    EXPECT_EQ(pulls[2].at("shot"), "abc_010");
    EXPECT_EQ(pulls[2].at("reel"), "C003");

    // A shift without --marker-file is a usage error for pulls as well.
    const CliRun wrong = run_captured(args({"--marker-shift", "+01:00:00:00"}));
    EXPECT_EQ(wrong.status, exit_usage);
}

TEST_F(PullsCommand, RepullsOnlyWhatOutgrewItsHandlesOverTheWholeNewRange)
{
    // abc_010's head starts 22 frames earlier than in v1, while abc_020 kept its source range and
    // moved only in record time, so it is not pulled again.
    const CliRun run = run_captured(args({"--repull-from", old_cut().string(), "--json"}));
    ASSERT_EQ(run.status, exit_success) << run.err;
    const Json document = Json::parse(run.out);
    const Json& pulls = document.at("pulls");
    ASSERT_EQ(pulls.size(), 2u); // abc_020 only moved
    // The head grew by 22 frames: the whole new range with its handles, not the 22 alone.
    EXPECT_EQ(pulls[0].at("plate"), "abc_010_PL01_v002");
    EXPECT_EQ(pulls[0].at("version"), 2);
    // 22 extra head frames less the 8 handle frames already pulled leave 14 short, and the new
    // plate version is 2.
    EXPECT_EQ(pulls[0].at("reason"), "head short 14");
    EXPECT_EQ(pulls[0].at("source_in"), "10:00:08:20");
    EXPECT_EQ(pulls[0].at("source_out"), "10:00:12:08");
    EXPECT_EQ(pulls[0].at("cut_out"), 1080);
    // abc_030 is absent from the old cut, so it is pulled as new at version 1.
    EXPECT_EQ(pulls[1].at("plate"), "abc_030_PL01_v001");
    EXPECT_EQ(pulls[1].at("reason"), "new");
}

TEST_F(PullsCommand, RefusesWrongArgumentsAndReportsUnreadableSources)
{
    // Each entry must end in exit_usage: a negative or non-numeric start frame, --srt, and a call
    // with only the workbook and the source.
    const std::vector<std::string> wrong[] = {
        args({"--start-frame", "-5"}),
        args({"--start-frame", "ten"}),
        args({"--srt"}),
        {"pulls", "--tracking", tracking().string(), "--source", new_cut().string()},
    };
    for (const auto& words : wrong) {
        EXPECT_EQ(run_captured(words).status, exit_usage);
    }
    // A source with no edit in it fails with exit_failure rather than a usage error, and the last
    // stderr line starts with the An error occurred: prefix.
    write_all(new_cut(), "not an edit\n");
    const CliRun run = run_captured(args({}));
    EXPECT_EQ(run.status, exit_failure);
    EXPECT_EQ(run.last_err_line().rfind("An error occurred: ", 0), 0u);
}

} // namespace
} // namespace platewise::cli
