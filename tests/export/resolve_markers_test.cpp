/*
 * Tests the Resolve marker EDL writers. resolve_markers_content writes one event per clip-and-name
 * pair in a single colour. resolve_markers_grouped_content colours each shot by its handle group
 * and puts a "Handle Group:" note before the colour. The generate_ functions write those same
 * texts to disk, and leave no file when building fails. Each marker sits on the middle frame of
 * its clip, counted at the first clip's rate and in drop-frame labels when the flag is set. The
 * file also checks the flags, the output names and write_marker_outputs in a form that takes
 * clips, names and handle data and returns the message lines. A separate reader then confirms that
 * each imported marker lands on its event's middle frame and never on a skipped drop-frame label.
 */
#include "export/resolve_markers.h"

#include "core/error.h"
#include "edit/timecode.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace platewise::exporting {
namespace {

using edit::Clip;
using platewise::testing::folder_entries;
using platewise::testing::read_all;
using ::testing::HasSubstr;

// The event line of a marker on `mid`: the 26-character fixed piece, then mid four times.
std::string event_line(const std::string& number, const std::string& mid)
{
    // A marker has no length, so the source in, source out, record in and record out columns all
    // hold the same mid label.
    return number + "  001      V     C        " + mid + " " + mid + " " + mid + " " + mid + "\n";
}

// The header every Reel1, non-drop expectation starts with.
const std::string header_reel1 = "TITLE: Reel1\nFCM: NON-DROP FRAME\n\n";

TEST(ResolveMarkersContent, WritesTheSixLinesOfOneMarker)
{
    // At 25, 01:00:00:00 to 01:00:05:00 spans 125 frames; (0 + 125) / 2 rounds down to 62 frames,
    // which is 2 seconds 12 frames, so the marker sits on 01:00:02:12.
    const std::string content = resolve_markers_content({{"01:00:00:00", "01:00:05:00", 25.0}},
                                                        {"ABC_010_0010"}, false, "Reel1", "Blue");
    EXPECT_EQ(content, "TITLE: Reel1\n"
                       "FCM: NON-DROP FRAME\n"
                       "\n"
                       "001  001      V     C        "
                       "01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
                       "|C:ResolveColorBlue |M:ABC_010_0010 |D:1\n"
                       "\n");
}

TEST(ResolveMarkersContent, PairsClipsAndNamesUpToTheShorterList)
{
    // The second clip is 25 frames long, so its middle is 12 frames in at 01:00:05:12; a one-frame
    // clip gives (0 + 1) / 2 = 0, so its marker sits on its in point.
    const std::vector<Clip> three_clips = {
        {"01:00:00:00", "01:00:05:00", 25.0},
        {"01:00:05:00", "01:00:06:00", 25.0},
        {"01:00:06:00", "01:00:06:01", 25.0}, // one frame long: the marker sits on it
    };
    const std::string first =
        event_line("001", "01:00:02:12") + "|C:ResolveColorRed |M:A_010 |D:1\n\n";
    const std::string second =
        event_line("002", "01:00:05:12") + "|C:ResolveColorRed |M:A_020 |D:1\n\n";
    const std::string third =
        event_line("003", "01:00:06:00") + "|C:ResolveColorRed |M:A_030 |D:1\n\n";
    struct Case
    {
        const char* what;
        std::vector<Clip> clips;
        std::vector<std::string> names;
        std::string expected;
    };
    // Pairing stops at the shorter list, so with no clips or no names only the header remains.
    const Case cases[] = {
        {"three clips, two names", three_clips, {"A_010", "A_020"}, header_reel1 + first + second},
        {"two clips, three names",
         {three_clips[0], three_clips[1]},
         {"A_010", "A_020", "A_030"},
         header_reel1 + first + second},
        {"equal counts",
         three_clips,
         {"A_010", "A_020", "A_030"},
         header_reel1 + first + second + third},
        {"no clips", {}, {"A_010", "A_020"}, header_reel1},
        {"no names", three_clips, {}, header_reel1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolve_markers_content(c.clips, c.names, false, "Reel1", "Red"), c.expected);
    }
}

TEST(ResolveMarkersContent, TakesTheRateOfTheFirstClipAndTheDropFlagAsGiven)
{
    // 00:00:00:00 to 00:00:01:01 has its middle on frame 12 at 24, 13 at 25 and 15 at 30, so
    // each row shows which rate was used.
    struct Case
    {
        const char* what;
        std::vector<Clip> clips;
        bool drop;
        std::string expected_fcm;
        std::vector<std::string> expected_mids;
    };
    const Case cases[] = {
        {"SubCap cues carry no rate: 25",
         {{"00:00:00:00", "00:00:01:01", std::nullopt}},
         false,
         "FCM: NON-DROP FRAME",
         {"00:00:00:13"}},
        {"23.976 counts at 24",
         {{"00:00:00:00", "00:00:01:01", 23.976}},
         false,
         "FCM: NON-DROP FRAME",
         {"00:00:00:12"}},
        {"drop frame: the header says so; within the first minute the labels count as at 30",
         {{"00:00:00:00", "00:00:01:01", 29.97}},
         true,
         "FCM: DROP FRAME",
         {"00:00:00:15"}},
        {"the first clip's rate holds for the whole file",
         {{"00:00:00:00", "00:00:01:01", 29.97}, {"00:00:00:00", "00:00:01:01", 25.0}},
         false,
         "FCM: NON-DROP FRAME",
         {"00:00:00:15", "00:00:00:15"}},
        {"a first clip without a rate means 25 even when later ones have one",
         {{"00:00:00:00", "00:00:01:01", std::nullopt}, {"00:00:00:00", "00:00:01:01", 30.0}},
         false,
         "FCM: NON-DROP FRAME",
         {"00:00:00:13", "00:00:00:13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = "TITLE: cut\n" + c.expected_fcm + "\n\n";
        for (std::size_t i = 0; i < c.expected_mids.size(); ++i) {
            expected += event_line("00" + std::to_string(i + 1), c.expected_mids[i]) +
                        "|C:ResolveColorBlue |M:S |D:1\n\n";
        }
        // One name per clip, so every clip produces an event.
        const std::vector<std::string> names(c.clips.size(), "S");
        EXPECT_EQ(resolve_markers_content(c.clips, names, c.drop, "cut", "Blue"), expected);
    }
}

TEST(ResolveMarkersContent, NumbersEventsWithAtLeastThreeDigits)
{
    // 1000 one-frame clips, each with its marker on its in point, 01:00:00:00.
    const std::vector<Clip> clips(1000, Clip{"01:00:00:00", "01:00:00:01", 25.0});
    const std::vector<std::string> names(1000, "S");
    const std::string content = resolve_markers_content(clips, names, false, "cut", "Blue");
    const std::string mid = " 01:00:00:00 01:00:00:00 01:00:00:00 01:00:00:00\n";
    // The leading newline anchors the number at the start of a line; the pattern has one space
    // fewer before mid because mid begins with a space.
    for (const char* number : {"001", "010", "099", "100", "999", "1000"}) {
        SCOPED_TRACE(number);
        EXPECT_THAT(content,
                    HasSubstr("\n" + std::string(number) + "  001      V     C       " + mid));
    }
    // The thousandth event takes four digits, and the file ends right after its comment and blank
    // line.
    EXPECT_THAT(content, ::testing::EndsWith("1000  001      V     C        01:00:00:00 "
                                             "01:00:00:00 01:00:00:00 01:00:00:00\n"
                                             "|C:ResolveColorBlue |M:S |D:1\n\n"));
}

TEST(ResolveMarkersContent, WritesColoursAndNamesUnchanged)
{
    // A colour outside the palette (hand-edited default), names with spaces and vertical bars.
    const std::string content = resolve_markers_content(
        {{"01:00:00:00", "01:00:00:02", 25.0}, {"01:00:00:02", "01:00:00:04", 25.0}},
        {"ABC 010 | left", "  padded  "}, false, "my reel", "Orange ish");
    // The clips are 2 frames each, so the middles are 1 frame in: 01:00:00:01 and 01:00:00:03;
    // bars and padding spaces in the names pass through as they are.
    EXPECT_EQ(content, "TITLE: my reel\nFCM: NON-DROP FRAME\n\n" +
                           event_line("001", "01:00:00:01") +
                           "|C:ResolveColorOrange ish |M:ABC 010 | left |D:1\n\n" +
                           event_line("002", "01:00:00:03") +
                           "|C:ResolveColorOrange ish |M:  padded   |D:1\n\n");
}

TEST(ResolveMarkersGroupedContent, ColoursEachShotByItsHandleGroup)
{
    const std::vector<Clip> clips(5, Clip{"01:00:00:00", "01:00:05:00", 25.0});
    const OrderedMap handle_data = {
        {"ABC_010_0010", "8+8"},
        {"ABC_010_0020", " 10 | 10 "}, // trimmed before the lookup and in the note
        {"ABC_010_0030", "12"},        // a handle with no group (filtered out by date)
    };
    const OrderedMap groups = {{"10 | 10", "Yellow"}, {"8+8", "Green"}};
    const std::vector<std::string> names = {"ABC_010_0010", "ABC_010_0020", "ABC_010_0030",
                                            "ABC_010_0040", "ABC_010_0010"};
    // The shared event line without its "00", so each expected event can be prefixed with its own
    // number.
    const std::string mid = event_line("00", "01:00:02:12").substr(2);
    // A name maps to a handle through handle_data, and the trimmed handle maps to a colour through
    // groups; with no handle or no group the marker falls back to Blue with no note, and a
    // repeated name gets the same group again.
    EXPECT_EQ(resolve_markers_grouped_content(clips, names, false, "Reel1", handle_data, groups),
              header_reel1 + //
                  "001" + mid + "Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0010 |D:1\n\n" +
                  "002" + mid +
                  "Handle Group: 10 | 10 |C:ResolveColorYellow |M:ABC_010_0020 |D:1\n\n" + "003" +
                  mid + "|C:ResolveColorBlue |M:ABC_010_0030 |D:1\n\n" +         // no group
                  "004" + mid + "|C:ResolveColorBlue |M:ABC_010_0040 |D:1\n\n" + // no handle
                  "005" + mid + "Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0010 |D:1\n\n");
}

TEST(ResolveMarkersGroupedContent, NeedsTheExactShotNameAndTheTrimmedHandle)
{
    const std::vector<Clip> clips = {{"01:00:00:00", "01:00:05:00", 25.0}};
    // The comment line carries the name as paired, never a handle suffix from the SubCap cue.
    const OrderedMap handle_data = {{"abc_010_0010", "8+8"},
                                    {"ABC_010_0010 (handles: 8+8)", "8+8"}};
    const OrderedMap groups = {{"8+8", "Green"}};
    // With no handle found, the marker falls back to Blue with no note.
    EXPECT_THAT(
        resolve_markers_grouped_content(clips, {"ABC_010_0010"}, true, "R", handle_data, groups),
        ::testing::EndsWith("|C:ResolveColorBlue |M:ABC_010_0010 |D:1\n\n"));
}

TEST(HandleGroupsLogContent, ListsTheGroupsInMapOrderUnderADatedHeader)
{
    const OrderedMap groups = {{"10+10", "Blue"}, {"8+8", "Cyan"}, {"4 | 4", "Orange ish"}};
    // Same content expectations as the overview log tests: the map order is kept, and an empty map
    // gives only the header.
    EXPECT_EQ(handle_groups_log_content(groups, LocalDateTime{2024, 3, 5, 7, 8, 9}),
              "@ Generated on 05-03-2024 at 07:08:09 with Platewise\n"
              "\n"
              "The following marker colors were assigned to the handle groups:\n"
              "Blue: 10+10\n"
              "Cyan: 8+8\n"
              "Orange ish: 4 | 4\n");
    EXPECT_EQ(handle_groups_log_content({}, LocalDateTime{2031, 12, 31, 23, 59, 58}),
              "@ Generated on 31-12-2031 at 23:59:58 with Platewise\n"
              "\n"
              "The following marker colors were assigned to the handle groups:\n");
}

TEST(HandleGroupsLog, WithoutATimeTakesTheLocalClockOnce)
{
    testing::TempDir dir;
    const OrderedMap groups = {{"8+8", "Green"}};
    const LocalDateTime before = current_local_date_time();
    generate_handle_groups_log(dir.path(), "Reel1", groups);
    const LocalDateTime after = current_local_date_time();
    const std::string written = read_all(dir.path() / "Reel1_ResolveMarkers+.log");
    // The log text must equal what one of the two clock readings produces.
    EXPECT_TRUE(written == handle_groups_log_content(groups, before) ||
                written == handle_groups_log_content(groups, after))
        << written;
}

TEST(ResolveMarkerWriters, WriteTheContentWholeAndReplaceAnOldFile)
{
    testing::TempDir dir;
    const std::vector<Clip> clips = {{"01:00:00:00", "01:00:05:00", 25.0}};
    const OrderedMap handle_data = {{"ABC_010_0010", "8+8"}};
    const OrderedMap groups = {{"8+8", "Green"}};
    const auto single = dir.path() / "Reel1_ResolveMarkersBlue.edl";
    const auto grouped = dir.path() / "Reel1_ResolveMarkers+.edl";
    // Seeded longer file, so leftover bytes from a partial overwrite would show.
    std::ofstream(single) << "an older, longer file that must not survive in part\n";

    generate_resolve_markers_file(single, clips, {"ABC_010_0010"}, false, "Reel1", "Blue");
    generate_resolve_markers_grouped(grouped, clips, {"ABC_010_0010"}, false, "Reel1", handle_data,
                                     groups);
    generate_handle_groups_log(dir.path(), "Reel1", groups, LocalDateTime{2024, 3, 5, 7, 8, 9});

    EXPECT_EQ(read_all(single),
              resolve_markers_content(clips, {"ABC_010_0010"}, false, "Reel1", "Blue"));
    EXPECT_EQ(read_all(grouped), resolve_markers_grouped_content(clips, {"ABC_010_0010"}, false,
                                                                 "Reel1", handle_data, groups));
    EXPECT_EQ(read_all(dir.path() / "Reel1_ResolveMarkers+.log"),
              handle_groups_log_content(groups, LocalDateTime{2024, 3, 5, 7, 8, 9}));
    // No temporary files are left beside them.
    EXPECT_EQ(folder_entries(dir.path()),
              (std::vector<std::string>{"Reel1_ResolveMarkers+.edl", "Reel1_ResolveMarkers+.log",
                                        "Reel1_ResolveMarkersBlue.edl"}));
}

TEST(ResolveMarkerWriters, AnUnreadableTimecodeLeavesNoFileBehind)
{
    testing::TempDir dir;
    const std::vector<Clip> clips = {
        {"01:00:00:00", "01:00:05:00", 25.0},
        {"Unknown", "01:00:06:00", 25.0}, // what the AAF reader gives when it has no position
    };
    const std::vector<std::string> names = {"ABC_010_0010", "ABC_010_0020"};
    const auto single = dir.path() / "R_ResolveMarkersBlue.edl";
    const auto grouped = dir.path() / "R_ResolveMarkers+.edl";
    // The error message counts events from 1 and names the shot, so the second clip reads "Resolve
    // marker 002 (ABC_010_0020)".
    try {
        generate_resolve_markers_file(single, clips, names, false, "R", "Blue");
        ADD_FAILURE() << "expected a timecode error";
    } catch (const edit::TimecodeError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Resolve marker 002 (ABC_010_0020)"));
    }
    // With empty maps the grouped writer still reads every paired timecode, so it fails on the
    // same clip.
    EXPECT_THROW(generate_resolve_markers_grouped(grouped, clips, names, false, "R", {}, {}),
                 edit::TimecodeError);
    // Neither a target nor a partial file is left after a failed build.
    EXPECT_TRUE(folder_entries(dir.path()).empty());

    // A file from an earlier export stays as it was.
    std::ofstream(single) << "earlier\n";
    EXPECT_THROW(generate_resolve_markers_file(single, clips, names, false, "R", "Blue"),
                 edit::TimecodeError);
    EXPECT_EQ(read_all(single), "earlier\n");

    // A clip past the last name is never read.
    EXPECT_NO_THROW(
        generate_resolve_markers_file(single, clips, {"ABC_010_0010"}, false, "R", "Blue"));
}

TEST(ResolveMarkerWriters, AFolderThatCannotBeWrittenFailsNamingTheFile)
{
    testing::TempDir dir;
    std::ofstream(dir.path() / "plain file") << "x";
    const std::vector<Clip> clips = {{"01:00:00:00", "01:00:05:00", 25.0}};
    struct Case
    {
        const char* what;
        std::filesystem::path folder;
    };
    const Case cases[] = {
        {"missing folder", dir.path() / "missing"},
        {"a file where the folder should be", dir.path() / "plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            generate_resolve_markers_file(c.folder / "R_ResolveMarkersBlue.edl", clips, {"S"},
                                          false, "R", "Blue");
            ADD_FAILURE() << "expected a write error";
        } catch (const Error& error) {
            // Write failures name the file they were writing.
            EXPECT_THAT(error.what(), HasSubstr("R_ResolveMarkersBlue.edl"));
        }
        EXPECT_THROW(generate_resolve_markers_grouped(c.folder / "R_ResolveMarkers+.edl", clips,
                                                      {"S"}, false, "R", {}, {}),
                     Error);
        // The log writer fails on both bad folders too.
        EXPECT_THROW(generate_handle_groups_log(c.folder, "R", {{"8", "Blue"}}), Error);
    }
}

TEST(MarkerFlags, GroupingNeedsMarkersAndTheLogNeedsGrouping)
{
    struct Case
    {
        int marker, group, log;
        MarkerFlags expected;
    };
    const Case cases[] = {
        {1, 1, 1, {1, "Rose", 1, 1}}, {1, 1, 0, {1, "Rose", 1, 0}},
        {1, 0, 1, {1, "Rose", 0, 0}}, // a ticked but disabled log box counts for nothing
        {0, 1, 1, {0, "Rose", 0, 0}}, // likewise the group box without markers
        {0, 0, 0, {0, "Rose", 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.marker) + std::to_string(c.group) + std::to_string(c.log));
        EXPECT_EQ(compute_marker_flags(c.marker, "Rose", c.group, c.log), c.expected);
    }
}

TEST(MarkerOutputNames, FollowTheFlagsInOverwriteCheckOrder)
{
    struct Case
    {
        MarkerFlags flags;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{1, "Blue", 1, 1}, {"cut.v2_ResolveMarkers+.edl", "cut.v2_ResolveMarkers+.log"}},
        {{1, "Blue", 1, 0}, {"cut.v2_ResolveMarkers+.edl"}},
        {{1, "Orange ish", 0, 0}, {"cut.v2_ResolveMarkersOrange ish.edl"}},
        {{0, "Blue", 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.empty() ? "none" : c.expected.front());
        EXPECT_EQ(marker_output_names("cut.v2", c.flags), c.expected);
    }
}

TEST(MarkerOutputNames, RefuseAColourThatWouldLeaveTheOutputFolder)
{
    const std::vector<std::string> colours = {"../../elsewhere/x", "a/b",
                                              std::string("Blue\0x", 6)};
    for (const std::string& colour : colours) {
        SCOPED_TRACE(colour);
        EXPECT_THROW(marker_output_names("cut", {1, colour, 0, 0}), MarkerColourError);
        // Grouping does not use the colour in any name.
        EXPECT_NO_THROW(marker_output_names("cut", {1, colour, 1, 0}));
    }
}

// The export command's view: what gets written for the flags, in which order, and the lines
// appended to the success message.
class WriteMarkerOutputs : public ::testing::Test
{
protected:
    // Here write_marker_outputs takes clips, names and handle data, and returns the success
    // message lines instead of a record.
    std::string run(const MarkerFlags& flags, const OrderedMap& filtered_groups)
    {
        return write_marker_outputs(
            dir.path(), "Reel1", clips, names, false, flags, handle_data, filtered_groups,
            [this](const std::filesystem::path& path) { written.push_back(path); });
    }

    testing::TempDir dir;
    std::vector<Clip> clips = {{"01:00:00:00", "01:00:05:00", 25.0}};
    std::vector<std::string> names = {"ABC_010_0010"};
    OrderedMap handle_data = {{"ABC_010_0010", "8+8"}};
    OrderedMap groups = {{"8+8", "Green"}};
    std::vector<std::filesystem::path> written;
};

TEST_F(WriteMarkerOutputs, GroupedWritesTheEdlThenTheLog)
{
    EXPECT_EQ(run({1, "Blue", 1, 1}, groups),
              "\n- Resolve Markers EDL (color-grouped)\n- Overview log");
    EXPECT_EQ(written,
              (std::vector<std::filesystem::path>{dir.path() / "Reel1_ResolveMarkers+.edl",
                                                  dir.path() / "Reel1_ResolveMarkers+.log"}));
    EXPECT_EQ(read_all(written[0]),
              header_reel1 + event_line("001", "01:00:02:12") +
                  "Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0010 |D:1\n\n");
    // In this form the log ends with its last group line, with nothing appended.
    EXPECT_THAT(read_all(written[1]), ::testing::EndsWith(":\nGreen: 8+8\n"));
}

TEST_F(WriteMarkerOutputs, WithoutGroupsTheLogIsListedButNotWritten)
{
    const MarkerFlags flags{1, "Blue", 1, 1};
    EXPECT_EQ(marker_output_names("Reel1", flags),
              (std::vector<std::string>{"Reel1_ResolveMarkers+.edl", "Reel1_ResolveMarkers+.log"}));
    // The log is flagged but there are no groups, so only the EDL line appears in the message.
    EXPECT_EQ(run(flags, {}), "\n- Resolve Markers EDL (color-grouped)");
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"Reel1_ResolveMarkers+.edl"}));
}

TEST_F(WriteMarkerOutputs, SingleColourWritesOneEdlNamedAfterTheColour)
{
    EXPECT_EQ(run({1, "Orange ish", 0, 1}, groups), "\n- Resolve Markers EDL (color: Orange ish)");
    EXPECT_EQ(folder_entries(dir.path()),
              (std::vector<std::string>{"Reel1_ResolveMarkersOrange ish.edl"}));
    EXPECT_THAT(read_all(dir.path() / "Reel1_ResolveMarkersOrange ish.edl"),
                HasSubstr("\n|C:ResolveColorOrange ish |M:ABC_010_0010 |D:1\n"));
}

TEST_F(WriteMarkerOutputs, MarkersOffWritesNothing)
{
    EXPECT_EQ(run({0, "Blue", 0, 0}, groups), "");
    EXPECT_TRUE(folder_entries(dir.path()).empty());
    EXPECT_TRUE(written.empty());
}

TEST_F(WriteMarkerOutputs, AFailedEdlStopsBeforeTheLog)
{
    // An unreadable out point makes the EDL build throw before anything is written, so the log
    // never follows and no path is reported.
    clips[0].out_tc = "Unknown";
    EXPECT_THROW(run({1, "Blue", 1, 1}, groups), edit::TimecodeError);
    EXPECT_TRUE(folder_entries(dir.path()).empty());
    EXPECT_TRUE(written.empty());
}

// --- reading a grouped marker EDL back the way an editor's import sees it -------------------

struct ImportedMarker
{
    std::string record_in;
    std::string colour;
    std::string name;
};

// An independent reader: event lines split at white space, four equal timecodes; comment
// lines as |C:ResolveColor{colour} |M:{name} |D:1 after an optional note.
std::vector<ImportedMarker> import_markers(const std::string& content, bool expect_drop)
{
    // Expects a title line, an FCM line matching the drop flag and a blank line, then for each
    // event an event line, a comment line and a blank line.
    std::istringstream in(content);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("TITLE: ", 0), 0u);
    std::getline(in, line);
    EXPECT_EQ(line, expect_drop ? "FCM: DROP FRAME" : "FCM: NON-DROP FRAME");
    std::getline(in, line);
    EXPECT_EQ(line, "");
    std::vector<ImportedMarker> markers;
    std::string event;
    while (std::getline(in, event)) {
        std::istringstream fields(event);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        EXPECT_EQ(words.size(), 8u) << event;
        // The expected number puts "00" before one digit and "0" before two, so 7 gives "007" and
        // 12 gives "012".
        EXPECT_EQ(words.at(0),
                  (markers.size() + 1 < 10 ? "00" : "0") + std::to_string(markers.size() + 1));
        // Words 4 to 7 are the source and record in and out; all four must equal word 4.
        EXPECT_EQ(words.at(6), words.at(4));
        EXPECT_EQ(words.at(7), words.at(4));
        std::string comment;
        std::getline(in, comment);
        const auto colour_at = comment.find("|C:ResolveColor");
        const auto name_at = comment.find(" |M:");
        EXPECT_NE(colour_at, std::string::npos);
        EXPECT_THAT(comment, ::testing::EndsWith(" |D:1"));
        ImportedMarker marker;
        marker.record_in = words.at(6);
        // 15 is the length of "|C:ResolveColor"; the colour is whatever lies between that and "
        // |M:".
        marker.colour = comment.substr(colour_at + 15, name_at - colour_at - 15);
        // The name lies between " |M:" (4 characters) and the closing " |D:1" (5 characters), so
        // spaces inside the name are kept.
        marker.name = comment.substr(name_at + 4, comment.size() - 5 - name_at - 4);
        markers.push_back(marker);
        std::getline(in, line);
        EXPECT_EQ(line, "");
    }
    return markers;
}

// Reads the two-digit field at offset 3 * index in "HH:MM:SS:FF", so field("01:02:59:29", 2) is
// 59.
int field(const std::string& tc, int index)
{
    return std::stoi(tc.substr(static_cast<std::size_t>(index) * 3, 2));
}

// Frame number of a label at a whole rate, optionally in drop-frame counting (at 30: labels
// :00 and :01 of every minute not divisible by ten do not exist).
long long frame_of(const std::string& tc, int nominal, bool drop)
{
    // Total minutes first, because drop-frame counting removes 2 labels per minute except every
    // tenth; for 01:03:00:02 at 30 with drop, 113402 frames less 2 * (63 - 6) gives 113288.
    const long long minutes = field(tc, 0) * 60LL + field(tc, 1);
    long long frames = (minutes * 60 + field(tc, 2)) * nominal + field(tc, 3);
    if (drop) {
        frames -= 2 * (minutes - minutes / 10);
    }
    return frames;
}

bool is_dropped_label(const std::string& tc)
{
    // True for :00 or :01 at second 00 of a minute not divisible by ten, the labels drop-frame
    // counting never shows.
    return field(tc, 2) == 0 && field(tc, 3) < 2 && field(tc, 1) % 10 != 0;
}

TEST(ResolveMarkerImport, EachGroupedMarkerSitsOnItsEventsMiddleFrame)
{
    struct Event
    {
        const char* in_tc;
        const char* out_tc;
        const char* name;
    };
    struct Case
    {
        const char* what;
        double rate;
        int nominal;
        bool drop;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"23.976",
         23.976,
         24,
         false,
         {{"01:00:00:00", "01:00:03:13", "ABC_010_0010"},
          {"01:00:03:13", "01:00:03:14", "ABC_010_0020"}, // one frame
          {"01:00:03:14", "01:00:59:23", "ABC_010_0030"},
          {"01:00:59:23", "01:01:00:01", "ABC_010_0040"}}},
        {"25",
         25.0,
         25,
         false,
         {{"10:00:00:00", "10:00:04:24", "ABC_010_0010"},
          {"10:00:04:24", "10:00:05:00", "ABC_010_0020"},
          {"10:00:05:00", "10:01:00:00", "ABC_010_0030"},
          {"10:59:59:24", "11:00:00:02", "ABC_010_0040"}}},
        {"29.97 drop frame, events across minute starts",
         29.97,
         30,
         true,
         {{"01:00:59:20", "01:01:04:17", "ABC_010_0010"},
          {"01:01:10:00", "01:01:10:01", "ABC_010_0020"},
          {"01:09:59:00", "01:11:00:04", "ABC_010_0030"},
          {"01:02:59:00", "01:03:01:00", "ABC_010_0040"}}},
    };
    const OrderedMap handle_data = {
        {"ABC_010_0010", "8+8"}, {"ABC_010_0020", "10+10"}, {"ABC_010_0030", "12+12"}};
    const OrderedMap groups = {{"10+10", "Cyan"}, {"8+8", "Green"}, {"12+12", "Cream"}};
    // Colours in event order; ABC_010_0040 has no handle data, so it takes the Blue fallback.
    const char* expected_colours[] = {"Green", "Cyan", "Cream", "Blue"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Clip> clips;
        std::vector<std::string> names;
        for (const Event& e : c.events) {
            clips.push_back({e.in_tc, e.out_tc, c.rate});
            names.push_back(e.name);
        }
        const auto markers = import_markers(
            resolve_markers_grouped_content(clips, names, c.drop, "Reel", handle_data, groups),
            c.drop);
        ASSERT_EQ(markers.size(), c.events.size());
        for (std::size_t i = 0; i < markers.size(); ++i) {
            SCOPED_TRACE(c.events[i].name);
            EXPECT_EQ(markers[i].name, c.events[i].name);
            EXPECT_EQ(markers[i].colour, expected_colours[i]);
            // In a drop-frame list no marker may carry a skipped label.
            EXPECT_FALSE(c.drop && is_dropped_label(markers[i].record_in));
            const long long in = frame_of(c.events[i].in_tc, c.nominal, c.drop);
            const long long out = frame_of(c.events[i].out_tc, c.nominal, c.drop);
            const long long at = frame_of(markers[i].record_in, c.nominal, c.drop);
            // The marker must sit on (in + out) / 2, rounded down, counted in the list's own
            // labels, and inside [in, out), even for one-frame events and events that cross a
            // minute or an hour.
            EXPECT_EQ(at, (in + out) / 2);
            EXPECT_GE(at, in);
            EXPECT_LT(at, out);
        }
    }
}

TEST(ResolveMarkerImport, DropFrameMarkersNeverLandOnASkippedLabel)
{
    // Halfway between 01:02:59:00 and 01:03:01:00 counted at 30 is 01:03:00:00, a label that
    // drop-frame counting skips; counted in drop-frame labels the 58 frames have their middle
    // on 01:02:59:29. A non-drop list of the same rate keeps counting at 30.
    struct Case
    {
        bool drop;
        const char* expected;
    };
    for (const Case c : {Case{true, "01:02:59:29"}, Case{false, "01:03:00:00"}}) {
        SCOPED_TRACE(c.drop);
        // The same 29.97 clip read back under each flag; only the drop flag changes where the
        // middle lands.
        const auto markers =
            import_markers(resolve_markers_content({{"01:02:59:00", "01:03:01:00", 29.97}}, {"S"},
                                                   c.drop, "R", "Blue"),
                           c.drop);
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0].record_in, c.expected);
    }
}

} // namespace
} // namespace platewise::exporting
