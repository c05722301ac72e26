/*
 * Tests the marker EDL export. `markers_text` writes a TITLE line, an FCM line saying DROP FRAME
 * or NON-DROP FRAME, and an empty line, then one event per marker. An event is a numbered line
 * that repeats the marker's timecode four times, a comment line, and an empty line.
 * `generate_markers_file` writes that text to a path, replacing any old file and leaving no
 * temporary file. The name helpers build file names from a base name and a colour, and reject
 * colours with `MarkerColourError` when they contain path separators or a NUL.
 */
#include "export/marker_edl.h"

#include "core/error.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace platewise::exporting {
namespace {

using platewise::testing::folder_entries;
using platewise::testing::read_all;
using ::testing::HasSubstr;

TEST(MarkersText, WritesEachMarkerAsItIsGivenByteForByte)
{
    struct Case
    {
        const char* what;
        const char* base_name;
        bool drop;
        std::vector<Marker> markers;
        const char* expected;
    };
    // A marker's fields are its timecode, colour, note and name. The note goes verbatim before
    // "|C:ResolveColor" plus the colour, followed by "|M:" plus the name and "|D:1". A "|" inside
    // a name and padding spaces pass through unchanged.
    const Case cases[] = {
        {"one marker",
         "Reel1",
         false,
         {{"01:00:02:12", "Blue", "", "ABC_010_0010"}},
         "TITLE: Reel1\n"
         "FCM: NON-DROP FRAME\n"
         "\n"
         "001  001      V     C        01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
         "|C:ResolveColorBlue |M:ABC_010_0010 |D:1\n"
         "\n"},
        {"a note goes before the colour field; numbers count from 001",
         "Reel1",
         false,
         {{"01:00:02:12", "Green", "Handle Group: 8+8 ", "ABC_010_0010"},
          {"01:00:05:00", "Blue", "", "ABC_010_0020"}},
         "TITLE: Reel1\n"
         "FCM: NON-DROP FRAME\n"
         "\n"
         "001  001      V     C        01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
         "Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0010 |D:1\n"
         "\n"
         "002  001      V     C        01:00:05:00 01:00:05:00 01:00:05:00 01:00:05:00\n"
         "|C:ResolveColorBlue |M:ABC_010_0020 |D:1\n"
         "\n"},
        {"drop frame: the header says so",
         "cut",
         true,
         {{"01:02:59:29", "Red", "", "S"}},
         "TITLE: cut\n"
         "FCM: DROP FRAME\n"
         "\n"
         "001  001      V     C        01:02:59:29 01:02:59:29 01:02:59:29 01:02:59:29\n"
         "|C:ResolveColorRed |M:S |D:1\n"
         "\n"},
        {"colours, names and titles outside the palette are written unchanged",
         "my reel",
         false,
         {{"01:00:00:01", "Orange ish", "", "ABC 010 | left"},
          {"01:00:00:03", "Orange ish", "", "  padded  "}},
         "TITLE: my reel\n"
         "FCM: NON-DROP FRAME\n"
         "\n"
         "001  001      V     C        01:00:00:01 01:00:00:01 01:00:00:01 01:00:00:01\n"
         "|C:ResolveColorOrange ish |M:ABC 010 | left |D:1\n"
         "\n"
         "002  001      V     C        01:00:00:03 01:00:00:03 01:00:00:03 01:00:00:03\n"
         "|C:ResolveColorOrange ish |M:  padded   |D:1\n"
         "\n"},
        {"no markers: the header alone",
         "Reel1",
         false,
         {},
         "TITLE: Reel1\nFCM: NON-DROP FRAME\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(markers_text(c.base_name, c.drop, c.markers), c.expected);
    }
}

TEST(MarkersText, NumbersEventsWithAtLeastThreeDigits)
{
    // 1000 identical markers are written, so only the event numbers tell the events apart.
    const std::vector<Marker> markers(1000, Marker{"01:00:00:00", "Blue", "", "S"});
    const std::string content = markers_text("cut", false, markers);
    const std::string mid = " 01:00:00:00 01:00:00:00 01:00:00:00 01:00:00:00\n";
    for (const char* number : {"001", "010", "099", "100", "999", "1000"}) {
        SCOPED_TRACE(number);
        EXPECT_THAT(content,
                    HasSubstr("\n" + std::string(number) + "  001      V     C       " + mid));
    }
    // At 1000 the number grows to four digits rather than being cut. The two spaces after it stay,
    // so the rest of the line shifts right by one character. The text still ends with the event's
    // empty line.
    EXPECT_THAT(content, ::testing::EndsWith("1000  001      V     C        01:00:00:00 "
                                             "01:00:00:00 01:00:00:00 01:00:00:00\n"
                                             "|C:ResolveColorBlue |M:S |D:1\n\n"));
}

TEST(MarkersFile, WritesTheTextWholeAndReplacesAnOldFile)
{
    testing::TempDir dir;
    const std::vector<Marker> markers = {{"01:00:02:12", "Blue", "", "ABC_010_0010"}};
    const auto path = dir.path() / "Reel1_ResolveMarkersBlue.edl";
    // The old content is longer than the new text, so a write that did not truncate would leave
    // its tail behind.
    std::ofstream(path) << "an older, longer file that must not survive in part\n";
    generate_markers_file(path, "Reel1", false, markers);
    EXPECT_EQ(read_all(path),
              "TITLE: Reel1\nFCM: NON-DROP FRAME\n\n"
              "001  001      V     C        01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
              "|C:ResolveColorBlue |M:ABC_010_0010 |D:1\n\n");
    // No temporary file is left beside it.
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"Reel1_ResolveMarkersBlue.edl"});
}

TEST(MarkersFile, AFolderThatCannotBeWrittenFailsNamingTheFile)
{
    testing::TempDir dir;
    // A plain file that serves as a parent that is not a folder, for the second case.
    std::ofstream(dir.path() / "plain file") << "x";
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
            generate_markers_file(c.folder / "R_ResolveMarkersBlue.edl", "R", false,
                                  {{"01:00:00:00", "Blue", "", "S"}});
            ADD_FAILURE() << "expected a write error";
        } catch (const Error& error) {
            // In both cases the error message must name the file it tried to write.
            EXPECT_THAT(error.what(), HasSubstr("R_ResolveMarkersBlue.edl"));
        }
    }
}

TEST(MarkersFileNames, NameTheColourOrTheGrouping)
{
    // The base name keeps its dot. The grouped name uses "+", and a single-colour name embeds the
    // colour verbatim, spaces included.
    EXPECT_EQ(grouped_markers_name("cut.v2"), "cut.v2_ResolveMarkers+.edl");
    EXPECT_EQ(single_colour_markers_name("cut.v2", "Orange ish"),
              "cut.v2_ResolveMarkersOrange ish.edl");
    const std::vector<std::string> colours = {"../../elsewhere/x", "a/b",
                                              std::string("Blue\0x", 6)};
    for (const std::string& colour : colours) {
        SCOPED_TRACE(colour);
        EXPECT_THROW(single_colour_markers_name("cut", colour), MarkerColourError);
    }
}

} // namespace
} // namespace platewise::exporting
