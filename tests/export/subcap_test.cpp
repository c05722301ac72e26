/*
 * Tests the SubCap writer. subcap_text builds a header line, a blank line and a begin marker, then
 * one block per cue (a "start end" line, the text line, a blank line), then an end marker.
 * generate_subcap_file writes those bytes to a path, and edit::parse_subcap_file reads them back
 * into clips. The cases cover empty texts, timecodes passed through unchecked, an empty cue list,
 * replacing a longer old file, and a folder that does not exist.
 */
#include "export/subcap.h"

#include "core/error.h"
#include "edit/subcap_reader.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::exporting {
namespace {

using platewise::testing::read_all;
using platewise::testing::TempDir;
using platewise::testing::write_all;

TEST(SubcapWriter, WritesHeaderCuesAndEmptyTextsByteForByte)
{
    struct Case
    {
        const char* what;
        std::vector<Cue> cues;
        const char* expected;
    };
    // An empty text still gets its own empty line before the separating blank line, so the third
    // cue's block ends in three newlines in a row.
    const Case cases[] = {
        {"texts as given, an empty text keeps its line",
         {{"01:00:00:00", "01:00:05:00", "abc_010_0010 (handles: 8)"},
          {"01:00:05:00", "01:00:09:12", "abc_010_0030"},
          {"01:00:09:12", "01:00:10:00", ""}},
         "@ This file is written with Platewise\n"
         "\n"
         "<begin subtitles>\n"
         "01:00:00:00 01:00:05:00\n"
         "abc_010_0010 (handles: 8)\n"
         "\n"
         "01:00:05:00 01:00:09:12\n"
         "abc_010_0030\n"
         "\n"
         "01:00:09:12 01:00:10:00\n"
         "\n"
         "\n"
         "<end subtitles>\n"},
        {"timecodes exactly as the cues hold them",
         {{"1:00:00:00", "01:00:05:00x", "a b"}},
         "@ This file is written with Platewise\n\n<begin subtitles>\n"
         "1:00:00:00 01:00:05:00x\na b\n\n<end subtitles>\n"},
        {"no cues",
         {},
         "@ This file is written with Platewise\n\n<begin subtitles>\n<end subtitles>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(subcap_text(c.cues), c.expected);
    }
}

// The write and the reader must agree, so the bytes are checked first and then parsed back into
// clips.
TEST(SubcapWriter, RoundTripsThroughTheReader)
{
    TempDir dir;
    const std::vector<Cue> cues = {{"00:59:58:00", "01:00:00:00", "abc_010 0010"},
                                   {"10:00:00:00", "10:00:00:01", ""}};
    const auto path = dir.path() / "reel1_SubCap.txt";
    // The old content is longer than the new output, so the exact byte match afterwards shows the
    // file is replaced whole rather than overwritten in place with a stale tail.
    write_all(path, "old content that is longer than the new one");
    generate_subcap_file(path, cues);
    const std::string bytes = read_all(path);
    EXPECT_EQ(bytes, "@ This file is written with Platewise\n\n<begin subtitles>\n"
                     "00:59:58:00 01:00:00:00\nabc_010 0010\n\n"
                     "10:00:00:00 10:00:00:01\n\n\n<end subtitles>\n");
    // The reader gives back the events, each with its cue text (the first only has one).
    std::vector<edit::Clip> read_back = {{"00:59:58:00", "01:00:00:00", std::nullopt},
                                         {"10:00:00:00", "10:00:00:01", std::nullopt}};
    // Only the first clip gets a cue code; the second cue's text is empty and comes back with no
    // codes at all.
    read_back[0].codes.push_back({edit::CodeKind::cue, "abc_010 0010", {}, {}});
    EXPECT_EQ(edit::parse_subcap_file(path), read_back);
}

TEST(SubcapWriter, UnwritableFolderFailsAndLeavesNoFile)
{
    TempDir dir;
    // The "missing" folder is never created, so the write has to throw Error and leave no partial
    // file at the path.
    const auto path = dir.path() / "missing" / "cut_SubCap.txt";
    EXPECT_THROW(generate_subcap_file(path, {{"01:00:00:00", "01:00:01:00", ""}}), Error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace platewise::exporting
