/*
 * Checks the EDL reader from outside: `extract_edl_clips` turns EDL text or a file into a
 * `SourceEvents` whose clips carry record in and out, a frame rate and, on request, a source
 * range, plus a drop-frame flag and an optional rate slip, while `detect_edl_frame_rate_in_text`,
 * `detect_drop_frame_in_text` and their path forms answer one question each without building
 * clips. Most tests are tables of cases run under `SCOPED_TRACE`, so a failure names its case.
 * Small helpers build cut lines and reduce results to comparable values. The last test compares
 * every shared sample EDL against the reading recorded beside it as JSON.
 */
#include "edit/edl_reader.h"

#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace platewise::edit {
namespace {

using namespace std::string_literals;

using Times = std::vector<std::pair<std::string, std::string>>;

// Reduces the events to (record in, record out) pairs in clip order, so cases compare only the
// record side; vector equality checks count and order together.
Times record_times(const SourceEvents& events)
{
    // Filled in the same order as `events.clips`, so an event read out of order shows as a
    // mismatch, not as a missing pair.
    Times times;
    for (const Clip& clip : events.clips) {
        times.emplace_back(clip.in_tc, clip.out_tc);
    }
    return times;
}

// Gives the message of the `Error` the reader throws, or "(no failure)" when it returns normally,
// so a missing failure shows up as a readable mismatch in `EXPECT_EQ`; an exception of any other
// type is not caught here and fails the test.
std::string failure_of(std::string_view bytes)
{
    try {
        extract_edl_clips(bytes, "test.edl");
    } catch (const Error& e) {
        return e.what();
    }
    // Reached only when the call above returned clips; the text cannot equal any real message
    // because it lacks the "Error parsing EDL file: " prefix.
    return "(no failure)";
}

// Compared whole, so both the prefix and the wording of the no-clips failure are part of what
// these tests pin down.
const std::string no_clips_failure = "Error parsing EDL file: No valid clips found in EDL file";

// Binary mode writes "\r\n" and other bytes exactly as given, with no newline translation on any
// platform.
void write_bytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    // The size is passed explicitly, so NUL bytes inside `bytes` are written too.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A cut line with the given record in and out.
std::string cut(const char* number, const char* record_in, const char* record_out)
{
    // With a three-digit number the line is 76 characters before its "\n": 3 for the number, 26
    // for the padded reel, track and edit type, 12 for each source timecode with its space, 11
    // plus a space plus 11 for the record side. Later cases take `substr(0, 76)` to drop that line
    // end.
    return std::string(number) + "  AX       V     C        00:00:00:00 00:00:05:00 " + record_in +
           " " + record_out + "\n";
}

// Each case lists lines the scanner must take or refuse; `expected` holds the record side of just
// the accepted picture lines, in file order.
TEST(EdlEventScan, KeepsTheRecordSideOfEveryEventLine)
{
    struct Case
    {
        const char* name;
        // A `std::string`, not `const char*`, so a case can hold embedded NUL bytes.
        std::string text;
        Times expected;
    };
    // Hex escapes are split from following text ("\xe3\x80\x80" "002") because an escape would
    // otherwise swallow the next hex digits, such as the "0" of an event number. The NUL case ends
    // in the `s` suffix so its embedded "\0" bytes stay in the string; a plain literal would end
    // at the first one.
    const Case cases[] = {
        {"plain cut line",
         "TITLE: T\nFCM: NON-DROP FRAME\n"
         "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n",
         {{"01:00:00:00", "01:00:05:00"}}},
        // Sound edits would shift every later shot name: only picture lines are events.
        {"tracks with a V, or exactly B, are picture; the rest is sound",
         "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 01:00:01:00\n"
         "002  AX       A     C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:01:00\n"
         "003  AX       AA    C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:01:00\n"
         "004  AX       A2    C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:01:00\n"
         "005  AX       A1234 C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:01:00\n"
         "006  AX       C     C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:01:00\n"
         "007  AX       V1    C        00:00:00:00 00:00:05:00 01:00:01:00 01:00:02:00\n"
         "008  AX       AA/V  C        00:00:00:00 00:00:05:00 01:00:02:00 01:00:03:00\n"
         "009  AX       A2/V  C        00:00:00:00 00:00:05:00 01:00:03:00 01:00:04:00\n"
         "010  AX       B     C        00:00:00:00 00:00:05:00 01:00:04:00 01:00:05:00\n"
         "011  AX       VAC   C        00:00:00:00 00:00:05:00 01:00:05:00 01:00:06:00\n",
         {{"01:00:00:00", "01:00:01:00"},
          {"01:00:01:00", "01:00:02:00"},
          {"01:00:02:00", "01:00:03:00"},
          {"01:00:03:00", "01:00:04:00"},
          {"01:00:04:00", "01:00:05:00"},
          {"01:00:05:00", "01:00:06:00"}}},
        {"tracks with other characters are not events",
         "001  AX       AB    C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "002  AX       V-1   C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "003  AX       BX    C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n" +
             cut("004", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"lower-case track or edit type is not an event",
         "001  AX       v     C        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "002  AX       V     c        00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n" +
             cut("003", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
        {"one-digit hours and other separators are not timecodes",
         "003  AX  V  C  00:00:00:00 00:00:05:00 2:00:00:00 2:00:05:00\n"
         "004  AX  V  C  00:00:00:00 00:00:05:00 02:00:00,00 02:00:05,00\n"
         "005  AX  V  C  00:00:00:00 00:00:05:00 02:00:00/00 02:00:05/00\n" +
             cut("006", "01:00:00:00", "01:00:05:00"),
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
        {"file order, repeats after other events and overlaps stay; no range checks",
         cut("002", "01:00:10:00", "01:00:12:00") + cut("001", "01:00:00:00", "01:00:05:00") +
             cut("003", "01:00:05:00", "01:00:06:00") + cut("001", "01:00:03:00", "01:00:99:99"),
         {{"01:00:10:00", "01:00:12:00"},
          {"01:00:00:00", "01:00:05:00"},
          {"01:00:05:00", "01:00:06:00"},
          {"01:00:03:00", "01:00:99:99"}}},
        {"an optional field after the edit type must be digits or B",
         "001  AX  V  D    03A 00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "002  AX  V  K    BB  00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "003  AX  V  W001 010 020 00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n"
         "004  AX  V  C001X 00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n" +
             cut("005", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}}},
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
        // Not UTF-8: the bytes are letters of another encoding, so an event line broken by one
        // is no event line, and the others read as they would in UTF-8.
        {"bytes of another encoding are letters, not dropped",
         "0\xff"
         "01  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:0\x80"
         "0:05:00\n"
         "002  Sc\xe8ne  V  C  00:00:00:00 00:00:05:00 02:00:00:00 02:00:05:00\n",
         {{"02:00:00:00", "02:00:05:00"}}},
        {"NUL bytes are characters like any other",
         "001  AX\0  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n"
         "002  AX  V  C  00:00:00:00 00:00:05:00 02:00:00:00 02:0\0:05:00\n"s,
         {{"01:00:00:00", "01:00:05:00"}}},
    };
    // Every case holds at least one picture event, so the reader must not throw; a throw here
    // would end the whole test, not just one case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name only matters to failure messages, which none of these cases reach.
        EXPECT_EQ(record_times(extract_edl_clips(c.text, "test.edl")), c.expected);
    }
}

// Consecutive picture lines with the same event number form one event spanning the earliest record
// in and latest record out of the run. Comments, sound lines, blank and other lines between them
// do not break the run, but a different picture event does.
TEST(EdlEventScan, LinesOfOneEditAreOneEvent)
{
    struct Case
    {
        const char* name;
        std::string text;
        Times expected;
    };
    const Case cases[] = {
        // The zero-length cut line and the D line: one event spanning the incoming shot.
        {"dissolve",
         cut("001", "01:00:00:00", "01:00:02:00") + cut("002", "01:00:02:00", "01:00:02:00") +
             "002  BX       V     D    030 00:00:00:00 00:00:05:00 01:00:02:00 01:00:04:00\n" +
             cut("003", "01:00:04:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:02:00"},
          {"01:00:02:00", "01:00:04:00"},
          {"01:00:04:00", "01:00:05:00"}}},
        {"wipe",
         cut("001", "01:00:00:00", "01:00:00:00") +
             "001  CX       V     W001 010 00:00:00:00 00:00:05:00 01:00:00:00 01:00:06:00\n",
         {{"01:00:00:00", "01:00:06:00"}}},
        {"key: background line, then the key with a duration",
         "001  BL       V     K B      00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n"
         "001  KX       V     K    000 00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n",
         {{"01:00:00:00", "01:00:05:00"}}},
        {"the earliest in and the latest out of the run's lines",
         cut("004", "01:00:03:00", "01:00:04:00") + cut("004", "01:00:01:00", "01:00:02:00") +
             cut("004", "01:00:02:00", "01:00:05:00"),
         {{"01:00:01:00", "01:00:05:00"}}},
        {"comments, sound-only lines and other lines do not break the run",
         cut("001", "01:00:00:00", "01:00:00:00") +
             "* FROM CLIP NAME: A001C002\n"
             "001  AX       AA    C        00:00:00:00 00:00:05:00 01:00:00:00 01:00:09:00\n"
             "002  AX       A     C        00:00:00:00 00:00:05:00 01:00:00:00 01:00:09:00\n"
             "M2   AX       048.0                00:00:00:00\n"
             "\n"
             "001  BX       V     D    030 00:00:00:00 00:00:05:00 01:00:00:00 01:00:03:00\n",
         {{"01:00:00:00", "01:00:03:00"}}},
        {"event numbers compare as numbers",
         cut("1", "01:00:00:00", "01:00:01:00") + cut("0001", "01:00:01:00", "01:00:02:00") +
             cut("000000", "01:00:02:00", "01:00:03:00") + cut("0", "01:00:03:00", "01:00:04:00") +
             cut("10", "01:00:04:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:02:00"},
          {"01:00:02:00", "01:00:04:00"},
          {"01:00:04:00", "01:00:05:00"}}},
        {"a repeated number after another picture event is a new event",
         cut("001", "01:00:00:00", "01:00:01:00") + cut("002", "01:00:01:00", "01:00:02:00") +
             cut("001", "01:00:02:00", "01:00:03:00"),
         {{"01:00:00:00", "01:00:01:00"},
          {"01:00:01:00", "01:00:02:00"},
          {"01:00:02:00", "01:00:03:00"}}},
    };
    // Same shape as the first table; only the expected merging differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record_times(extract_edl_clips(c.text, "test.edl")), c.expected);
    }
}

// Source ranges come only when `SourceRanges::read` is passed. The reel comes from the event line,
// the clip name from a "FROM CLIP NAME" comment after it (trimmed on both sides, as "A001C003 take
// 2" shows) or, for a dissolve's incoming line, from "TO CLIP NAME". A name below a sound line
// belongs to no picture event.
TEST(EdlEventScan, KeepsEachEventsSourceRange)
{
    struct Expected
    {
        const char* reel;
        // `std::nullopt` where no name comment applies to the event, as for the wipe whose only
        // name is the outgoing clip's.
        std::optional<std::string> clip_name;
        const char* source_in;
        const char* source_out;
    };
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Expected> expected;
    };
    // In the dissolve case the merged event keeps the incoming line's reel and source range (B002,
    // 20:00:09:15 to 20:00:12:00), not the zero-length cut's.
    const Case cases[] = {
        {"reel, source in and out, and the clip name of the comment below",
         "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 01:00:02:00\n"
         "*  FROM CLIP NAME:   A001C003 take 2  \n"
         "* FROM CLIP: /media/A001C003.mov\n"
         "002  B002 V     C        20:00:00:00 20:00:01:00 01:00:02:00 01:00:03:00\n",
         {{"A001", "A001C003 take 2", "10:00:10:00", "10:00:12:00"},
          {"B002", std::nullopt, "20:00:00:00", "20:00:01:00"}}},
        {"a dissolve: the incoming line and its TO CLIP NAME",
         "001  A001 V     C        10:00:12:00 10:00:12:00 01:00:00:00 01:00:00:00\n"
         "001  B002 V     D    010 20:00:09:15 20:00:12:00 01:00:00:00 01:00:02:10\n"
         "* FROM CLIP NAME:  A001C003\n"
         "* TO CLIP NAME:  B002C004\n",
         {{"B002", "B002C004", "20:00:09:15", "20:00:12:00"}}},
        {"a wipe whose only name is the outgoing clip's, given above its second line",
         "001  A001 V     C        10:00:12:00 10:00:12:00 01:00:00:00 01:00:00:00\n"
         "* FROM CLIP NAME:  A001C003\n"
         "001  B002 V     W001 010 20:00:00:00 20:00:02:00 01:00:00:00 01:00:02:00\n",
         {{"B002", std::nullopt, "20:00:00:00", "20:00:02:00"}}},
        {"source timecodes written with ';' or '.' are kept in the colon form",
         "001  A001 V     C        10:00:10;00 10.00.12.00 01:00:00;00 01:00:02;00\n",
         {{"A001", std::nullopt, "10:00:10:00", "10:00:12:00"}}},
        {"the clip name below a sound line is not the picture's",
         "001  A001 V     C        10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
         "002  S001 A     C        30:00:00:00 30:00:01:00 01:00:00:00 01:00:01:00\n"
         "* FROM CLIP NAME:  sound.wav\n",
         {{"A001", std::nullopt, "10:00:00:00", "10:00:01:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left out unless asked for.
        for (const Clip& clip : extract_edl_clips(c.text, "test.edl").clips) {
            EXPECT_FALSE(clip.source);
        }
        const SourceEvents events = extract_edl_clips(c.text, "test.edl", SourceRanges::read);
        // `ASSERT` so that indexing `events.clips[i]` below stays in range; on a size mismatch the
        // rest of this case is skipped.
        ASSERT_EQ(events.clips.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& source = events.clips[i].source;
            // `ASSERT` again, so the dereferences below run only when a source range is present.
            ASSERT_TRUE(source);
            EXPECT_EQ(source->reel, c.expected[i].reel);
            EXPECT_EQ(source->clip_name, c.expected[i].clip_name);
            EXPECT_EQ(source->in_tc, c.expected[i].source_in);
            EXPECT_EQ(source->out_tc, c.expected[i].source_out);
            EXPECT_FALSE(source->frames); // read at the rate in use, not stored
        }
    }
}

// The "FCM: DROP FRAME" mark sets the file's flag, and with record frames reaching 29 each clip
// gets 29.97.
TEST(EdlEventScan, EveryClipCarriesTheRateAndTheFileCarriesTheFlag)
{
    const SourceEvents events =
        extract_edl_clips("FCM: DROP FRAME\n" + cut("001", "01:00:00:00", "01:00:05:29") +
                              cut("002", "01:00:05:29", "01:00:07:00"),
                          "test.edl");
    EXPECT_TRUE(events.drop_frame);
    ASSERT_EQ(events.clips.size(), 2u);
    for (const Clip& clip : events.clips) {
        // `EXPECT_EQ` on doubles compares exactly, so the reader must return a value equal to the
        // literal 29.97, not a computed ratio that rounds differently.
        EXPECT_EQ(clip.frame_rate, 29.97);
    }
}

// Only a semicolon before the frames in a record timecode marks drop frame, on picture or sound
// lines alike; semicolons in source timecodes, before the seconds only, or points mark nothing.
// Every timecode is returned in the colon form.
TEST(EdlEventScan, ReadsTimecodesWrittenWithSemicolonsOrPoints)
{
    // Source in, source out, record in and record out, in that order.
    const auto line = [](const char* number, const char* a, const char* b, const char* c,
                         const char* d) {
        // Builds one picture cut line with all four timecodes given as written, so each case can
        // place a separator in one position only.
        return std::string(number) + "  AX  V  C  " + a + " " + b + " " + c + " " + d + "\n";
    };
    struct Case
    {
        const char* name;
        std::string text;
        Times expected;
        // Checked against both the full read and `detect_drop_frame_in_text`, so the two must
        // agree.
        bool drop_frame;
        // Expected both from `detect_edl_frame_rate_in_text` and on each clip.
        double rate;
    };
    // Rates follow the frame table: in "a typed point" the record frames stay at 00, so every
    // timecode counts and source out 10:00:13:29 gives 29.97 with no drop flag; in "source out
    // only" record out frame 23 gives 23.976. In the last case the 004 lines merge to 01:00:00:00
    // through 02:00:00:00 by time.
    const Case cases[] = {
        {"semicolon before the frames in every position",
         line("001", "00:00:00;00", "00:00:05;00", "01:00:00;00", "01:00:05;00"),
         {{"01:00:00:00", "01:00:05:00"}},
         true,
         29.97},
        {"semicolons between every field",
         line("001", "10;35;42;23", "10;35;47;23", "01;00;00;00", "01;00;05;29"),
         {{"01:00:00:00", "01:00:05:29"}},
         true,
         29.97},
        // Record frames of 22 or less leave the rate to every timecode, this one included.
        {"a typed point",
         line("001", "10:00.08:29", "10:00:13:29", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}},
         false,
         29.97},
        {"source in only",
         line("001", "00;00;00;00", "00:00:05:00", "01:00:00:00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}},
         false,
         24.0},
        {"source out only",
         line("001", "00:00:00:00", "00:00:05;23", "01:00:00:00", "01:00:05:23"),
         {{"01:00:00:00", "01:00:05:23"}},
         false,
         23.976},
        {"record in only",
         line("001", "00:00:00:00", "00:00:05:00", "01:00:00;00", "01:00:05:00"),
         {{"01:00:00:00", "01:00:05:00"}},
         true,
         29.97},
        {"record out only",
         line("001", "00:00:00:00", "00:00:05:00", "01:00:00:00", "01:00:05;00"),
         {{"01:00:00:00", "01:00:05:00"}},
         true,
         29.97},
        {"points in the record timecodes mark nothing",
         line("001", "00:00:00:00", "00:00:05:00", "01.00.00.00", "01.00.05.23"),
         {{"01:00:00:00", "01:00:05:23"}},
         false,
         23.976},
        {"a semicolon before the seconds only marks nothing",
         line("001", "00:00:00:00", "00:00:05:00", "01:00;00:00", "01:00;05:23"),
         {{"01:00:00:00", "01:00:05:23"}},
         false,
         23.976},
        // The drop-frame record gives 59.94 once the frames pass 29.
        {"a drop-frame record reaching frame 53",
         line("001", "00:00:00:00", "00:00:05:00", "01:00:00;00", "01:00:05;53"),
         {{"01:00:00:00", "01:00:05:53"}},
         true,
         59.94},
        {"a sound line's record timecode is on the same timeline",
         line("001", "00:00:00:00", "00:00:05:00", "01:00:00:00", "01:00:05:00") +
             "002  AX  AA  C  00:00:00:00 00:00:05:00 01:00:05;00 01:00:06;00\n",
         {{"01:00:00:00", "01:00:05:00"}},
         true,
         29.97},
        // ";" sorts after ":", so a text comparison would take 01;00 for later than 01:59.
        {"lines of one edit compare by time, not by separator",
         line("004", "00:00:00:00", "00:00:05:00", "01:59:00:00", "02:00:00:00") +
             line("004", "00:00:00:00", "00:00:05:00", "01;00;00;00", "01;00;05;00"),
         {{"01:00:00:00", "02:00:00:00"}},
         true,
         29.97},
    };
    // Each case is checked four ways: record times, the file's flag, the text-only drop detector
    // and the text-only rate, plus the rate on each clip.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceEvents events = extract_edl_clips(c.text, "test.edl");
        EXPECT_EQ(record_times(events), c.expected);
        EXPECT_EQ(events.drop_frame, c.drop_frame);
        EXPECT_EQ(detect_drop_frame_in_text(c.text), c.drop_frame);
        EXPECT_EQ(detect_edl_frame_rate_in_text(c.text), c.rate);
        for (const Clip& clip : events.clips) {
            EXPECT_EQ(clip.frame_rate, c.rate);
        }
    }
}

// Each text holds no accepted picture event and must fail with the no-clips message, including an
// empty text, a byte-order mark alone, timecodes inside a comment, and comma-separated timecodes.
TEST(EdlEventScan, FailsWithoutEventLines)
{
    const std::string texts[] = {
        "",
        "\xef\xbb\xbf",
        "TITLE: EMPTY\nFCM: NON-DROP FRAME\n\n* COMMENT 01:00:00:00 01:00:05:00\n",
        // An EDL written wholly with commas before the frame field.
        "TITLE: DF\n001  AX  V  C  00:00:00,00 00:00:05,00 01:00:00,00 01:00:05,00\n",
        std::string(1000, '\n'),
    };
    for (const std::string& text : texts) {
        // Only the first 40 characters label the trace; `substr` of a shorter string gives the
        // whole text, and of the empty one an empty label.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(failure_of(text), no_clips_failure);
    }
}

// The sound EDL of a turnover chosen instead of the picture one: the message names the file
// and what to choose.
TEST(EdlEventScan, SoundOnlyEdlSaysSoAndNamesTheFile)
{
    // Only sound tracks (AA, A2) are present, so no picture event exists and the reader gives the
    // sound-only message instead of the no-clips one.
    const std::string sound_only =
        "TITLE: REEL1 AUDIO\n"
        "001  AX  AA  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n"
        "002  AX  A2  C  00:00:00:00 00:00:05:00 01:00:05:00 01:00:07:00\n";
    try {
        // A full path is passed, yet the expected message below names just "reel1_audio.edl".
        extract_edl_clips(sound_only, "/turnover/reel1_audio.edl");
        // `FAIL()` returns from the test at once, so the expectation below runs only when the
        // reader threw.
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Error parsing EDL file: \"reel1_audio.edl\" holds only "
                                         "sound events: choose the picture EDL");
    }
}

// With no other hint the highest frame field picks the rate: 22 or less gives 24, 23 gives 23.976,
// 24 gives 25, 25 to 29 give 29.97, 30 to 49 give 50, 50 to 59 give 59.94, and no hint at all
// gives 25. The drop mark gives 29.97 until frames reach 30. A rate mention counts only above the
// highest frame field and snaps to a standard rate when less than 0.5 away.
TEST(EdlFrameRate, ChoosesTheSmallestStandardRateAnyHintSupports)
{
    // Only the record out frame varies; every other frame field is 00, so the given value is the
    // highest frame field in the text.
    const auto frames_up_to = [](const char* ff) {
        return "001  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:" + std::string(ff) +
               "\n";
    };
    // Record frames reaching `record_ff`, source frames reaching `source_ff`, on a line of the
    // given track.
    const auto line_with = [](const char* track, const char* source_ff, const char* record_ff) {
        // Lets a case put a high frame on the source side or on a sound line and check that it is
        // passed over when the picture record frames reach 23.
        return "001  AX  " + std::string(track) + "  C  00:00:00:00 00:00:05:" + source_ff +
               " 01:00:00:00 01:00:05:" + record_ff + "\n";
    };
    struct Case
    {
        const char* name;
        std::string text;
        double expected;
    };
    // Among mentions the most frequent rate wins and ties go to candidate order: fps mentions
    // first, then "frame rate", then per-second ones, with fps and Hz in text order.
    // "123:45:67:59" yields the timecode 23:45:67:59, frame 59, so 59.94; "00:00:00:00:59:59:59"
    // yields only 00:00:00:00, so 24.
    const Case cases[] = {
        {"no hint at all", "TITLE: NOTHING\n", 25.0},
        {"frame fields never above 22", frames_up_to("22"), 24.0},
        {"frame fields reaching 23", frames_up_to("23"), 23.976},
        {"frame fields reaching 24", frames_up_to("24"), 25.0},
        {"no 25 fps timecode has a frame 25", frames_up_to("25"), 29.97},
        {"frame fields reaching 28", frames_up_to("28"), 29.97},
        {"frame fields reaching 29, also for 30-frame material", frames_up_to("29"), 29.97},
        // No label of a rate can hold a frame at or above that rate.
        {"no 30 fps timecode has a frame 30", frames_up_to("30"), 50.0},
        {"frame fields reaching 41", frames_up_to("41"), 50.0},
        {"frame fields reaching 48", frames_up_to("48"), 50.0},
        {"frame fields reaching 49", frames_up_to("49"), 50.0},
        {"no 50 fps timecode has a frame 50", frames_up_to("50"), 59.94},
        {"frame fields reaching 55", frames_up_to("55"), 59.94},
        {"frame fields reaching 58", frames_up_to("58"), 59.94},
        {"frame fields reaching 59", frames_up_to("59"), 59.94},
        {"the drop-frame mark alone", "FCM: DROP FRAME\n", 29.97},
        {"the drop-frame mark with frame fields of 28", "FCM: DROP FRAME\n" + frames_up_to("28"),
         29.97},
        {"the drop-frame mark with frame fields of 29", "FCM: DROP FRAME\n" + frames_up_to("29"),
         29.97},
        {"the drop-frame mark with frame fields of 30", "FCM: DROP FRAME\n" + frames_up_to("30"),
         59.94},
        {"the drop-frame mark with frame fields of 59", "FCM: DROP FRAME\n" + frames_up_to("59"),
         59.94},
        {"the drop-frame mark beats a mention",
         "FCM: DROP FRAME\n* FRAME RATE: 23.98\n" + frames_up_to("10"), 29.97},
        {"the mark is case-sensitive", "fcm: drop frame\n" + frames_up_to("59"), 59.94},
        // The record side is the edit's own; other timecodes count only below 23.
        {"source timecodes do not count over record frames of 23",
         line_with("V", "29", "23") + "* LOC: 01:00:00:29 RED\n", 23.976},
        {"sound lines' record timecodes do not count",
         line_with("V", "00", "23") + line_with("AA", "00", "29"), 23.976},
        {"record frames of 22 or less leave it to every timecode", line_with("V", "29", "22"),
         29.97},
        {"timecodes in comments count without picture events", "* LOC: 01:00:00:23 RED\n", 23.976},
        {"so do those written with semicolons or points", "* LOC: 01;00;00.23 RED\n", 23.976},
        {"a source timecode with a semicolon over record frames of 22",
         "001  AX  V  C  00:00:00:00 00:00:05;29 01:00:00:00 01:00:05:22\n", 29.97},
        {"a timecode may start inside a longer digit run", "123:45:67:59\n", 59.94},
        {"timecodes do not overlap", "00:00:00:00:59:59:59\n", 24.0},
        // A mention counts only when its nominal rate is above the highest frame field.
        {"25FPS in a clip name cannot lower frame fields of 29",
         frames_up_to("29") + "* FROM CLIP NAME: A001_25FPS.MOV\n", 29.97},
        {"30 fps cannot lower frame fields of 59", "* SHOT AT 30 fps\n" + frames_up_to("59"),
         59.94},
        {"a mention equal to the frame field is passed over", "00:00:00:24fps\n", 25.0},
        {"FRAME RATE: 23.98 over frame fields of 22", "FRAME RATE: 23.98\n" + frames_up_to("22"),
         23.976},
        {"a mention not above frame fields of 22", "* 20 fps\n" + frames_up_to("22"), 24.0},
        {"frames per second", "* 50 frames per second\n", 50.0},
        {"frame per sec, no spaces", "*50framepersec\n", 50.0},
        {"Hz", "* 50Hz\n", 50.0},
        {"no word boundary needed", "x50fpsx\n", 50.0},
        {"mixed case", "50FpS\n", 50.0},
        {"frame rate with colons and spaces", "framerate:: \t:50\n", 50.0},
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
    // Only the text detector is called here, so cases need no event lines and cannot fail for lack
    // of clips.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detect_edl_frame_rate_in_text(c.text), c.expected);
    }
}

// An EDL of cut lines, numbered from 1, whose record outs end on the given frames; each record
// in is the whole second before.
std::string cuts_ending_on(const std::vector<int>& frames)
{
    // The header lines carry no timecode, so only the event lines below give frame fields.
    std::string text = "TITLE: SLIP\nFCM: NON-DROP FRAME\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Room for one line of about 62 characters; `snprintf` truncates anything longer and
        // always ends the buffer with NUL.
        char line[128];
        // Event i (from 0) spans record 01:00:i:00 to 01:00:i:frames[i]; for i = 4 and frame 26
        // the line is "005  AX  V  C  00:00:00:00 00:00:01:00 01:00:04:00 01:00:04:26". The source
        // out frame is 00, so the source side never lifts the rate.
        std::snprintf(line, sizeof line,
                      "%03zu  AX  V  C  00:00:00:00 00:00:01:00 01:00:%02zu:00 01:00:%02zu:%02d\n",
                      i + 1, i, i, frames[i]);
        text += line;
    }
    return text;
}

// `count` frames of 23 (or `base`), with `slips` put in at the given event positions (from 0).
std::vector<int> frames_with(std::size_t count,
                             int base,
                             std::initializer_list<std::pair<std::size_t, int>> slips)
{
    // `base` fills each position; the slips then replace single entries, so a later slip at the
    // same position wins.
    std::vector<int> frames(count, base);
    for (const auto& [at, frame] : slips) {
        // Unchecked `operator[]`: each position must be below `count`.
        frames[at] = frame;
    }
    return frames;
}

// With at least ten events, one event alone whose record out frame passes the rate of all other
// events is reported as a `RateSlip` (event index from 0, frame) and the rate comes from the
// others. With nine events, or with two events beyond, every frame counts: 23s with one 26 give
// 23.976 and slip {9, 26} at ten events, but 29.97 at nine.
TEST(EdlFrameRate, OneLineAloneBeyondTheRateOfAllOthersIsASlip)
{
    struct Case
    {
        const char* name;
        std::string text;
        double expected_rate;
        // Compared with `==` against the reader's optional slip, so both the event index and the
        // frame must match, and absence must match absence.
        std::optional<RateSlip> expected_slip;
    };
    const Case cases[] = {
        {"9 lines: too few to tell a slip", cuts_ending_on(frames_with(9, 23, {{8, 26}})), 29.97,
         std::nullopt},
        {"10 lines, one at 26", cuts_ending_on(frames_with(10, 23, {{9, 26}})), 23.976,
         RateSlip{9, 26}},
        {"12 lines, one at 26 in the middle", cuts_ending_on(frames_with(12, 23, {{4, 26}})),
         23.976, RateSlip{4, 26}},
        {"12 lines, two at 26: the edit's own rate",
         cuts_ending_on(frames_with(12, 23, {{4, 26}, {7, 26}})), 29.97, std::nullopt},
        {"two lines beyond, at different frames",
         cuts_ending_on(frames_with(12, 23, {{4, 26}, {7, 28}})), 29.97, std::nullopt},
        {"one line at 24 over lines that stay at 23",
         cuts_ending_on(frames_with(10, 23, {{0, 24}})), 23.976, RateSlip{0, 24}},
        {"a slip to 55 at 25 fps", cuts_ending_on(frames_with(12, 24, {{11, 55}})), 25.0,
         RateSlip{11, 55}},
        {"a slip to 41 at 29.97", cuts_ending_on(frames_with(10, 29, {{3, 41}})), 29.97,
         RateSlip{3, 41}},
        {"a slip to 55 at 50", cuts_ending_on(frames_with(10, 40, {{3, 55}})), 50.0,
         RateSlip{3, 55}},
        {"a frame the others' rate holds is no slip",
         cuts_ending_on(frames_with(10, 24, {{3, 24}})), 25.0, std::nullopt},
        {"no band beyond 59.94", cuts_ending_on(frames_with(10, 50, {{3, 59}})), 59.94,
         std::nullopt},
        // Lines that stay at 22 or less leave the rate to every timecode of the text, but never
        // to the slip's own line: its source out reaching 29 would make the list 29.97.
        {"the fallback to every timecode leaves the slip's line out",
         [] {
             // Ten events at frame 20, then event 10 at frame 26 whose source out reaches 29: the
             // others give 24 through the every-timecode fallback, which must leave out the slip's
             // line or the 29 would make it 29.97.
             std::string text = cuts_ending_on(frames_with(10, 20, {}));
             text += "011  AX  V  C  00:00:00:00 00:00:01:29 01:00:10:00 01:00:10:26\n";
             return text;
         }(),
         24.0, RateSlip{10, 26}},
        // Events, not lines, are counted: a dissolve's two lines are one event, and sound lines
        // are none.
        {"the slip's event among merged and sound lines",
         [] {
             // The AA line with frame 29 is no event, and the two 012 lines merge into one event,
             // the eleventh (index 10), ending on frame 27; so the slip is {10, 27} over a rate of
             // 23.976.
             std::string text = cuts_ending_on(frames_with(10, 23, {}));
             text += "011  AX  AA  C  00:00:00:00 00:00:01:00 01:00:10:00 01:00:10:29\n";
             text += "012  AX  V  C  00:00:00:00 00:00:00:00 01:00:10:00 01:00:10:00\n";
             text += "012  BX  V  D  030 00:00:00:00 00:00:01:00 01:00:10:00 01:00:11:27\n";
             return text;
         }(),
         23.976, RateSlip{10, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceEvents events = extract_edl_clips(c.text, "slip.edl");
        // `front()` relies on each case producing events; all clips carry the same rate, so the
        // first stands for all.
        EXPECT_EQ(events.clips.front().frame_rate, c.expected_rate);
        EXPECT_EQ(events.rate_slip, c.expected_slip);
        // The text detector must reach the same rate as the full read, slip handling included.
        EXPECT_EQ(detect_edl_frame_rate_in_text(c.text), c.expected_rate);
    }
}

// Drop frame is the exact text "FCM: DROP FRAME" anywhere: case-sensitive, one space, and "FCM:
// NON-DROP FRAME" does not contain it. Any occurrence is enough, so a later mark after a non-drop
// one, or "DROP FRAMES" in a comment, counts.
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
        {"FCM: DROP\xff FRAME\n", false},    // not UTF-8: \xff is a letter (y diaeresis)
        {"", false},
    };
    for (const Case& c : cases) {
        // The text itself labels the trace; the empty case gives an empty label.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detect_drop_frame_in_text(c.text), c.expected);
    }
}

// The path forms read the file's bytes as the text forms do; the first line ends in CR LF, which
// must still end the line before the cut.
TEST(EdlFiles, ReadsAFileByPath)
{
    testing::TempDir dir;
    const auto path = dir.path() / "cut.edl";
    // Frame 29 under the drop mark gives 29.97, checked below through each path function.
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
    // Starts as a normal one-event file so that only its size, not its content, can make it fail.
    const auto big = dir.path() / "huge.edl";
    write_bytes(big, cut("001", "01:00:00:00", "01:00:05:29"));
    // Sparse: no real data is written, yet the size is past the bound.
    std::filesystem::resize_file(big, max_edl_file_size + 1);
    struct Case
    {
        std::filesystem::path path;
        const char* detail;
    };
    // Each path fails for a different reason; `detail` is a fragment the message must contain, not
    // the whole message.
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
            // `rfind(prefix, 0) == 0` is a starts-with check: it looks for the prefix only at
            // position 0.
            EXPECT_EQ(what.rfind("Error parsing EDL file: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.detail), std::string::npos) << what;
            // The message must name the file, so a user can tell which file failed.
            EXPECT_NE(what.find(c.path.filename().string()), std::string::npos) << what;
        }
        // The path detectors do not throw on a file they cannot read; they fall back to 25 fps and
        // no drop frame.
        EXPECT_EQ(detect_edl_frame_rate(c.path), 25.0);
        EXPECT_FALSE(detect_drop_frame(c.path));
    }
}

// Every shared sample EDL gives the reading recorded beside it (the JSON of
// `platewise-cli events --json`, or the failure it must report).
TEST(EdlFiles, RealEditDecisionListsGiveTheirRecordedReadings)
{
    PW_REQUIRE_TESTDATA();
    const std::filesystem::path root = testdata / "edl";
    std::vector<std::filesystem::path> files;
    // Only regular files ending in ".edl" are taken, so the JSON readings under the same root are
    // skipped.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".edl") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration order is unspecified; sorting keeps the order of traces stable between
    // runs.
    std::sort(files.begin(), files.end());
    // Guards against a test that passes because it found no sample at all.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        // `generic_string` uses forward slashes, so the name, and the JSON path built from it, is
        // the same on every platform.
        const std::string name = path.lexically_relative(root).generic_string();
        SCOPED_TRACE(name);
        std::ifstream in(root / "expected" / (name + ".json"));
        ASSERT_TRUE(in) << "no recorded reading for " << name;
        const nlohmann::json expected = nlohmann::json::parse(in);
        // A recorded "exit_status" marks a sample whose command failed; its last stderr line holds
        // the expected message.
        if (expected.contains("exit_status")) {
            // The command reports the reader's failure as "An error occurred: {detail}".
            const std::string line = expected.at("stderr_last_line").get<std::string>();
            const std::string prefix = "An error occurred: ";
            // The prefix must be present, since `substr(prefix.size())` below takes the reader's
            // message from after it.
            ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
            try {
                extract_edl_clips(path);
                ADD_FAILURE() << "no failure";
            } catch (const Error& e) {
                // The recorded readings predate the sound-only message: a file that has sound
                // events and no picture event now says so instead of finding "no valid clips".
                const std::string what = e.what();
                // Built from the same prefix and message constants the reader uses, with the
                // quoted file name between them.
                const std::string sound_only = std::string(edl_error_prefix) + "\"" +
                                               path.filename().string() + "\"" +
                                               std::string(sound_only_message);
                // A recorded no-clips failure is accepted when the reader now gives the sound-only
                // message for that file; any other difference still fails.
                if (line.substr(prefix.size()) == no_clips_failure && what == sound_only) {
                    continue;
                }
                EXPECT_EQ(what, line.substr(prefix.size()));
            }
            continue;
        }
        // A sample recorded as a success must read without throwing and match the flag, the rate
        // and each clip.
        const SourceEvents events = extract_edl_clips(path);
        const double rate = expected.at("frame_rate").get<double>();
        EXPECT_EQ(events.drop_frame, expected.at("drop_frame").get<bool>());
        // The path detectors must agree with the full read of the same file.
        EXPECT_EQ(detect_drop_frame(path), events.drop_frame);
        EXPECT_EQ(detect_edl_frame_rate(path), rate);
        const auto& clips = expected.at("clips");
        // `ASSERT` keeps the indexing of `events.clips` below in range.
        ASSERT_EQ(events.clips.size(), clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i) {
            SCOPED_TRACE("clip " + std::to_string(i + 1));
            EXPECT_EQ(events.clips[i].in_tc, clips[i].at("in_tc").get<std::string>());
            EXPECT_EQ(events.clips[i].out_tc, clips[i].at("out_tc").get<std::string>());
            EXPECT_EQ(events.clips[i].frame_rate, clips[i].at("frame_rate").get<double>());
        }
    }
}

} // namespace
} // namespace platewise::edit
