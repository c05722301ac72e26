#include "export/subcap.h"

#include "edit/subcap_reader.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platewise::exporting {
namespace {

using edit::Clip;
using platewise::testing::read_all;
using platewise::testing::TempDir;
using platewise::testing::write_all;

Clip cue(const char* in_tc, const char* out_tc)
{
    return {in_tc, out_tc, std::nullopt};
}

TEST(SubcapWriter, WritesHeaderCuesSuffixAndEmptyTextsByteForByte)
{
    const std::vector<Clip> clips = {cue("01:00:00:00", "01:00:05:00"),
                                     cue("01:00:05:00", "01:00:09:12"),
                                     cue("01:00:09:12", "01:00:10:00")};
    const OrderedMap handles = {{"abc_010_0010", "8"}, {"abc_010_0020", "8+8"}};
    // Names abc_010_0010 (has handle data), abc_010_0030 (has none); the third cue has no name.
    EXPECT_EQ(subcap_text(clips, {"abc_010_0010", "abc_010_0030"}, true, handles),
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
              "<end subtitles>\n");
    // Without the suffix switch no handle text is added; names beyond the events are dropped.
    EXPECT_EQ(subcap_text({clips[0]}, {"abc_010_0010", "abc_010_0020"}, false, handles),
              "@ This file is written with Platewise\n\n<begin subtitles>\n"
              "01:00:00:00 01:00:05:00\nabc_010_0010\n\n<end subtitles>\n");
    EXPECT_EQ(subcap_text({}, {"abc_010_0010"}, true, handles),
              "@ This file is written with Platewise\n\n<begin subtitles>\n<end subtitles>\n");
}

TEST(SubcapWriter, RoundTripsThroughTheReader)
{
    TempDir dir;
    const std::vector<Clip> clips = {cue("00:59:58:00", "01:00:00:00"),
                                     cue("10:00:00:00", "10:00:00:01")};
    const auto path = dir.path() / "reel1_SubCap.txt";
    write_all(path, "old content that is longer than the new one");
    generate_subcap_file(path, clips, {"abc_010 0010"}, false, {});
    const std::string bytes = read_all(path);
    EXPECT_EQ(bytes, subcap_text(clips, {"abc_010 0010"}, false, {}));
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // The reader gives back the events, each with its cue text (the first only has one).
    std::vector<Clip> read_back = clips;
    read_back[0].codes.push_back({edit::CodeKind::cue, "abc_010 0010", {}, {}});
    EXPECT_EQ(edit::parse_subcap_file(path), read_back);
}

TEST(SubcapWriter, UnwritableFolderFailsAndLeavesNoFile)
{
    TempDir dir;
    const auto path = dir.path() / "missing" / "cut_SubCap.txt";
    EXPECT_THROW(generate_subcap_file(path, {cue("01:00:00:00", "01:00:01:00")}, {}, false, {}),
                 Error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace platewise::exporting
