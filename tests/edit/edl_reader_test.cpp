#include "edit/edl_reader.h"

#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platewise::edit {
namespace {

using namespace std::string_literals;

using Times = std::vector<std::pair<std::string, std::string>>;

Times record_times(const SourceEvents& events)
{
    Times times;
    for (const Clip& clip : events.clips) {
        times.emplace_back(clip.in_tc, clip.out_tc);
    }
    return times;
}

std::string failure_of(std::string_view bytes)
{
    try {
        extract_edl_clips(bytes, "test.edl");
    } catch (const Error& e) {
        return e.what();
    }
    return "(no failure)";
}

const std::string no_clips_failure = "Error parsing EDL file: No valid clips found in EDL file";

void write_bytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A cut line with the given record in and out.
std::string cut(const char* number, const char* record_in, const char* record_out)
{
    return std::string(number) + "  AX       V     C        00:00:00:00 00:00:05:00 " + record_in +
           " " + record_out + "\n";
}

TEST(EdlEventScan, KeepsTheRecordSideOfEveryEventLine)
{
    struct Case
    {
        const char* name;
        std::string text;
        Times expected;
    };
    const Case cases[] = {
        {"plain cut line",
         "TITLE: T\nFCM: NON-DROP FRAME\n"
         "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n",
         {{"01:00:00:00", "01:00:05:00"}}},
        {"audio events sit among the video events in file order",
         cut("001", "01:00:00:00", "01:00:01:00") +
             "002  AX       A     C        00:00:00:00 00:00:05:00 01:00:01:00 01:00:02:00\n"
             "003  AX       AA    C        00:00:00:00 00:00:05:00 01:00:02:00 01:00:03:00\n"
             "004  AX       VAC   C        00:00:00:00 00:00:05:00 01:00:03:00 01:00:04:00\n",
         {{"01:00:00:00", "01:00:01:00"},
          {"01:00:01:00", "01:00:02:00"},
          {"01:00:02:00", "01:00:03:00"},
          {"01:00:03:00", "01:00:04:00"}}},
        {"tracks other than V, A and C letters are not events",
         "001  AX       A2    C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "002  AX       V1    C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "003  AX       AA/V  C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "004  AX       B     C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n" +
             cut("005", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"a transition keeps only the cut that opens it",
         cut("001", "01:00:00:00", "01:00:00:00") +
             "001  BX       V     D    030 00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n"
             "002  CX       V     W001 010 00:00:00:00 00:00:05:00 01:00:05:00 01:00:06:00\n",
         {{"01:00:00:00", "01:00:00:00"}}},
        {"lower-case track or edit type is not an event",
         "001  AX       v     C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "002  AX       V     c        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n" +
             cut("003", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"semicolon, point and one-digit hours are not timecodes",
         "001  AX  V  C  00:00:00:00 00:00:05:00 02:00:00;00 02:00:05;00\n"
         "002  AX  V  C  00:00:00:00 00:00:05:00 02:00:00.00 02:00:05.00\n"
         "003  AX  V  C  00:00:00:00 00:00:05:00 2:00:00:00 2:00:05:00\n" +
             cut("004", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"leading white space, Unicode spaces included, is allowed",
         "   \t001  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n"
         "\xe3\x80\x80"
         "002\xc2\xa0"
         "AX\xe2\x80\x83V C 00:00:00:00 00:00:05:00 01:00:05:00 01:00:06:00\n",
         {{"01:00:00:00", "01:00:05:00"}, {"01:00:05:00", "01:00:06:00"}}},
        {"a zero-width space is no white space",
         "001\xe2\x80\x8b"
         "AX  V  C  00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n" +
             cut("002", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"event numbers are ASCII digits only",
         "\xd9\xa1  AX  V  C  00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "001a AX  V  C  00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n" +
             cut("002", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"file order, repeats and overlaps stay; no range checks",
         cut("002", "01:00:10:00", "01:00:12:00") + cut("001", "01:00:00:00", "01:00:05:00") +
             cut("001", "01:00:03:00", "01:00:99:99"),
         {{"01:00:10:00", "01:00:12:00"},
          {"01:00:00:00", "01:00:05:00"},
          {"01:00:03:00", "01:00:99:99"}}},
        {"text after the record out is ignored, even a further digit",
         "001  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:001 trailing\n"
         "002  AX  V  C  00:00:00:00 00:00:05:00 01:00:05:00 01:00:06:00* note  \n",
         {{"01:00:00:00", "01:00:05:00"}, {"01:00:05:00", "01:00:06:00"}}},
        {"the first three timecodes must stand alone",
         "001  AX  V  C  00:00:00:000 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "002  AX  V  C  00:00:00:00 00:00:05:00 02:00:00:00\n" +
             cut("003", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"reel names may hold any character but white space",
         "001  \xc3\x84X-\x01#  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n",
         {{"01:00:00:00", "01:00:05:00"}}},
        {"LF, CR and CR LF all end lines",
         "TITLE: T\r" + cut("001", "01:00:00:00", "01:00:01:00").substr(0, 76) + "\r\n" +
             cut("002", "01:00:01:00", "01:00:02:00").substr(0, 76) + "\r" +
             cut("003", "01:00:02:00", "01:00:03:00"),
         {{"01:00:00:00", "01:00:01:00"},
          {"01:00:01:00", "01:00:02:00"},
          {"01:00:02:00", "01:00:03:00"}}},
        {"no line end after the last event",
         cut("001", "01:00:00:00", "01:00:05:00").substr(0, 76),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"a byte-order mark before an event on the first line",
         "\xef\xbb\xbf" + cut("001", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"invalid UTF-8 bytes are dropped, not replaced",
         "0\xff"
         "01  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:0\x80"
         "0:05:00\n",
         {{"01:00:00:00", "01:00:05:00"}}},
        {"NUL bytes are characters like any other",
         "001  AX\0  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n"
         "002  AX  V  C  00:00:00:00 00:00:05:00 02:00:00:00 02:0\0:05:00\n"s,
         {{"01:00:00:00", "01:00:05:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record_times(extract_edl_clips(c.text, "test.edl")), c.expected);
    }
}

TEST(EdlEventScan, EveryClipCarriesTheRateAndTheFileCarriesTheFlag)
{
    const SourceEvents events =
        extract_edl_clips("FCM: DROP FRAME\n" + cut("001", "01:00:00:00", "01:00:05:29") +
                              cut("002", "01:00:05:29", "01:00:07:00"),
                          "test.edl");
    EXPECT_TRUE(events.drop_frame);
    ASSERT_EQ(events.clips.size(), 2u);
    for (const Clip& clip : events.clips) {
        EXPECT_EQ(clip.frame_rate, 29.97);
    }
}

TEST(EdlEventScan, FailsWithoutEventLines)
{
    const std::string texts[] = {
        "",
        "\xef\xbb\xbf",
        "TITLE: EMPTY\nFCM: NON-DROP FRAME\n\n* COMMENT 01:00:00:00 01:00:05:00\n",
        // An EDL written wholly with semicolons before the frame field.
        "TITLE: DF\n001  AX  V  C  00:00:00;00 00:00:05;00 01:00:00;00 01:00:05;00\n",
        std::string(1000, '\n'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(failure_of(text), no_clips_failure);
    }
}

TEST(EdlFrameRate, ChoosesTheSmallestStandardRateAnyHintSupports)
{
    const auto frames_up_to = [](const char* ff) {
        return "001  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:" + std::string(ff) +
               "\n";
    };
    struct Case
    {
        const char* name;
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"no hint at all", "TITLE: NOTHING\n", 25.0},
        {"frame fields never above 22", frames_up_to("22"), 24.0},
        {"frame fields reaching 23", frames_up_to("23"), 23.976},
        {"frame fields reaching 24", frames_up_to("24"), 25.0},
        {"frame fields reaching 28", frames_up_to("28"), 25.0},
        {"frame fields reaching 29, also for 30-frame material", frames_up_to("29"), 29.97},
        {"frame fields reaching 48", frames_up_to("48"), 29.97},
        {"frame fields reaching 49", frames_up_to("49"), 50.0},
        {"frame fields reaching 58", frames_up_to("58"), 50.0},
        {"frame fields reaching 59", frames_up_to("59"), 59.94},
        {"59 with the drop-frame mark", "FCM: DROP FRAME\n" + frames_up_to("59"), 29.97},
        {"the drop-frame mark alone", "FCM: DROP FRAME\n", 29.97},
        {"the mark is case-sensitive", "fcm: drop frame\n" + frames_up_to("59"), 59.94},
        {"timecodes in comments count", "* LOC: 01:00:00:23 RED\n", 23.976},
        {"a timecode may start inside a longer digit run", "123:45:67:59\n", 59.94},
        {"timecodes do not overlap", "00:00:00:00:59:59:59\n", 24.0},
        {"the frame digits of a timecode can start a mention", "00:00:00:24fps\n", 24.0},
        {"25FPS in a clip name beats frame fields of 29",
         frames_up_to("29") + "* FROM CLIP NAME: A001_25FPS.MOV\n", 25.0},
        {"30 fps beats frame fields of 59", "* SHOT AT 30 fps\n" + frames_up_to("59"), 30.0},
        {"FRAME RATE: 23.98 matches 23.976", "FRAME RATE: 23.98\n" + frames_up_to("29"), 23.976},
        {"frames per second", "* 50 frames per second\n" + frames_up_to("59"), 50.0},
        {"frame per sec, no spaces", "*50framepersec\n" + frames_up_to("59"), 50.0},
        {"Hz", "* 50Hz\n" + frames_up_to("59"), 50.0},
        {"no word boundary needed", "x25fpsx\n" + frames_up_to("29"), 25.0},
        {"mixed case", "25FpS\n" + frames_up_to("29"), 25.0},
        {"frame rate with colons and spaces", "framerate:: \t:25\n" + frames_up_to("29"), 25.0},
        {"a rate far from a standard one is kept", "* 12 fps\n", 12.0},
        {"within 0.5 of a standard rate it snaps", "* 23.6 fps\n", 23.976},
        {"0.5 away is too far", "* 24.5 fps\n", 24.5},
        {"the most frequent unusual rate", "12fps 14fps 14fps\n", 14.0},
        {"equal counts: the first in candidate order", "12fps 14fps\n", 12.0},
        {"fps mentions come before frame rate mentions", "frame rate: 14\n12fps\n", 12.0},
        {"frame rate mentions come before per-second ones", "14 frames per second\nframe rate 12\n",
         12.0},
        {"a number ends at the second point", "12.34.5fps\n", 34.5},
        {"Unicode white space before the word",
         "* 12\xe3\x80\x80"
         "fps\n",
         12.0},
        {"fps and Hz mentions keep their text order", "14Hz 12fps\n", 14.0},
        {"1 and 240 are candidates", "240fps 240fps 1fps\n", 240.0},
        {"numbers outside 1 to 240 are ignored", "0.99fps 240.5fps 1000fps 0fps\n", 25.0},
        {"ASCII digits only",
         "\xd9\xa2\xd9\xa5"
         "fps\n",
         25.0},
        {"a byte-order mark hides nothing",
         "\xef\xbb\xbf"
         "12fps\n",
         12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detect_edl_frame_rate_in_text(c.text), c.expected);
    }
}

TEST(EdlDropFrame, LooksForTheExactMark)
{
    struct Case
    {
        std::string text;
        bool expected;
    };
    const Case cases[] = {
        {"FCM: DROP FRAME\n", true},
        {"FCM: NON-DROP FRAME\n", false},
        {"TITLE: NO FCM\n", false},
        {"FCM: NON-DROP FRAME\nFCM: DROP FRAME\n", true},
        {"FCM:  DROP FRAME\n", false},
        {"fcm: drop frame\n", false},
        {"* NOTE FCM: DROP FRAMES\n", true}, // anywhere in the text
        {"FCM: DROP\xff FRAME\n", true},     // the invalid byte is dropped first
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detect_drop_frame_in_text(c.text), c.expected);
    }
}

TEST(EdlFiles, ReadsAFileByPath)
{
    testing::TempDir dir;
    const auto path = dir.path() / "cut.edl";
    write_bytes(path, "FCM: DROP FRAME\r\n" + cut("001", "01:00:00:00", "01:00:05:29"));
    const SourceEvents events = extract_edl_clips(path);
    EXPECT_EQ(record_times(events), (Times{{"01:00:00:00", "01:00:05:29"}}));
    EXPECT_TRUE(events.drop_frame);
    EXPECT_TRUE(detect_drop_frame(path));
    EXPECT_EQ(detect_edl_frame_rate(path), 29.97);
}

TEST(EdlFiles, FilesThatCannotBeReadFailOrFallBack)
{
    testing::TempDir dir;
    const auto big = dir.path() / "huge.edl";
    write_bytes(big, cut("001", "01:00:00:00", "01:00:05:29"));
    // Sparse: no real data is written, yet the size is past the bound.
    std::filesystem::resize_file(big, max_edl_file_size + 1);
    struct Case
    {
        std::filesystem::path path;
        const char* detail;
    };
    const Case cases[] = {
        {dir.path() / "missing.edl", "Cannot open"},
        {dir.path(), "it is a folder"},
        {big, "is larger than 256 MiB, too large for an EDL file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        try {
            extract_edl_clips(c.path);
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("Error parsing EDL file: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.detail), std::string::npos) << what;
            EXPECT_NE(what.find(c.path.filename().string()), std::string::npos) << what;
        }
        EXPECT_EQ(detect_edl_frame_rate(c.path), 25.0);
        EXPECT_FALSE(detect_drop_frame(c.path));
    }
}

TEST(EdlFiles, RealEditDecisionLists)
{
    PW_REQUIRE_TESTDATA();
    struct Expected
    {
        int clips; // 0: no event lines, the reader fails
        double rate;
        bool drop_frame;
        std::pair<std::string, std::string> first;
        std::pair<std::string, std::string> last;
    };
    // Worked out from the files' text: counts of event lines, highest frame fields, mentions.
    const std::map<std::string, Expected> expected = {
        {"edl-genius/070816_EG101_HEISTS_ROUGH_CUT_SOURCES_PART 1.edl",
         {537, 29.97, true, {"01:00:00:00", "01:00:00:25"}, {"01:11:35:14", "01:11:39:04"}}},
        // Events only on tracks A7 to A10.
        {"edl-genius/12_16 TL01 MUSIC.edl", {0, 29.97, true, {}, {}}},
        // Drop frame, but frame fields only reach 28: 25 is the smaller match.
        {"edl-genius/cmx3600.edl",
         {9, 25.0, true, {"01:00:00:00", "01:00:06:17"}, {"01:00:40:25", "01:00:47:15"}}},
        {"edl-genius/cmx3600_5994.edl",
         {9, 29.97, true, {"01:00:00:00", "01:00:06:34"}, {"01:00:40:50", "01:00:47:30"}}},
        {"edl-genius/file32.edl",
         {9, 25.0, true, {"01:00:00:00", "01:00:06:17"}, {"01:00:40:25", "01:00:47:15"}}},
        {"edl-genius/pull001_201109_exr.edl",
         {3, 24.0, false, {"01:00:00:00", "01:00:06:17"}, {"01:00:10:21", "01:00:20:07"}}},
        {"otio-cmx3600-adapter/25fps.edl",
         {4, 25.0, false, {"00:00:00:00", "00:00:06:11"}, {"00:00:17:22", "00:00:19:21"}}},
        {"otio-cmx3600-adapter/avid_example.edl",
         {2, 24.0, false, {"00:59:53:11", "00:59:54:18"}, {"00:59:54:18", "00:59:56:20"}}},
        {"otio-cmx3600-adapter/cdl.edl",
         {2, 24.0, false, {"00:00:00:00", "00:00:01:07"}, {"00:00:01:07", "00:00:02:14"}}},
        {"otio-cmx3600-adapter/dissolve_test.edl",
         {3, 24.0, false, {"01:00:00:00", "01:00:00:09"}, {"01:00:00:19", "01:00:00:20"}}},
        {"otio-cmx3600-adapter/dissolve_test_3.edl",
         {3, 23.976, false, {"01:00:00:00", "01:00:02:13"}, {"01:00:03:19", "01:00:05:17"}}},
        {"otio-cmx3600-adapter/dissolve_test_4.edl",
         {6, 23.976, false, {"01:04:11:17", "01:04:12:23"}, {"01:04:25:23", "01:04:31:14"}}},
        {"otio-cmx3600-adapter/gap_test.edl",
         {3, 24.0, false, {"00:00:00:00", "00:00:01:00"}, {"00:00:04:06", "00:00:05:06"}}},
        {"otio-cmx3600-adapter/multi_audio.edl",
         {1, 24.0, false, {"00:00:00:00", "00:56:55:22"}, {"00:00:00:00", "00:56:55:22"}}},
        {"otio-cmx3600-adapter/no_spaces_test.edl",
         {9, 24.0, false, {"00:59:53:11", "00:59:54:18"}, {"01:00:26:11", "01:00:37:04"}}},
        {"otio-cmx3600-adapter/nucoda_example.edl",
         {2, 24.0, false, {"00:59:53:11", "00:59:54:18"}, {"00:59:54:18", "00:59:56:20"}}},
        {"otio-cmx3600-adapter/premiere_example.edl",
         {2, 24.0, false, {"00:59:53:11", "00:59:54:18"}, {"00:59:54:18", "00:59:56:20"}}},
        {"otio-cmx3600-adapter/screening_example.edl",
         {9, 24.0, false, {"00:59:53:11", "00:59:54:18"}, {"01:00:26:11", "01:00:37:04"}}},
        {"otio-cmx3600-adapter/speed_effects.edl",
         {548, 23.976, false, {"01:00:00:00", "01:00:05:06"}, {"01:20:54:06", "01:21:03:18"}}},
        {"otio-cmx3600-adapter/speed_effects_small.edl",
         {5, 24.0, false, {"01:00:00:00", "01:00:05:06"}, {"01:11:31:16", "01:11:33:04"}}},
        {"otio-cmx3600-adapter/timecode_mismatch.edl",
         {20, 25.0, false, {"00:00:00:00", "00:00:06:11"}, {"00:01:09:01", "00:01:11:14"}}},
        {"otio-cmx3600-adapter/transition_duration.edl",
         {4, 24.0, false, {"01:00:48:20", "01:00:53:06"}, {"01:00:59:09", "01:01:05:20"}}},
        {"otio-cmx3600-adapter/wipe_test.edl",
         {3, 24.0, false, {"01:00:00:00", "01:00:00:09"}, {"01:00:00:19", "01:00:00:20"}}},
        {"pycmx/INS4_R1_010417.edl",
         {287, 23.976, false, {"01:00:00:00", "01:00:08:00"}, {"01:19:16:13", "01:19:18:13"}}},
        {"pycmx/INS4_R1_DX_092117.edl",
         {325, 23.976, false, {"01:00:00:00", "01:00:08:00"}, {"01:18:12:13", "01:18:14:13"}}},
        // Source frame fields of 24 to 27 outvote the 23.976 material.
        {"pycmx/INS4_R3_DX_092117.edl",
         {335, 25.0, false, {"03:00:00:00", "03:00:08:00"}, {"03:20:28:15", "03:20:30:15"}}},
        {"pycmx/ISSUE_14_conform_edl_issue_01.edl",
         {3, 23.976, false, {"01:00:06:20", "01:00:08:22"}, {"01:01:41:13", "01:01:42:14"}}},
        {"pycmx/ISSUE_14_conform_edl_issue_02.edl",
         {10, 23.976, false, {"02:04:48:10", "02:04:56:06"}, {"02:18:29:17", "02:18:32:23"}}},
        {"pycmx/ISSUE_14_conform_edl_issue_03.edl",
         {42, 23.976, false, {"01:00:20:23", "01:00:36:17"}, {"01:12:22:02", "01:12:23:19"}}},
        {"pycmx/ISSUE_19_unusual01.edl",
         {38, 23.976, false, {"00:00:00:00", "00:00:04:06"}, {"00:02:48:21", "00:02:51:09"}}},
        {"pycmx/STP R1 v082517.edl",
         {250, 23.976, false, {"01:00:00:00", "01:00:08:00"}, {"01:16:55:20", "01:16:57:20"}}},
        {"pycmx/TEST.edl",
         {34, 23.976, false, {"01:00:00:00", "01:04:24:06"}, {"01:14:13:07", "01:16:55:17"}}},
        {"pycmx/ToD_R4_LOCK3.1_030618_Video.edl",
         {376, 23.976, false, {"04:00:00:00", "04:00:08:00"}, {"04:20:10:01", "04:20:12:01"}}},
        {"pycmx/cdl_example01.edl",
         {39, 23.976, false, {"02:13:08:12", "02:13:10:00"}, {"02:14:50:13", "02:14:52:08"}}},
        {"pycmx/cdl_frmc_example01.edl",
         {1, 24.0, false, {"01:00:00:00", "01:00:04:06"}, {"01:00:00:00", "01:00:04:06"}}},
        {"pycmx/cdl_frmc_example02.edl",
         {25, 23.976, false, {"01:00:00:00", "01:00:03:16"}, {"01:04:30:19", "01:04:43:04"}}},
        {"pycmx/test_24psf.edl",
         {10, 25.0, false, {"00:00:00:00", "00:00:59:24"}, {"00:02:10:21", "00:02:40:22"}}},
        {"pycmx/test_25.edl",
         {11, 25.0, false, {"00:00:00:00", "00:00:59:24"}, {"00:02:10:21", "00:02:40:22"}}},
        {"pycmx/test_edl_cdl.edl",
         {3, 24.0, false, {"01:00:00:00", "01:00:02:00"}, {"01:00:04:00", "01:00:06:00"}}},
    };
    const std::filesystem::path root = testdata / "edl";
    std::size_t checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".edl") {
            continue;
        }
        const std::string name = entry.path().lexically_relative(root).generic_string();
        SCOPED_TRACE(name);
        const auto row = expected.find(name);
        if (row == expected.end()) {
            // A file added to the samples since: it must at least read cleanly.
            try {
                EXPECT_FALSE(extract_edl_clips(entry.path()).clips.empty());
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), no_clips_failure);
            }
            continue;
        }
        ++checked;
        const Expected& want = row->second;
        EXPECT_EQ(detect_edl_frame_rate(entry.path()), want.rate);
        EXPECT_EQ(detect_drop_frame(entry.path()), want.drop_frame);
        if (want.clips == 0) {
            try {
                extract_edl_clips(entry.path());
                ADD_FAILURE() << "no failure";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), no_clips_failure);
            }
            continue;
        }
        const SourceEvents events = extract_edl_clips(entry.path());
        ASSERT_EQ(events.clips.size(), static_cast<std::size_t>(want.clips));
        EXPECT_EQ(events.drop_frame, want.drop_frame);
        EXPECT_EQ(record_times(events).front(), want.first);
        EXPECT_EQ(record_times(events).back(), want.last);
        for (const Clip& clip : events.clips) {
            EXPECT_EQ(clip.frame_rate, want.rate);
        }
    }
    EXPECT_EQ(checked, expected.size()) << "a sample file listed here is missing";
}

} // namespace
} // namespace platewise::edit
