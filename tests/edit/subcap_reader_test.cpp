/*
 * Tests the SubCap reader at three levels. At the lowest level, `parse_subcap_text` turns decoded
 * text into a list of clips, one per cue line, with the text lines below each cue. Above it,
 * `detect_file_encoding` and `decode_strictly` choose an encoding from a file's bytes and turn the
 * bytes into text. At the top, `read_subcap_file` reads a file from disk through both steps and
 * returns its clips together with the encoding it found. Failures surface as `Error`, and the
 * tests check that the message names the file, and sometimes the line or the reason.
 */
#include "edit/subcap_reader.h"

#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platewise::edit {
namespace {

using platewise::testing::read_all;
using platewise::testing::TempDir;
using platewise::testing::write_all;

// Puts the little-endian byte-order mark in front and follows each input byte with a zero byte.
// This is UTF-16LE only for characters below 0x80, so "A" becomes FF FE 41 00.
std::string utf16le_with_bom(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// A cue as read: its two timecodes and the text lines below it.
Clip cue(const char* in_tc, const char* out_tc, std::vector<std::string> texts = {})
{
    // The third member stays empty. Each text becomes a cue-kind code whose last two fields are
    // default-constructed.
    Clip clip{in_tc, out_tc, std::nullopt};
    for (std::string& text : texts) {
        clip.codes.push_back({CodeKind::cue, std::move(text), {}, {}});
    }
    return clip;
}

TEST(SubcapReader, FindsCueLines)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Clip> expected;
    };
    // Each case compares the whole clip list, so a missed cue and a stray text both fail. As the
    // cases show, a following cue line ends the texts even without an empty line, and an empty
    // line or a header line after the last cue adds no text.
    const Case cases[] = {
        {"line feeds",
         "01:00:00:00 01:00:01:00\nA\n\n",
         {cue("01:00:00:00", "01:00:01:00", {"A"})}},
        {"CR LF and lone CR",
         "x\r\n01:00:00:00 01:00:01:00\r\nA\r02:00:00:00 02:00:01:00\r",
         {cue("01:00:00:00", "01:00:01:00", {"A"}), cue("02:00:00:00", "02:00:01:00")}},
        // The text lines down to the empty line that ends the cue, trimmed; a line after that
        // empty line, before the next cue, is none of its texts.
        {"cue texts",
         "<begin subtitles>\n01:00:00:00 01:00:01:00\n  ABC_010_0010 (handles: 8) \nsecond line\n"
         "\nstray\n01:00:01:00 01:00:02:00\n\n01:00:02:00 01:00:03:00\nlast\n<end subtitles>\n",
         {cue("01:00:00:00", "01:00:01:00", {"ABC_010_0010 (handles: 8)", "second line"}),
          cue("01:00:01:00", "01:00:02:00"), cue("01:00:02:00", "01:00:03:00", {"last"})}},
        {"leading white space, also no-break space",
         "  \t01:00:00:00 01:00:01:00\n\u00A001:00:02:00 01:00:03:00",
         {cue("01:00:00:00", "01:00:01:00"), cue("01:00:02:00", "01:00:03:00")}},
        {"characters attached to the second timecode stay in it",
         "01:00:00:00 01:00:01:00abc\n",
         {cue("01:00:00:00", "01:00:01:00abc")}},
        {"two spaces or a tab between the timecodes: passed over",
         "01:00:00:00  01:00:01:00\n01:00:00:00\t01:00:01:00\n",
         {}},
        {"one-digit fields and non-ASCII digits: passed over",
         "1:00:00:00 01:00:01:00\n\u0661\u0661:00:00:00 01:00:01:00\n",
         {}},
        {"a byte-order mark does not hide a cue on the first line",
         "\xEF\xBB\xBF"
         "01:00:00:00 01:00:01:00\n",
         {cue("01:00:00:00", "01:00:01:00")}},
        {"texts that look almost like cues", "<end subtitles>\n01:00:00:00\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        // The name is passed as "cut.txt" so that error messages have a file to name; no file is
        // opened here.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_subcap_text(c.text, "cut.txt"), c.expected);
    }
}

// A cue line with a third white-space-separated word throws. Unlike the two-spaces and tab cases
// above, it is not passed over.
TEST(SubcapReader, CueLineWithAThirdWordFails)
{
    const char* lines[] = {
        "01:00:00:00 01:00:01:00 extra", "01:00:00:00 01:00:01:00\textra",
        "01:00:00:00 01:00:01:00\u3000extra", // ideographic space is white space too
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        try {
            parse_subcap_text(std::string("header\n") + line + "\n", "cut.txt");
            // `FAIL()` returns from the test, so the remaining lines are not tried once one of
            // them fails to throw.
            FAIL() << "expected a failure";
        } catch (const Error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("cut.txt"), std::string::npos) << what;
            EXPECT_NE(what.find("line 2"), std::string::npos) << what;
        }
    }
}

TEST(SubcapEncoding, DetectsAndDecodes)
{
    TempDir dir;
    const std::string cues = "01:00:00:00 01:00:01:00\n";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::size_t cue_count;
    };
    const std::string latin1_text = "Caf\xE9 cr\xE8me br\xFBl\xE9"
                                    "e \xE0 la fran\xE7"
                                    "aise, d\xE9j\xE0 vu, \xE9t\xE9";
    // Each source holds exactly one cue. The test requires that an encoding is reported for each,
    // whether it comes from a byte-order mark or from plain ASCII.
    const Case cases[] = {
        {"plain ASCII", cues + "A\n", 1},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + cues + "Caf\xC3\xA9\n", 1},
        {"UTF-16 little endian with byte-order mark", utf16le_with_bom(cues + "A\n"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path() / "source.txt";
        write_all(path, c.bytes);
        const SubcapSource source = read_subcap_file(path);
        EXPECT_EQ(source.clips.size(), c.cue_count);
        EXPECT_TRUE(source.encoding.has_value());
    }
    const auto latin1 = dir.path() / "latin1.txt";
    // The Latin-1 text has high bytes that stand alone among ASCII bytes and so cannot form UTF-8
    // sequences. The test checks only that the detector names something other than UTF-8 and that
    // the one cue still reads.
    write_all(latin1, cues + latin1_text + "\n" + latin1_text + "\n");
    const auto encoding = detect_file_encoding(latin1);
    ASSERT_TRUE(encoding.has_value());
    EXPECT_NE(*encoding, "UTF-8");
    EXPECT_EQ(read_subcap_file(latin1).clips.size(), 1u);
}

TEST(SubcapEncoding, EmptyFileHasNoEncodingAndNoCues)
{
    TempDir dir;
    const auto path = dir.path() / "empty.txt";
    write_all(path, "");
    // An empty file yields no encoding, yet `read_subcap_file` does not throw: it returns no
    // clips.
    EXPECT_EQ(detect_file_encoding(path), std::nullopt);
    const SubcapSource source = read_subcap_file(path);
    EXPECT_TRUE(source.clips.empty());
    EXPECT_EQ(source.encoding, std::nullopt);
}

TEST(SubcapEncoding, OnlyTheFirst10000BytesChooseTheEncoding)
{
    TempDir dir;
    // Plain ASCII up front; a byte that is not valid in the encoding named from it later on.
    std::string bytes;
    // Each block is 38 bytes, so 263 blocks make 9994 bytes and 264 make 10032. The bad bytes
    // therefore start at offset 10032, past the part that is sampled.
    while (bytes.size() < 10'000) {
        bytes += "01:00:00:00 01:00:01:00\nabc_010_0010\n\n";
    }
    bytes += "\xFF\xFE\xFD\n";
    const auto path = dir.path() / "late.txt";
    write_all(path, bytes);
    const auto encoding = detect_file_encoding(path);
    ASSERT_TRUE(encoding.has_value());
    // Detection sees only ASCII and says so. The strict full decode inside `read_subcap_file` then
    // meets the late bytes and throws, so the sampled guess does not loosen decoding.
    EXPECT_EQ(*encoding, "ASCII");
    EXPECT_THROW(read_subcap_file(path), Error);
}

TEST(SubcapEncoding, StrictDecodeFailures)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* encoding;
    };
    const Case cases[] = {
        {"invalid UTF-8 byte", "abc\xC3(def", "UTF-8"},
        {"truncated UTF-8 sequence at the end", "abc\xE2\x82", "UTF-8"},
        {"byte outside ASCII", "abc\x80", "ASCII"},
        {"encoding the decoder does not know", "abc", "X-NO-SUCH-ENCODING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case throws `Error`, including an encoding name the decoder cannot resolve; none
        // falls back to a lenient decode.
        EXPECT_THROW(decode_strictly(c.bytes, c.encoding, "cut.txt"), Error);
    }
    // The output is UTF-8: the single ISO-8859-1 byte comes back as its two-byte UTF-8 form.
    EXPECT_EQ(decode_strictly("caf\xE9", "ISO-8859-1", "cut.txt"), "caf\xC3\xA9");
}

TEST(SubcapReader, UnreadableSourcesFailWithTheirReason)
{
    TempDir dir;
    EXPECT_THROW(read_subcap_file(dir.path() / "absent.txt"), Error);

    // The folder is given a text-file name, so only the folder check can explain the refusal.
    const std::filesystem::path folder = dir.path() / "cut.txt";
    std::filesystem::create_directory(folder);
    try {
        read_subcap_file(folder);
        ADD_FAILURE() << "a folder was read";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("it is a folder"), std::string::npos) << e.what();
    }

    // A sparse file just past the bound: refused with its own message, not read into memory
    // without limit (a device such as /dev/zero meets the same bound).
    const std::filesystem::path huge = dir.path() / "huge.txt";
    {
        std::ofstream(huge) << "";
    }
    // The empty file is extended to one byte past `max_subcap_file_size` without writing any data.
    std::filesystem::resize_file(huge, max_subcap_file_size + 1);
    try {
        read_subcap_file(huge);
        ADD_FAILURE() << "an oversized file was read";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("too large for a SubCap file"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace platewise::edit
