// Hostile and broken input: each case must end quickly with a clear failure or a correct result.
// The megabytes are there to catch a scan that goes back over the text: it would take hours.
#include "edit/edl_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace platewise::edit {
namespace {

const std::string no_clips_failure = "Error parsing EDL file: No valid clips found in EDL file";
const std::string event_start = "001  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00";
constexpr std::size_t megabyte = 1024 * 1024;

// Whole copies of `unit`, at least `total_bytes` long.
std::string repeated(std::string_view unit, std::size_t total_bytes)
{
    std::string text(unit);
    text.reserve(2 * total_bytes + unit.size());
    while (text.size() < total_bytes) {
        text.append(text); // doubling: quick even in a debug build
    }
    return text;
}

// The number of clips, or -1 when the reader failed with the no-clips message; any other
// failure fails the test.
int clip_count(const std::string& bytes)
{
    try {
        return static_cast<int>(extract_edl_clips(bytes, "bad.edl").clips.size());
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), no_clips_failure);
        return -1;
    }
}

TEST(EdlBadInput, LongLinesAndRepetitionStayLinear)
{
    struct Case
    {
        const char* name;
        std::string text;
        int clips;
        double rate;
    };
    // Two numbers taking turns: every line is an event of its own.
    const std::string many_events =
        repeated(event_start + "\n002" + event_start.substr(3) + "\n", megabyte);
    const Case cases[] = {
        {"an event, then tens of megabytes on the same line",
         event_start + std::string(20 * megabyte, 'x'), 1, 24.0},
        {"one endless run of digits", repeated("1", 2 * megabyte) + "fps", -1, 25.0},
        {"points between digits", repeated("1.", megabyte) + "fps", -1, 25.0},
        {"a number, then megabytes of white space", "1" + repeated(" ", 2 * megabyte) + "fps", -1,
         1.0},
        {"megabytes of Unicode white space between fields",
         "001" + repeated("\xe3\x80\x80", megabyte) +
             "AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00",
         1, 24.0},
        {"frame after frame", repeated("frame ", megabyte), -1, 25.0},
        {"frame rate, then megabytes of colons", "frame rate" + repeated(":", 2 * megabyte) + "50",
         -1, 50.0},
        {"timecodes run together", repeated("00:00:00:00:", megabyte), -1, 24.0},
        {"a reel name of megabytes",
         "001  " + repeated("R", 2 * megabyte) +
             "  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00",
         1, 24.0},
        {"a hundred thousand unusual rate mentions", repeated("12fps 13fps ", megabyte / 2), -1,
         12.0},
        {"NUL bytes only", std::string(2 * megabyte, '\0'), -1, 25.0},
        {"line ends only", repeated("\r\n\r", megabyte), -1, 25.0},
        {"invalid bytes only", repeated("\xff\xfe\xc3", megabyte), -1, 25.0},
        {"many short event lines", many_events,
         static_cast<int>(many_events.size() / (event_start.size() + 1)), 24.0},
        {"many lines of one event", repeated(event_start + "\n", megabyte), 1, 24.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clip_count(c.text), c.clips);
        EXPECT_EQ(detect_edl_frame_rate_in_text(c.text), c.rate);
    }
}

TEST(EdlBadInput, BinaryJunkFailsCleanly)
{
    std::mt19937 random(20240229);
    std::string junk(megabyte, '\0');
    for (char& byte : junk) {
        byte = static_cast<char>(random() & 0xFF);
    }
    EXPECT_EQ(clip_count(junk), -1);
    // A binary file with an event line tucked between its junk still gives that event.
    const std::string mixed = junk + "\n" + event_start + "\n" + junk;
    EXPECT_EQ(clip_count(mixed), 1);
}

} // namespace
} // namespace platewise::edit
