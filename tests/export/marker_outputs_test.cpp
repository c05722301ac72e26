/*
 * Tests the marker export layer end to end. compute_marker_flags folds three checkbox values so
 * that grouping needs markers and the log needs grouping. marker_output_names lists the files an
 * export would create, in the order they are checked for overwrite. marker_success_lines turns a
 * WrittenMarkerOutputs record into message lines. write_marker_outputs writes the files and
 * reports each path through a callback. The fixture records every reported path, so tests can
 * compare the order of writes with the folder contents. The failure cases check that a rejected
 * colour or an unwritable folder leaves no file and no reported path.
 */
#include "export/marker_outputs.h"

#include "core/error.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platewise::exporting {
namespace {

using platewise::testing::folder_entries;
using platewise::testing::read_all;
using ::testing::HasSubstr;

// Each case is the three box values and the flags they yield; the colour passes through untouched,
// while group and log are cleared whenever a box they depend on is off, so {1, 0, 1} yields a log
// of 0.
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
        // The trace names the case by its three digits, such as "101", so a failure shows which
        // combination broke.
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
    // A name is the base, "_ResolveMarkers", then "+" when grouped or the colour otherwise, so the
    // dot in "cut.v2" and the space in "Orange ish" stay as they are; the log is named only with
    // grouping, and markers off gives an empty list.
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
    // The third colour is built with an explicit length of 6 so the embedded NUL and the "x" after
    // it stay in the string; a plain literal would end at the NUL.
    const std::vector<std::string> colours = {"../../elsewhere/x", "a/b",
                                              std::string("Blue\0x", 6)};
    for (const std::string& colour : colours) {
        SCOPED_TRACE(colour);
        // Only the single-colour name embeds the colour, so a separator, a parent reference or a
        // NUL makes it throw MarkerColourError.
        EXPECT_THROW(marker_output_names("cut", {1, colour, 0, 0}), MarkerColourError);
        // Grouping does not use the colour in any name.
        EXPECT_NO_THROW(marker_output_names("cut", {1, colour, 1, 0}));
    }
}

TEST(MarkerSuccessLines, SayWhatWasWritten)
{
    struct Case
    {
        const char* what;
        WrittenMarkerOutputs written;
        const char* expected;
    };
    // Records are built by position: grouped EDL name, log name, single-colour EDL name, colour;
    // an empty string means that file was not written, and an all-empty record gives an empty
    // message.
    const Case cases[] = {
        {"grouped with its log",
         {"R_ResolveMarkers+.edl", "R_ResolveMarkers+.log", "", ""},
         "\n- Resolve Markers EDL (color-grouped)\n- Overview log"},
        {"grouped without a log",
         {"R_ResolveMarkers+.edl", "", "", ""},
         "\n- Resolve Markers EDL (color-grouped)"},
        {"one colour",
         {"", "", "R_ResolveMarkersOrange ish.edl", "Orange ish"},
         "\n- Resolve Markers EDL (color: Orange ish)"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(marker_success_lines(c.written), c.expected);
    }
}

// The export command's view: what gets written for the flags, in which order, and the record
// the success message is made from.
class WriteMarkerOutputs : public ::testing::Test
{
protected:
    // run passes the fixture's markers, the drop flag false, and a lambda that appends each path
    // write_marker_outputs reports to written; the log appendix defaults to empty.
    WrittenMarkerOutputs run(const MarkerFlags& flags,
                             const OrderedMap& filtered_groups,
                             std::string_view log_appendix = {})
    {
        return write_marker_outputs(
            dir.path(), "Reel1", markers, false, flags, filtered_groups,
            [this](const std::filesystem::path& path) { written.push_back(path); }, log_appendix);
    }

    testing::TempDir dir;
    // One marker with a handle-group note and a shot name; its timecode fills all four timecode
    // columns of the expected event line.
    std::vector<Marker> markers = {{"01:00:02:12", "Green", "Handle Group: 8+8 ", "ABC_010_0010"}};
    OrderedMap groups = {{"8+8", "Green"}};
    std::vector<std::filesystem::path> written;
};

TEST_F(WriteMarkerOutputs, GroupedWritesTheEdlThenTheLog)
{
    const WrittenMarkerOutputs record = run({1, "Blue", 1, 1}, groups, "\nAvid section\n");
    EXPECT_EQ(record, (WrittenMarkerOutputs{"Reel1_ResolveMarkers+.edl",
                                            "Reel1_ResolveMarkers+.log", "", ""}));
    // file_names gives the record's non-empty names in write order, matching the paths the
    // callback saw.
    EXPECT_EQ(record.file_names(),
              (std::vector<std::string>{"Reel1_ResolveMarkers+.edl", "Reel1_ResolveMarkers+.log"}));
    EXPECT_EQ(written,
              (std::vector<std::filesystem::path>{dir.path() / "Reel1_ResolveMarkers+.edl",
                                                  dir.path() / "Reel1_ResolveMarkers+.log"}));
    // In the grouped EDL the marker's note stays ahead of the colour field.
    EXPECT_EQ(read_all(written[0]),
              "TITLE: Reel1\nFCM: NON-DROP FRAME\n\n"
              "001  001      V     C        01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
              "Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0010 |D:1\n\n");
    // The appendix closes the log.
    EXPECT_THAT(read_all(written[1]), ::testing::EndsWith(":\nGreen: 8+8\n\nAvid section\n"));
}

TEST_F(WriteMarkerOutputs, WithoutGroupsTheLogIsListedButNotWritten)
{
    const MarkerFlags flags{1, "Blue", 1, 1};
    EXPECT_EQ(marker_output_names("Reel1", flags),
              (std::vector<std::string>{"Reel1_ResolveMarkers+.edl", "Reel1_ResolveMarkers+.log"}));
    // With no filtered groups the log is still named beforehand, but its slot in the record stays
    // empty and the folder holds only the EDL.
    EXPECT_EQ(run(flags, {}), (WrittenMarkerOutputs{"Reel1_ResolveMarkers+.edl", "", "", ""}));
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"Reel1_ResolveMarkers+.edl"}));
}

TEST_F(WriteMarkerOutputs, SingleColourWritesOneEdlNamedAfterTheColour)
{
    markers = {{"01:00:02:12", "Orange ish", "", "ABC_010_0010"}};
    // A log flag without grouping writes no log; the colour names the EDL verbatim, space
    // included.
    EXPECT_EQ(run({1, "Orange ish", 0, 1}, groups),
              (WrittenMarkerOutputs{"", "", "Reel1_ResolveMarkersOrange ish.edl", "Orange ish"}));
    EXPECT_EQ(folder_entries(dir.path()),
              (std::vector<std::string>{"Reel1_ResolveMarkersOrange ish.edl"}));
    EXPECT_EQ(read_all(dir.path() / "Reel1_ResolveMarkersOrange ish.edl"),
              "TITLE: Reel1\nFCM: NON-DROP FRAME\n\n"
              "001  001      V     C        01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
              "|C:ResolveColorOrange ish |M:ABC_010_0010 |D:1\n\n");
}

TEST_F(WriteMarkerOutputs, MarkersOffWritesNothing)
{
    EXPECT_EQ(run({0, "Blue", 0, 0}, groups), WrittenMarkerOutputs{});
    EXPECT_TRUE(folder_entries(dir.path()).empty());
    EXPECT_TRUE(written.empty());
}

TEST_F(WriteMarkerOutputs, AColourThatCannotNameAFileWritesNothing)
{
    // "../Blue" is refused before any file is opened, so nothing is created and the callback never
    // runs.
    EXPECT_THROW(run({1, "../Blue", 0, 0}, groups), MarkerColourError);
    EXPECT_TRUE(folder_entries(dir.path()).empty());
    EXPECT_TRUE(written.empty());
}

TEST(WriteMarkerOutputsFailure, AFailedEdlStopsBeforeTheLog)
{
    testing::TempDir dir;
    std::vector<std::filesystem::path> written;
    // The output folder does not exist, so the EDL write throws Error; the log is never tried, no
    // path is reported and the parent temp folder stays empty.
    EXPECT_THROW(
        write_marker_outputs(dir.path() / "missing", "Reel1", {{"01:00:02:12", "Blue", "", "S"}},
                             false, {1, "Blue", 1, 1}, {{"8+8", "Green"}},
                             [&](const std::filesystem::path& path) { written.push_back(path); }),
        Error);
    EXPECT_TRUE(folder_entries(dir.path()).empty());
    EXPECT_TRUE(written.empty());
}

} // namespace
} // namespace platewise::exporting
