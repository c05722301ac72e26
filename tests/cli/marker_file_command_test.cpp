// platewise-cli with a marker file beside the source: pair's marker_file key and code_source,
// the whole-hour offset and --marker-shift, a damaged marker file (nothing written), the wrong
// arguments, and one marker file per cut for changes.
#include "cli/cli.h"
#include "fixtures/workbook_writer.h"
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

// Three events at 25 fps without locators, as Resolve writes a cut.
const char* const bare_edl = "TITLE: reel\n"
                             "FCM: NON-DROP FRAME\n\n"
                             "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 "
                             "01:00:05:00\n"
                             "002  AX       V     C        00:00:05:00 00:00:07:00 01:00:05:00 "
                             "01:00:07:00\n"
                             "003  AX       V     C        00:00:07:00 00:00:08:00 01:00:07:00 "
                             "01:00:08:00\n";

// Resolve's marker EDL of the cut, from a timeline starting at `hour`: the second event's
// marker first, a purple review note over two lines on the first event, the third event's.
std::string resolve_markers(const std::string& hour)
{
    // Each marker is a one-frame event whose in and out differ by a frame, written with CRLF line
    // ends. With hour "01" the three fall at frames 150, 25 and 185 of the bare cut at 25 fps. The
    // events span 0–125, 125–175 and 175–200, so the markers land in events 2, 1 and 3. The purple
    // note's comment holds a bare LF amid the CRLF ends.
    return "TITLE: reel\r\nFCM: NON-DROP FRAME\r\n\r\n"
           "001  001      V     C        " +
           hour + ":00:06:00 " + hour + ":00:06:01 " + hour + ":00:06:00 " + hour +
           ":00:06:01  \r\n"
           " |C:ResolveColorBlue |M:abc_010_0020 |D:1\r\n\r\n"
           "002  001      V     C        " +
           hour + ":00:01:00 " + hour + ":00:01:01 " + hour + ":00:01:00 " + hour +
           ":00:01:01  \r\n"
           "check the sky\nwith the director |C:ResolveColorPurple |M:review |D:1\r\n\r\n"
           "003  001      V     C        " +
           hour + ":00:07:10 " + hour + ":00:07:11 " + hour + ":00:07:10 " + hour +
           ":00:07:11  \r\n"
           " |C:ResolveColorBlue |M:abc_010_0040 |D:1\r\n";
}

// Fixture shared by these tests: a fresh temporary directory with a three-shot workbook, the bare
// cut, the marker file for the 01 hour and an empty out directory. Tests that need other contents
// overwrite a file before running.
class MarkerFileCommand : public ::testing::Test
{
protected:
    MarkerFileCommand()
    {
        using fixtures::cell;
        // No marker names abc_010_0010, so code pairing finds only two of these three shots.
        fixtures::write_workbook(tracking(), {{"Sheet1",
                                               {{cell("Shot Name"), cell("Pull Date")},
                                                {cell("abc_010_0010"), cell("12-01-2024")},
                                                {cell("abc_010_0020"), cell("12-01-2024")},
                                                {cell("abc_010_0040"), cell("12-01-2024")}}}});
        write_all(source(), bare_edl);
        write_all(markers(), resolve_markers("01"));
        // The out directory must exist and start empty so the damaged-file test can check with
        // is_empty that export wrote nothing.
        std::filesystem::create_directory(out_dir());
    }

    std::filesystem::path tracking() const { return dir.path() / "tracking.xlsx"; }
    std::filesystem::path source() const { return dir.path() / "reel.edl"; }
    std::filesystem::path markers() const { return dir.path() / "reel_markers.txt"; }
    std::filesystem::path out_dir() const { return dir.path() / "out"; }

    // Builds the common command line: the command word, the workbook and the cut, prefix detection
    // off with abc as the prefix, and every pull date. Extra arguments are appended after these,
    // so each test adds only what it checks.
    std::vector<std::string> args(const char* command, std::vector<std::string> extra) const
    {
        std::vector<std::string> all = {command,
                                        "--tracking",
                                        tracking().string(),
                                        "--source",
                                        source().string(),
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

TEST_F(MarkerFileCommand, PairsByTheMarkersOfTheFile)
{
    // Marker 1 names abc_010_0020 at frame 150, inside event 2, and marker 3 names abc_010_0040 at
    // frame 185, inside event 3. The purple note at frame 25 names no list shot, so 3 markers give
    // 2 placed and 1 passed over.
    const CliRun run = run_captured(args("pair", {"--marker-file", markers().string(), "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(run.out);
    EXPECT_EQ(document["paired_by"], "code");
    EXPECT_EQ(document["marker_file"], Json::parse(R"({"file": "reel_markers.txt",
        "format": "resolve_edl", "markers": 3, "placed": 2, "passed_over": 1})"));
    const Json& events = document["events"];
    ASSERT_EQ(events.size(), 3U);
    // The review note sits on event 1 but names no shot: no code there.
    EXPECT_TRUE(events[0]["shot"].is_null());
    EXPECT_EQ(events[1]["shot"], "abc_010_0020");
    // code_source marker_file shows the code came from the side file, since the cut itself holds
    // no locators or clip names.
    EXPECT_EQ(events[1]["code_source"], "marker_file");
    EXPECT_EQ(events[1]["code_text"], "abc_010_0020");
    EXPECT_EQ(events[2]["shot"], "abc_010_0040");
    const std::string summary = document["summary"];
    EXPECT_NE(summary.find("marker file: 3 markers, 2 placed, 1 passed over"), std::string::npos)
        << summary;
}

TEST_F(MarkerFileCommand, SaysAWholeHourOffsetAndShiftsWhenTold)
{
    // With hour 00 every marker lies exactly one hour before the cut's 01:00:00:00 start, so none
    // falls inside an event.
    write_all(markers(), resolve_markers("00"));
    const CliRun offset =
        run_captured(args("pair", {"--marker-file", markers().string(), "--json"}));
    ASSERT_EQ(offset.status, 0) << offset.err;
    const Json document = Json::parse(offset.out);
    // With nothing placed, no code pairs anything and the command falls back to list order, adding
    // only a warning about the offset.
    EXPECT_EQ(document["marker_file"]["placed"], 0);
    EXPECT_EQ(document["paired_by"], "order"); // never shifted silently
    EXPECT_EQ(document["messages"].back(),
              Json::parse(R"({"kind": "warning", "title": "Marker file",
                  "text": "the markers lie 1 hour before the edit: shift them?"})"));

    // The shift takes a sign and two-digit hours. +01:00:00:00 moves each marker onto the 01 hour,
    // so the two shot markers land in events 2 and 3 again.
    const CliRun shifted = run_captured(args(
        "pair", {"--marker-file", markers().string(), "--marker-shift", "+01:00:00:00", "--json"}));
    ASSERT_EQ(shifted.status, 0) << shifted.err;
    const Json after = Json::parse(shifted.out);
    EXPECT_EQ(after["marker_file"]["placed"], 2);
    EXPECT_EQ(after["paired_by"], "code");
}

TEST_F(MarkerFileCommand, RefusesADamagedMarkerFileAndWritesNothing)
{
    // The last marker cut short inside its timecode.
    write_all(markers(), "ann\t01:00:06:00\tV1\tred\tabc_010_0020\t1\nann\t01:00:0");
    const CliRun pair = run_captured(args("pair", {"--marker-file", markers().string()}));
    EXPECT_EQ(pair.status, 1);
    EXPECT_NE(pair.last_err_line().find(markers().string() + ": line 2"), std::string::npos)
        << pair.err;

    // Export reads the same marker file, fails with status 1, and leaves the out directory empty.
    const CliRun exported =
        run_captured(args("export", {"--out", out_dir().string(), "--markers", "Red",
                                     "--marker-file", markers().string()}));
    EXPECT_EQ(exported.status, 1);
    EXPECT_NE(exported.last_err_line().find(markers().string()), std::string::npos) << exported.err;
    EXPECT_TRUE(std::filesystem::is_empty(out_dir()));
}

TEST_F(MarkerFileCommand, RefusesWrongMarkerArguments)
{
    // Each entry must be refused with usage status 2. The entries are: a shift with no marker
    // file, a shift without a sign, a shift with a one-digit hour, an export shift with no marker
    // file, and a shift given to changes, which takes marker files per cut.
    const std::vector<std::vector<std::string>> wrong = {
        args("pair", {"--marker-shift", "+01:00:00:00"}),
        args("pair", {"--marker-file", markers().string(), "--marker-shift", "01:00:00:00"}),
        args("pair", {"--marker-file", markers().string(), "--marker-shift", "+1:00:00:00"}),
        args("export", {"--out", out_dir().string(), "--marker-shift", "-00:00:01:00"}),
        {"changes", "--tracking", tracking().string(), "--old", source().string(), "--new",
         source().string(), "--marker-shift", "+01:00:00:00"},
    };
    for (const auto& arguments : wrong) {
        // Labels a failure with the entry's last argument so the failing entry can be told apart.
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(run_captured(arguments).status, 2);
    }
}

TEST_F(MarkerFileCommand, ComparesCutsEachWithItsOwnMarkerFile)
{
    // Both cuts paired by their marker files: the two shots they name, each unchanged (the
    // third shot of the list is named by neither cut).
    const CliRun run =
        run_captured({"changes", "--tracking", tracking().string(), "--old", source().string(),
                      "--new", source().string(), "--no-detect-prefix", "--prefix", "abc", "--date",
                      "all", "--old-marker-file", markers().string(), "--new-marker-file",
                      markers().string(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(run.out);
    // The loop alone would pass on an empty list; the size check after it requires exactly the two
    // named shots.
    for (const Json& shot : document["shots"]) {
        SCOPED_TRACE(shot["shot"].get<std::string>());
        EXPECT_EQ(shot["status"], "unchanged");
    }
    EXPECT_EQ(document["shots"].size(), 2U);
}

} // namespace
} // namespace platewise::cli
