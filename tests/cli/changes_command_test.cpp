// platewise-cli changes end to end: a workbook with handles, two cuts written here, the table,
// the JSON document, the saved CSV file and the failures.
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

// At 25 fps: frame 24 on the record side of each says so.
const char* const old_edl = "TITLE: v1\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 "
                            "01:00:02:00\n"
                            "* FROM CLIP NAME:  A001C003\n"
                            "002  B002 V     C        20:00:00:00 20:00:01:24 01:00:02:00 "
                            "01:00:03:24\n"
                            "* FROM CLIP NAME:  B002C001\n"
                            "003  C003 V     C        05:00:00:00 05:00:01:00 01:00:03:24 "
                            "01:00:04:24\n";

// abc_010 extended by 4 frames at the head (inside 8+8) and one frame earlier, abc_020 by 12 at
// the tail (past its 8), abc_030 gone (paired in list order, no third event takes it).
const char* const new_edl = "TITLE: v2\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:09:21 10:00:12:00 00:59:59:24 "
                            "01:00:02:03\n"
                            "* FROM CLIP NAME:  A001C003\n"
                            "002  B002 V     C        20:00:00:00 20:00:02:11 01:00:02:03 "
                            "01:00:04:14\n"
                            "* FROM CLIP NAME:  B002C001\n";

// The constructor writes the three-row tracking list and both cuts into the temporary directory;
// dir is a member, so it already exists when the constructor body runs.
class ChangesCommand : public ::testing::Test
{
protected:
    ChangesCommand()
    {
        using fixtures::cell;
        // Handles "8+8" gives the head and the tail 8 frames each. "8" alone limits the tail to 8,
        // as the "tail short 4" note for abc_020 shows. "-" is echoed as given.
        fixtures::write_workbook(tracking(),
                                 {{"Sheet1",
                                   {{cell("Shot Name"), cell("Pull Date"), cell("Handles")},
                                    {cell("abc_010"), cell("12-01-2024"), cell("8+8")},
                                    {cell("abc_020"), cell("12-01-2024"), cell("8")},
                                    {cell("abc_030"), cell("12-01-2024"), cell("-")}}}});
        write_all(old_cut(), old_edl);
        write_all(new_cut(), new_edl);
    }

    // Paths are rebuilt from dir on each call rather than stored, so they always follow the
    // fixture's directory.
    std::filesystem::path tracking() const { return dir.path() / "tracking.xlsx"; }
    std::filesystem::path old_cut() const { return dir.path() / "v1.edl"; }
    std::filesystem::path new_cut() const { return dir.path() / "v2.edl"; }

    // Prefix detection is off and abc is fixed, and "all" dates keep every row, so only the cuts
    // decide each status; the test's own words are appended after these.
    std::vector<std::string> args(std::vector<std::string> extra) const
    {
        std::vector<std::string> all = {"changes",
                                        "--tracking",
                                        tracking().string(),
                                        "--old",
                                        old_cut().string(),
                                        "--new",
                                        new_cut().string(),
                                        "--no-detect-prefix",
                                        "--prefix",
                                        "abc",
                                        "--date",
                                        "all"};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    TempDir dir;
};

TEST_F(ChangesCommand, PrintsEachShotAsJson)
{
    // Pairing by order matches the first old event with the first new one, and so on; abc_030 has
    // no third new event.
    const CliRun run = run_captured(args({"--pair-by", "order", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(run.out);
    // The counts are joined by a middle dot; shots with no count (unchanged) are not listed.
    EXPECT_EQ(document["summary"],
              "3 shots \u00b7 1 omitted \u00b7 1 trimmed within handles \u00b7 1 needs a pull");
    ASSERT_EQ(document["shots"].size(), 3u);
    // Keys in the documented order.
    EXPECT_EQ(document["shots"][0].dump(),
              R"({"shot":"abc_010","status":"trimmed within handles","handles":"8+8",)"
              R"("head":4,"tail":0,"record_move":-1,)"
              R"("old":{"events":[1],"clip":"A001C003","record_in":"01:00:00:00",)"
              R"("record_out":"01:00:02:00","source_in":"10:00:10:00",)"
              R"("source_out":"10:00:12:00"},)"
              R"("new":{"events":[1],"clip":"A001C003","record_in":"00:59:59:24",)"
              R"("record_out":"01:00:02:03","source_in":"10:00:09:21",)"
              R"("source_out":"10:00:12:00"},"notes":[]})");
    // The status text is "needs pull", while the summary words it "needs a pull".
    EXPECT_EQ(document["shots"][1]["status"], "needs pull");
    // Tail 12: source out moves from 20:00:01:24 (49 frames past the second) to 20:00:02:11 (61
    // frames), 12 frames against an allowance of 8, hence "tail short 4"; record in moves from
    // 01:00:02:00 to 01:00:02:03, +3.
    EXPECT_EQ(document["shots"][1]["tail"], 12);
    EXPECT_EQ(document["shots"][1]["record_move"], 3);
    EXPECT_EQ(document["shots"][1]["notes"], Json::parse(R"(["tail short 4"])"));
    EXPECT_EQ(document["shots"][2]["shot"], "abc_030");
    EXPECT_EQ(document["shots"][2]["status"], "omitted");
    // An omitted shot has no new side, so new and the head and tail are null rather than zero.
    EXPECT_TRUE(document["shots"][2]["new"].is_null());
    EXPECT_TRUE(document["shots"][2]["head"].is_null());
    // Old event 003 has no clip-name line, so the clip shown is the value in its reel column.
    EXPECT_EQ(document["shots"][2]["old"]["clip"], "C003");
    EXPECT_TRUE(document["messages"].is_array());
}

// Two cuts of one timeline whose frame fields let their rates be read apart (a frame 24 in the
// earlier one only): under Auto both are compared at the current cut's rate, and the summary
// says so; counted at two rates every source range would look moved by hours of frames.
TEST_F(ChangesCommand, ComparesBothCutsAtTheCurrentCutsRate)
{
    // Only the old cut has a frame 24, so on its own it reads as 25 fps; the new cut's highest
    // frame is 23, and the summary shows it is taken as 23.976.
    write_all(old_cut(),
              "TITLE: v1\nFCM: NON-DROP FRAME\n"
              "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 01:00:02:00\n"
              "002  B002 V     C        20:00:00:00 20:00:01:24 01:00:02:00 01:00:03:24\n");
    write_all(new_cut(),
              "TITLE: v2\nFCM: NON-DROP FRAME\n"
              "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 01:00:02:00\n"
              "002  B002 V     C        20:00:00:00 20:00:01:23 01:00:02:00 01:00:03:23\n");
    const CliRun run = run_captured(args({"--pair-by", "order", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(run.out);
    EXPECT_EQ(document["summary"], "2 shots \u00b7 1 trimmed within handles \u00b7 the earlier cut "
                                   "reads as 25 fps on its own; both compared at 23.976 fps");
    // Both cuts are counted at the new cut's rate: 20:00:01:24 is 48 frames past the second, and
    // 20:00:01:23 is 47, so the tail is -1.
    EXPECT_EQ(document["shots"][1]["tail"], -1);
    // The first events are identical, so the shot is unchanged with a head of 0.
    EXPECT_EQ(document["shots"][0]["status"], "unchanged");
    EXPECT_EQ(document["shots"][0]["head"], 0);
}

TEST_F(ChangesCommand, PrintsAnAlignedTableAndSavesTheCsvFile)
{
    const auto csv = dir.path() / "changes.csv";
    // Without --json, the table goes to standard output while --csv writes the file.
    const CliRun run = run_captured(args({"--csv", csv.string()}));
    ASSERT_EQ(run.status, 0) << run.err;
    // Each column is padded to its widest cell. Head, tail and record move carry a sign when
    // non-zero, and the omitted shot leaves its head, tail, new source and record move empty.
    EXPECT_EQ(
        run.out,
        "3 shots \u00b7 1 omitted \u00b7 1 trimmed within handles \u00b7 1 needs a pull\n"
        "\n"
        "Shot     Status                  Head  Tail  Handles  Old source                    "
        "    New source                        Record move  Notes\n"
        "abc_010  trimmed within handles  +4    0     8+8      A001C003 10:00:10:00-10:00:12:"
        "00  A001C003 10:00:09:21-10:00:12:00  -1\n"
        "abc_020  needs pull              0     +12   8        B002C001 20:00:00:00-20:00:01:"
        "24  B002C001 20:00:00:00-20:00:02:11  +3           tail short 4\n"
        "abc_030  omitted                             -        C003 05:00:00:00-05:00:01:00\n");
    const std::string bytes = read_all(csv);
    // The saved file must begin with these three bytes before the header line.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // In the CSV the numbers have no plus sign, the columns are separated by commas, and each line
    // ends in CRLF.
    EXPECT_NE(bytes.find("abc_020,needs pull,0,12,8,B002C001 20:00:00:00-20:00:01:24,B002C001 "
                         "20:00:00:00-20:00:02:11,3,tail short 4\r\n"),
              std::string::npos);
}

TEST_F(ChangesCommand, FailsWithTheMessageWhenACutOrTheListCannotBeRead)
{
    const auto missing = (dir.path() / "missing.edl").string();
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        std::string message_start;
    };
    // Both missing-cut cases expect the EDL reader's open failure; the missing list case only
    // checks the common prefix of the message.
    const Case cases[] = {
        {"old cut",
         {"changes", "--tracking", tracking().string(), "--old", missing, "--new",
          new_cut().string()},
         "An error occurred: Error parsing EDL file: Cannot open"},
        {"new cut",
         {"changes", "--tracking", tracking().string(), "--old", old_cut().string(), "--new",
          missing},
         "An error occurred: Error parsing EDL file: Cannot open"},
        {"list",
         {"changes", "--tracking", (dir.path() / "missing.xlsx").string(), "--old",
          old_cut().string(), "--new", new_cut().string()},
         "An error occurred: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = run_captured(c.args);
        EXPECT_EQ(run.status, 1);
        // Starts-with test on the last line of standard error, which carries the failure message.
        EXPECT_EQ(run.last_err_line().rfind(c.message_start, 0), 0u) << run.err;
        // A failed run prints nothing on standard output, not even a partial table.
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(ChangesCommand, RefusesWrongArguments)
{
    // Cases: no --old, rate 26, an extra operand, and an unknown --pair-by value; each must exit
    // with status 2.
    const std::vector<std::vector<std::string>> wrong = {
        {"changes", "--tracking", tracking().string(), "--new", new_cut().string()},
        {"changes", "--tracking", tracking().string(), "--old", old_cut().string(), "--new",
         new_cut().string(), "--rate", "26"},
        {"changes", "--tracking", tracking().string(), "--old", old_cut().string(), "--new",
         new_cut().string(), "extra"},
        {"changes", "--tracking", tracking().string(), "--old", old_cut().string(), "--new",
         new_cut().string(), "--pair-by", "sideways"},
    };
    for (const auto& words : wrong) {
        SCOPED_TRACE(words.back());
        EXPECT_EQ(run_captured(words).status, 2);
    }
}

} // namespace
} // namespace platewise::cli
