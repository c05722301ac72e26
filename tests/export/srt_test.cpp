#include "export/srt.h"

#include "core/error.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::exporting {
namespace {

using platewise::testing::read_all;
using platewise::testing::TempDir;

TEST(SrtTime, CountsFramesAtTheExactRateToTheNearestMillisecond)
{
    struct Case
    {
        long long frames;
        double rate;
        long long expected_ms;
    };
    const Case cases[] = {
        {0, 25.0, 0},
        {1, 25.0, 40},
        {90000, 25.0, 3600000},   // an hour at 25
        {1, 24.0, 42},            // 41.667
        {2, 24.0, 83},            // 83.333
        {1, 23.976, 42},          // 41.708: 1001/24
        {86400, 23.976, 3603600}, // 01:00:00:00 of labels is 3603.6 s of clock time
        {12, 23.976, 501},        // 500.5 exactly: a half rounds up
        {1, 29.97, 33},           // 33.367
        {3, 29.97, 100},          // 100.1
        {107892, 29.97, 3599996}, // an hour of drop-frame labels: 3599.9964 s
        {1, 59.94, 17},           // 16.683
        {60, 60.0, 1000},
        {1, 50.0, 20},
        {3, 12.5, 240},  // a rate that is neither whole nor NTSC, as given
        {-1, 25.0, -40}, // before the start: the caller decides
        {1, 0.0, 40},    // no usable rate counts as 25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " at " + std::to_string(c.rate));
        EXPECT_EQ(frames_to_milliseconds(c.frames, c.rate), c.expected_ms);
    }
}

TEST(SrtTime, WritesHoursMinutesSecondsCommaMilliseconds)
{
    struct Case
    {
        long long ms;
        const char* expected;
    };
    const Case cases[] = {
        {0, "00:00:00,000"},        {5005, "00:00:05,005"},       {3603600, "01:00:03,600"},
        {86399999, "23:59:59,999"}, {360000000, "100:00:00,000"}, // hours grow past two digits
        {-40, "00:00:00,000"},                                    // SubRip has no negative times
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(srt_time(c.ms), c.expected);
    }
}

TEST(SrtText, NumbersCuesFromOneByteForByte)
{
    struct Case
    {
        const char* what;
        std::vector<SrtCue> cues;
        const char* expected;
    };
    const Case cases[] = {
        {"two cues",
         {{0, 5005, "ABC_010_0010 (handles: 8+8)"}, {5005, 7007, "ABC_010_0020"}},
         "1\n00:00:00,000 --> 00:00:05,005\nABC_010_0010 (handles: 8+8)\n\n"
         "2\n00:00:05,005 --> 00:00:07,007\nABC_010_0020\n\n"},
        // An empty line inside a text would end the cue: line ends become spaces.
        {"line ends in a text",
         {{0, 40, "A\r\nB\nC\rD"}},
         "1\n00:00:00,000 --> 00:00:00,040\nA  B C D\n\n"},
        {"no cues, an empty file", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(srt_text(c.cues), c.expected);
    }
}

TEST(SrtFile, WritesTheCaptionsWholeWithoutByteOrderMark)
{
    TempDir dir;
    const auto path = dir.path() / srt_name("reel1");
    EXPECT_EQ(path.filename(), "reel1.srt");
    generate_srt_file(path, {{0, 40, "A_010"}});
    EXPECT_EQ(read_all(path), "1\n00:00:00,000 --> 00:00:00,040\nA_010\n\n");
}

TEST(SrtFile, UnwritableFolderFailsAndLeavesNoFile)
{
    TempDir dir;
    const auto path = dir.path() / "missing" / "cut.srt";
    EXPECT_THROW(generate_srt_file(path, {{0, 40, "A"}}), Error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace platewise::exporting
