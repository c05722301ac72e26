#include "edit/timecode.h"

#include "edit/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace platewise::edit {
namespace {

TEST(FramesToTimecode, WorkedExamples)
{
    struct Case
    {
        double frames;
        double rate;
        const char* expected;
    };
    const Case cases[] = {
        {90000, 25, "01:00:00:00"},
        {24, 25, "00:00:00:24"},
        {9000000, 25, "100:00:00:00"},  // hours neither wrap at 24 nor stop at two digits
        {86400, 23.976, "01:00:00:00"}, // labels count 24 a second, not clock time
        {1800, 29.97, "00:01:00:00"},
        {107892, 29.97, "00:59:56:12"}, // an hour of clock time is not an hour of labels
        {538, 29.97, "00:00:17:28"},
        {539, 29.97, "00:00:17:29"},
        {540, 29.97, "00:00:18:00"},
        {215784, 59.94, "00:59:56:24"},
        {-1, 25, "-1:59:59:24"}, // the sign takes one of the two digit places
        {-90000, 25, "-1:00:00:00"},
        {0, 25, "00:00:00:00"},
        {-0.0, 25, "00:00:00:00"}, // a negative zero is no negative count
        {12.5, 25, "00:00:00:12"}, // 12.5 frames: the tie goes to the even frame
        {13.5, 25, "00:00:00:14"},
        {48, 24.5, "00:00:02:00"}, // 24.5 counts at 24: ties to even
        {26, 25.5, "00:00:01:00"}, // 25.5 counts at 26
        {1439, 24, "00:00:59:23"},
        {1440, 24, "00:01:00:00"},
        {86399, 24, "00:59:59:23"},
        {86400, 24, "01:00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " at " + std::to_string(c.rate));
        EXPECT_EQ(frames_to_timecode(c.frames, c.rate), c.expected);
    }
}

TEST(FramesToTimecode, DropFrameLabelsSkipNumbersAtMinuteStarts)
{
    struct Case
    {
        double frames;
        double rate;
        const char* expected;
    };
    const Case cases[] = {
        // 29.97: labels :00 and :01 are skipped in every minute but each tenth.
        {0, 29.97, "00:00:00:00"},
        {1799, 29.97, "00:00:59:29"},
        {1800, 29.97, "00:01:00:02"},
        {1801, 29.97, "00:01:00:03"},
        {3597, 29.97, "00:01:59:29"},
        {3598, 29.97, "00:02:00:02"},
        {17981, 29.97, "00:09:59:29"},
        {17982, 29.97, "00:10:00:00"}, // the tenth minute keeps its first labels
        {17983, 29.97, "00:10:00:01"},
        {19781, 29.97, "00:10:59:29"},
        {19782, 29.97, "00:11:00:02"},
        {107892, 29.97, "01:00:00:00"},
        {539460, 29.97, "05:00:00:00"},
        {30, 30, "00:00:01:00"},
        {1800, 30, "00:01:00:02"}, // only the nominal rate counts
        // 59.94: four labels a minute.
        {3599, 59.94, "00:00:59:59"},
        {3600, 59.94, "00:01:00:04"},
        {35963, 59.94, "00:09:59:59"},
        {35964, 59.94, "00:10:00:00"},
        {215784, 59.94, "01:00:00:00"},
        // 119.88: eight labels a minute.
        {7199, 119.88, "00:00:59:119"},
        {7200, 119.88, "00:01:00:08"},
        {71927, 119.88, "00:09:59:119"},
        {71928, 119.88, "00:10:00:00"},
        {431568, 119.88, "01:00:00:00"},
        // Drop-frame counting exists at no other rate, nor for a negative count.
        {86400, 23.976, "01:00:00:00"},
        {90000, 25, "01:00:00:00"},
        {1800, 29, "00:01:02:02"},
        {-1, 29.97, "-1:59:59:29"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " at " + std::to_string(c.rate));
        EXPECT_EQ(frames_to_timecode(c.frames, c.rate, true), c.expected);
    }
}

TEST(FramesToTimecode, DropFrameLabelsRoundTripAndNeverUseASkippedLabel)
{
    for (const double rate : {29.97, 59.94, 119.88}) {
        SCOPED_TRACE(rate);
        const int nominal = static_cast<int>(std::nearbyint(rate));
        const int dropped = nominal / 15;
        long long previous = -1;
        // Twenty minutes and a little more: two ten-minute blocks and the turn of the third.
        for (long long count = 0; count < 1200LL * nominal + 50; ++count) {
            const std::string tc = frames_to_timecode(static_cast<double>(count), rate, true);
            ASSERT_EQ(timecode_to_frames(tc, rate, true), count) << tc;
            const int minutes = std::stoi(tc.substr(3, 2));
            const int seconds = std::stoi(tc.substr(6, 2));
            const int frame = std::stoi(tc.substr(9));
            ASSERT_FALSE(minutes % 10 != 0 && seconds == 0 && frame < dropped) << tc;
            // Labels follow each other without gaps other than the skipped ones.
            const long long label = ((minutes * 60LL) + seconds) * nominal + frame;
            ASSERT_EQ(label - previous,
                      (seconds == 0 && frame == dropped && minutes % 10) ? dropped + 1 : 1)
                << tc;
            previous = label;
        }
    }
}

TEST(FramesToTimecode, AbsentOrZeroRateCountsAsTwentyFive)
{
    EXPECT_EQ(frames_to_timecode(90000, std::nullopt), "01:00:00:00");
    EXPECT_EQ(frames_to_timecode(90000, 0.0), "01:00:00:00");
    EXPECT_EQ(frames_to_timecode(90000), "01:00:00:00");
}

TEST(FramesToTimecode, UnknownWhenNoTimecodeCanBeComputed)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::optional<double> frames;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {std::nullopt, 25}, {nan, 25},   {inf, 25},      {-inf, 25},
        {100, nan},         {100, inf},  {1e308, 1e-10}, // nominal rate 0
        {100, 0.4},         {1e300, 25},                 // beyond 2^126 frames
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frames_to_timecode(c.frames, c.rate), "Unknown");
    }
}

TEST(FramesToTimecode, HoursBeyondAnyIntegerAreWrittenInFull)
{
    // 3600 * 25 * 2^70 frames: hours = 2^70 exactly, beyond a 64-bit integer.
    const double frames = 90000.0 * std::ldexp(1.0, 70);
    EXPECT_EQ(frames_to_timecode(frames, 25), "1180591620717411303424:00:00:00");
}

TEST(FramesToTimecode, FrameFieldStaysBelowTheNominalRate)
{
    for (const double rate : {23.976, 29.97, 59.94}) {
        const int nominal = static_cast<int>(std::nearbyint(rate));
        int highest = -1;
        for (int frames = 0; frames < 200000; frames += 7) {
            const std::string tc = frames_to_timecode(frames, rate);
            const int ff = std::stoi(tc.substr(tc.rfind(':') + 1));
            highest = std::max(highest, ff);
        }
        SCOPED_TRACE(rate);
        EXPECT_EQ(highest, nominal - 1);
    }
}

TEST(TimecodeRoundTrip, EveryStandardRateGivesBackTheCount)
{
    // Counts spread over every magnitude up to 10^12, plus the frames either side of whole
    // seconds, minutes and hours, where rounding and the carry would show.
    std::vector<long long> counts;
    for (long long p = 1; p <= 1000000000000LL; p *= 10) {
        for (long long k = 1; k < 10; ++k) {
            counts.push_back(p * k);
            counts.push_back(p * k - 1);
            counts.push_back(p * k + 1);
        }
    }
    counts.push_back(0);
    counts.push_back(1000000000000LL);
    unsigned long long state = 12345;
    for (int i = 0; i < 3000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        counts.push_back(static_cast<long long>((state >> 11) % 1000000000001ULL));
    }
    for (const double rate : standard_frame_rates) {
        const auto nominal = static_cast<long long>(std::nearbyint(rate));
        for (const long long unit : {1LL, 60LL, 3600LL, 3600LL * 1000000LL}) {
            for (long long k = 1; k <= 5; ++k) {
                const long long edge = unit * nominal * k;
                counts.push_back(edge - 1);
                counts.push_back(edge);
            }
        }
        for (const long long count : counts) {
            if (count < 0 || count > 1000000000000LL) {
                continue;
            }
            const std::string tc = frames_to_timecode(static_cast<double>(count), rate);
            ASSERT_EQ(timecode_to_frames(tc, rate), count) << tc << " at " << rate;
        }
    }
}

TEST(TimecodeToFrames, CountsWithTheNominalRate)
{
    struct Case
    {
        const char* timecode;
        double rate;
        long long expected;
    };
    const Case cases[] = {
        {"01:00:00:00", 25, 90000},
        {"00:01:00:02", 29.97, 1802}, // the two directions disagree
                                      // at 29.97
        {"00:01:00:00", 29.97, 1800}, // without the flag drop-frame labels count like any
        {"00:00:01:00", 23.976, 24},
        {"00:00:01:00", 24.5, 24}, // ties to even
        {"00:00:01:00", 25.5, 26},
        {"00:00:00:30", 25, 30}, // fields are not range-checked
        {"00:75:00:00", 25, 112500},
        {"100:00:00:00", 25, 9000000},
        {"-1:59:59:24", 25, -1},
        {"0:0:0:0", 25, 0},
        {"007:00:00:00", 1, 25200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timecode);
        EXPECT_EQ(timecode_to_frames(c.timecode, c.rate), c.expected);
    }
}

TEST(TimecodeToFrames, ReadsDropFrameLabelsWhenAsked)
{
    struct Case
    {
        const char* timecode;
        double rate;
        long long expected;
    };
    const Case cases[] = {
        {"00:01:00:02", 29.97, 1800},   {"00:00:59:29", 29.97, 1799},
        {"00:10:00:00", 29.97, 17982},  {"01:00:00:00", 29.97, 107892},
        {"00:01:00:00", 29.97, 1798}, // a skipped label reads as the frames before it
        {"01:00:00:00", 59.94, 215784}, {"01:00:00:00", 119.88, 431568},
        {"01:00:00:00", 25, 90000}, // no drop-frame counting at 25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timecode);
        EXPECT_EQ(timecode_to_frames(c.timecode, c.rate, true), c.expected);
    }
}

TEST(TimecodeToFrames, RejectsAnythingButFourWholeNumbers)
{
    struct Case
    {
        const char* timecode;
        double rate;
    };
    const Case cases[] = {
        {"Unknown", 25},
        {"", 25},
        {"01:00:00", 25},
        {"01:00:00:00:00", 25},
        {"01:00:00;00", 25},
        {"01:00:00.00", 25},
        {"01:00:00:", 25},
        {"01:00: 00:00", 25},
        {"+1:00:00:00", 25},
        {"-:00:00:00", 25},
        {"--1:00:00:00", 25},
        {"01:00:00:0x", 25},
        {"\xd9\xa1:00:00:00", 25}, // ARABIC-INDIC DIGIT ONE is no ASCII digit
        {"99999999999999999999:00:00:00", 25},
        {"1000000000000000:00:00:00", 25}, // counts beyond a 64-bit integer
        {"01:00:00:00", std::numeric_limits<double>::quiet_NaN()},
        {"01:00:00:00", std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timecode);
        EXPECT_THROW(timecode_to_frames(c.timecode, c.rate), TimecodeError);
    }
}

TEST(ComputeMidTimecode, LandsOnTheMiddleFrame)
{
    struct Case
    {
        const char* in_tc;
        const char* out_tc;
        double rate;
        const char* expected;
    };
    const Case cases[] = {
        {"01:00:00:00", "01:00:05:00", 25.0, "01:00:02:12"},
        {"01:00:00:00", "01:00:05:01", 25.0, "01:00:02:13"},  // odd length rounds down
        {"00:00:00:00", "00:00:00:01", 25.0, "00:00:00:00"},  // one frame long
        {"00:00:00:00", "00:00:00:02", 25.0, "00:00:00:01"},  // the later central frame
        {"01:00:00:00", "01:00:05:00", 29.97, "01:00:02:15"}, // counts at 30
        {"00:00:00:00", "00:00:01:00", 23.976, "00:00:00:12"},
        {"-1:59:59:24", "00:00:00:00", 25.0, "-1:59:59:24"}, // floor, not toward zero
        {"-1:59:59:22", "00:00:00:00", 25.0, "-1:59:59:23"}, // -3 and 0: floor(-1.5)
        {"23:59:59:24", "24:00:00:02", 25.0, "24:00:00:00"}, // hours do not wrap
        {"00:00:00:50", "00:00:00:50", 25.0, "00:00:02:00"}, // out-of-range fields add up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in_tc) + " to " + c.out_tc);
        EXPECT_EQ(compute_mid_timecode(c.in_tc, c.out_tc, c.rate), c.expected);
    }
}

TEST(ComputeMidTimecode, DropFrameReadsAndWritesDropFrameLabels)
{
    struct Case
    {
        const char* in_tc;
        const char* out_tc;
        double rate;
        const char* expected;
    };
    const Case cases[] = {
        // 58 frames across the turn of minute 3: counted at 30 the middle would be 01:03:00:00,
        // a label drop-frame counting skips.
        {"01:02:59:00", "01:03:01:00", 29.97, "01:02:59:29"},
        {"00:00:59:28", "00:01:00:04", 29.97, "00:01:00:02"}, // 4 frames: the third
        {"00:00:59:28", "00:01:00:03", 29.97, "00:00:59:29"},
        {"00:09:59:28", "00:10:00:02", 29.97, "00:10:00:00"}, // the tenth minute drops nothing
        {"01:00:00:00", "01:00:05:00", 29.97, "01:00:02:15"},
        {"00:00:59:58", "00:01:00:06", 59.94, "00:01:00:04"},
        {"00:00:59:118", "00:01:00:10", 119.88, "00:01:00:08"},
        {"01:02:59:00", "01:03:01:00", 25.0, "01:03:00:00"}, // no drop-frame counting at 25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in_tc) + " to " + c.out_tc);
        EXPECT_EQ(compute_mid_timecode(c.in_tc, c.out_tc, c.rate, true), c.expected);
    }
    // Without the flag the same event is counted at 30 throughout.
    EXPECT_EQ(compute_mid_timecode("01:02:59:00", "01:03:01:00", 29.97), "01:03:00:00");
}

TEST(ComputeMidTimecode, DefaultRateIsTwentyFive)
{
    EXPECT_EQ(compute_mid_timecode("01:00:00:00", "01:00:05:00"), "01:00:02:12");
}

TEST(ComputeMidTimecode, FailuresGoToTheCaller)
{
    struct Case
    {
        const char* in_tc;
        const char* out_tc;
        double rate;
    };
    const Case cases[] = {
        {"Unknown", "01:00:05:00", 25},
        {"01:00:00:00", "Unknown", 25},
        {"01:00:00:00", "01:00:05:00", 0},   // nominal rate 0
        {"01:00:00:00", "01:00:05:00", 0.4}, // rounds to 0 as well
        {"01:00:00:00", "01:00:05:00", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in_tc) + " to " + c.out_tc);
        EXPECT_THROW(compute_mid_timecode(c.in_tc, c.out_tc, c.rate), TimecodeError);
    }
}

} // namespace
} // namespace platewise::edit
