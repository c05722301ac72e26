/*
 * Runs the platewise-cli `events` and `export` commands through run_captured and checks their exit
 * status, stdout and stderr. The `events` tests write SubCap text into a TempDir and read it back
 * twice: once as a JSON document and once as labelled text. Argument mistakes must exit 2. Read
 * failures exit 1, with "An error occurred: " starting the last stderr line. The `export` tests
 * fix which flag combinations are usage errors, and check that a failure while reading the
 * tracking list or checking the inputs still prints a JSON document with status, messages and
 * flags. Each test makes its own TempDir, so no two tests share a file.
 */
#include "cli/cli.h"
#include "tests/cli/cli_run.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace platewise::cli {
namespace {

using platewise::testing::TempDir;
using platewise::testing::write_all;
using Json = nlohmann::ordered_json;

TEST(EventsCommandSubcap, ReadsSubcapSources)
{
    TempDir dir;
    const auto subcap = dir.path() / "cut.txt";
    // The second cue has no text line, yet the JSON below still lists it as a clip, so a cue
    // counts from its timecode line alone.
    write_all(subcap, "@ header\n\n<begin subtitles>\n01:00:00:00 01:00:01:00\nabc\n\n"
                      "01:00:01:00 01:00:02:12\n\n<end subtitles>\n");
    const CliRun json = run_captured({"events", subcap.string(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json document = Json::parse(json.out);
    // ordered_json keeps members in the order the command wrote them, and dump() with no indent
    // gives the compact form, so this one string comparison also checks member order and the null
    // frame rates.
    EXPECT_EQ(document.dump(),
              R"({"reader":"subcap","drop_frame":false,"frame_rate":null,)"
              R"("encoding":"ASCII","clips":[)"
              R"({"in_tc":"01:00:00:00","out_tc":"01:00:01:00","frame_rate":null},)"
              R"({"in_tc":"01:00:01:00","out_tc":"01:00:02:12","frame_rate":null}]})");

    // Without --json the same file is printed as labelled text; the run of spaces after "Reader:"
    // and the two spaces between timecodes are part of what is matched.
    const CliRun people = run_captured({"events", subcap.string()});
    EXPECT_EQ(people.status, 0);
    EXPECT_NE(people.out.find("Reader:      subcap"), std::string::npos) << people.out;
    EXPECT_NE(people.out.find("01:00:01:00  01:00:02:12"), std::string::npos) << people.out;

    // An unknown extension falls through to the SubCap reader; an empty file has no encoding.
    const auto empty = dir.path() / "notes";
    write_all(empty, "");
    const CliRun fallback = run_captured({"events", empty.string(), "--json"});
    ASSERT_EQ(fallback.status, 0) << fallback.err;
    // A JSON null compares equal to nullptr, so this passes only when the key holds null, not an
    // empty string.
    EXPECT_EQ(Json::parse(fallback.out)["encoding"], nullptr);
    EXPECT_EQ(Json::parse(fallback.out)["reader"], "subcap");
}

TEST(EventsCommandSubcap, FailuresAndWrongArguments)
{
    TempDir dir;
    const auto bad = dir.path() / "bad.txt";
    // A timecode line with a third token makes the read fail: exit 1, nothing on stdout even
    // though --json was asked for, and the error alone on the last stderr line.
    write_all(bad, "01:00:00:00 01:00:01:00 third\n");
    const CliRun failed = run_captured({"events", bad.string(), "--json"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty());
    // rfind at position 0 can only match at the very start, so this checks that the line begins
    // with the prefix.
    EXPECT_EQ(failed.last_err_line().rfind("An error occurred: ", 0), 0u) << failed.err;

    // A missing path, two paths and an unknown option are all usage errors; a.txt is never
    // created, so status 2 rather than 1 shows the arguments are rejected before any read.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"events"},
                                                 {"events", "a.txt", "b.txt"},
                                                 {"events", "a.txt", "--csv"}}) {
        EXPECT_EQ(run_captured(args).status, 2);
    }
}

TEST(ExportCommand, WrongArgumentsExitTwo)
{
    TempDir dir;
    const std::string out = dir.path().string();
    // Neither t.xlsx nor s.edl exists, so each case must fail on its arguments alone: a missing or
    // non-folder --out, a malformed date, clashing handle-suffix flags, options without a value,
    // an unknown option, marker colours not accepted, malformed or out-of-range SRT starts,
    // --srt-start without --srt, and --srt given to pair.
    const std::vector<std::vector<std::string>> cases = {
        {"export", "--tracking", "t.xlsx", "--source", "s.edl"}, // no --out
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out",
         (dir.path() / "missing").string()}, // not a folder
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--date",
         "5-1-2024"}, // not two digits
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--handle-suffix",
         "--no-handle-suffix"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--prefix"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--bogus"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--markers"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--avid-markers",
         "Red"}, // Media Composer's names are lower case
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--avid-markers",
         "pink"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--srt",
         "--srt-start", "1:00:00:00"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--srt",
         "--srt-start", "01:00:60:00"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--srt-start",
         "01:00:00:00"},                                                // without --srt
        {"pair", "--tracking", "t.xlsx", "--source", "s.edl", "--srt"}, // export only
    };
    for (const auto& args : cases) {
        // The last argument differs in every case, so it names the failing case in the report.
        SCOPED_TRACE(args.back());
        const CliRun result = run_captured(args);
        EXPECT_EQ(result.status, 2);
        // Usage text goes to stderr, never stdout, for every one of these rejections.
        EXPECT_NE(result.err.find("usage: platewise-cli"), std::string::npos);
    }
}

TEST(ExportCommand, UnreadableWorkbookReportsTheWindowsError)
{
    TempDir dir;
    const auto workbook = dir.path() / "tracking.xlsx";
    write_all(workbook, "this is not a workbook");
    const auto source = dir.path() / "cut.txt";
    write_all(source, "01:00:00:00 01:00:01:00\n");
    const CliRun result =
        run_captured({"export", "--tracking", workbook.string(), "--source", source.string(),
                      "--out", dir.path().string(), "--prefix", "abc", "--json"});
    // The workbook file exists but holds plain text, so reading it fails with exit 1, even though
    // the source is valid.
    EXPECT_EQ(result.status, 1);
    // As choosing the list said it, before any question about the prefix.
    EXPECT_EQ(result.last_err_line(), "Platewise cannot read the tracking list \"tracking.xlsx\": "
                                      "the file is damaged or is not an Excel workbook.")
        << result.err;
    // Even on failure --json prints a full document: status Error, the tracking list error as the
    // last message, and empty written and vfx_shotnames arrays.
    const Json document = Json::parse(result.out);
    EXPECT_EQ(document["status"], "Error");
    EXPECT_EQ(document["messages"].back()["kind"], "error");
    EXPECT_EQ(document["messages"].back()["title"], "Tracking List");
    EXPECT_EQ(document["written"], Json::array());
    EXPECT_EQ(document["vfx_shotnames"], Json::array());
    // Every flag is at its default here, printed as 0 for the switches, with Blue as the marker
    // colour.
    EXPECT_EQ(document["flags"].dump(), R"({"generate_markers":0,"marker_color":"Blue",)"
                                        R"("group_handles":0,"generate_log":0,)"
                                        R"("add_handle_suffix":0})");
    // The out folder is the source's own folder, and no SubCap output appears in it.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cut_SubCap.txt"));
}

TEST(ExportCommand, FailedInputCheckKeepsTheStatus)
{
    TempDir dir;
    // The tracking CSV is written but s.txt never is, and --no-detect-prefix with no --prefix
    // leaves no prefix to use.
    write_all(dir.path() / "t.csv", "Shot\nabc_010_0010\n");
    const CliRun result = run_captured({"export", "--tracking", (dir.path() / "t.csv").string(),
                                        "--source", (dir.path() / "s.txt").string(), "--out",
                                        dir.path().string(), "--no-detect-prefix", "--json"});
    // Exit 1 with the prefix prompt as the last stderr line, yet the document's status stays Ready
    // rather than Error.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.last_err_line(), "Please enter a VFX prefix");
    const Json document = Json::parse(result.out);
    EXPECT_EQ(document["status"], "Ready");
    // The input check's alone: the list reads, the missing source says so in the pairing.
    ASSERT_EQ(document["messages"].size(), 1u);
    EXPECT_EQ(document["messages"][0]["title"], "Error");
}

} // namespace
} // namespace platewise::cli
