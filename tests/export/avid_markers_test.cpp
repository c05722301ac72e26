/*
 * Tests the export of Avid marker lists. `avid_markers_text` renders one tab-separated line per
 * marker, `avid_group_colours` gives each handle group a marker colour in order, and
 * `avid_colours_log_section` reports those choices as text. `is_avid_marker_colour` and
 * `is_avid_marker_track` check names against the accepted sets. `avid_markers_name` and
 * `generate_avid_markers_file` name the output file and write it, replacing old content and
 * failing with `Error` when the folder is missing.
 */
#include "export/avid_markers.h"

#include "core/error.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::exporting {
namespace {

using platewise::testing::read_all;
using platewise::testing::TempDir;
using platewise::testing::write_all;

TEST(AvidMarkersText, WritesSixTabJoinedFieldsPerMarkerByteForByte)
{
    struct Case
    {
        const char* what;
        std::vector<AvidMarker> markers;
        const char* user;
        const char* track;
        const char* expected;
    };
    // The field order is user, timecode, track, colour, comment and a literal 1. Every line ends
    // with LF, including the last one. Nothing is escaped except TAB, CR and LF.
    const Case cases[] = {
        {"one marker",
         {{"01:00:02:12", "red", "ABC_010_0010"}},
         "VFX",
         "V1",
         "VFX\t01:00:02:12\tV1\tred\tABC_010_0010\t1\n"},
        {"markers keep their order, colours and the handle suffix of the comment",
         {{"01:00:02:12", "green", "ABC_010_0010 (handles: 8+8)"},
          {"01:00:01:00", "blue", "ABC_010_0020"}},
         "Assist",
         "TC1",
         "Assist\t01:00:02:12\tTC1\tgreen\tABC_010_0010 (handles: 8+8)\t1\n"
         "Assist\t01:00:01:00\tTC1\tblue\tABC_010_0020\t1\n"},
        {"a drop-frame label keeps its colons",
         {{"00:01:00:02", "white", "A_010"}},
         "VFX",
         "V8",
         "VFX\t00:01:00:02\tV8\twhite\tA_010\t1\n"},
        // TAB, CR and LF each become one space, in the comment and the user alike; CR LF is
        // two characters and so two spaces.
        {"comment and user clean-up",
         {{"01:00:00:00", "cyan", "A\tB\rC\nD\r\nE"}},
         "V\tF\nX",
         "V2",
         "V F X\t01:00:00:00\tV2\tcyan\tA B C D  E\t1\n"},
        {"an empty comment still has its field",
         {{"01:00:00:00", "red", ""}},
         "VFX",
         "V1",
         "VFX\t01:00:00:00\tV1\tred\t\t1\n"},
        {"UTF-8 passes unchanged",
         {{"01:00:00:00", "red", "caf\xc3\xa9_010"}},
         "VFX",
         "V1",
         "VFX\t01:00:00:00\tV1\tred\tcaf\xc3\xa9_010\t1\n"},
        {"no markers, no lines", {}, "VFX", "V1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(avid_markers_text(c.markers, c.user, c.track), c.expected);
    }
}

TEST(AvidMarkersText, GroupColoursFollowTheGroupsOrderAndRepeatAfterEight)
{
    // Every group is given "Blue". The result below ignores these values and keeps only the keys
    // and their order.
    OrderedMap groups;
    for (int i = 1; i <= 10; ++i) {
        groups.emplace_back(std::to_string(i) + "+" + std::to_string(i), "Blue");
    }
    const OrderedMap colours = avid_group_colours(groups);
    // The palette has eight entries and then starts again, so the 9th and 10th groups (indices 8
    // and 9) get red and green.
    const char* expected[] = {"red",    "green", "blue",  "cyan", "magenta",
                              "yellow", "black", "white", "red",  "green"};
    ASSERT_EQ(colours.size(), std::size(expected));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colours[i].first, groups[i].first);
        EXPECT_EQ(colours[i].second, expected[i]);
    }
    EXPECT_TRUE(avid_group_colours({}).empty());
}

TEST(AvidMarkersText, LogSectionNamesEachHandleLengthsColour)
{
    // The section opens with an empty line and a heading, then one "colour: group" line per entry
    // in the given order.
    EXPECT_EQ(avid_colours_log_section({{"10+10", "red"}, {"8+8", "green"}}),
              "\nThe following Avid marker colors were assigned to the handle groups:\n"
              "red: 10+10\n"
              "green: 8+8\n");
}

TEST(AvidMarkersText, KnowsTheEightColoursAndTheNineTracks)
{
    struct Case
    {
        const char* text;
        bool colour;
        bool track;
    };
    // Matching is case-sensitive. V1, V8 and TC1 pass, while V9, A1 and lower-case v1 fail.
    const Case cases[] = {
        {"red", true, false},    {"white", true, false}, {"magenta", true, false},
        {"Red", false, false},  // Media Composer's names are lower case
        {"Blue", false, false}, // a Resolve name is not an Avid one
        {"group", false, false}, {"", false, false},     {"V1", false, true},
        {"V8", false, true},     {"TC1", false, true},   {"V9", false, false},
        {"A1", false, false},    {"v1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_avid_marker_colour(c.text), c.colour);
        EXPECT_EQ(is_avid_marker_track(c.text), c.track);
    }
}

TEST(AvidMarkersFile, ReplacesTheFileWithTheListWithoutByteOrderMark)
{
    TempDir dir;
    const auto path = dir.path() / avid_markers_name("reel1");
    EXPECT_EQ(path.filename(), "reel1_AvidMarkers.txt");
    // The old content is longer than the new list, so any bytes left after a partial overwrite
    // would show. The whole-file comparison also rules out a byte-order mark.
    write_all(path, "an older and longer list than the new one\n");
    const std::vector<AvidMarker> markers = {{"01:00:02:12", "red", "A_010"}};
    generate_avid_markers_file(path, markers, "VFX", "V1");
    EXPECT_EQ(read_all(path), "VFX\t01:00:02:12\tV1\tred\tA_010\t1\n");
}

TEST(AvidMarkersFile, UnwritableFolderFailsAndLeavesNoFile)
{
    TempDir dir;
    // The parent folder "missing" is never created, so the write must fail and must not leave a
    // partial file behind.
    const auto path = dir.path() / "missing" / "cut_AvidMarkers.txt";
    EXPECT_THROW(generate_avid_markers_file(path, {{"01:00:00:00", "red", "A"}}, "VFX", "V1"),
                 Error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace platewise::exporting
