/*
 * Tests the icns container code. write_icns turns typed entries into one byte string, and
 * parse_icns reads it back in the same order or throws Error on damaged input. largest_png_entry,
 * png_size and icns_type_for_side are checked against hand-built PNG headers. fake_png supplies
 * only the bytes a header reader inspects, so no image library is needed.
 */
#include "help/icns.h"

#include "core/error.h"

#include <gtest/gtest.h>

#include <string>

namespace platewise::help {
namespace {

// Just enough of a PNG for the header reader: signature and the start of IHDR.
std::string fake_png(std::uint32_t width, std::uint32_t height)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    // The count form of the string constructor is required because the literal begins with NUL
    // bytes and would otherwise read as empty. The four bytes are the chunk length 13 in
    // big-endian order, followed by the chunk tag.
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (std::uint32_t value : {width, height}) {
        // Emits the most significant byte first, so 128 becomes 0, 0, 0, 128.
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    }
    // Five zero bytes complete IHDR's thirteen data bytes after the eight of width and height,
    // making each fake PNG 29 bytes long.
    return png + std::string(5, '\0');
}

TEST(Icns, WritesAndReadsBackEntriesInOrder)
{
    // Mixes PNG and non-PNG payloads with an entry of empty data, so the round trip must keep both
    // order and zero-length entries.
    const std::vector<IcnsEntry> entries = {
        {"ic07", fake_png(128, 128)},
        {"is32", std::string("\x01\x02\x03", 3)},
        {"ic10", fake_png(1024, 1024)},
        {"TOC ", ""},
    };
    const std::string bytes = write_icns(entries);
    // The check below compares only bytes 6 and 7 of the four-byte length. That is enough because
    // the file is 101 bytes: 8 of header, plus per entry 8 of header and its data (29, 3, 29, 0).
    ASSERT_EQ(bytes.substr(0, 4), "icns");
    // Big-endian total length, header included.
    EXPECT_EQ(static_cast<unsigned char>(bytes[7]) | (static_cast<unsigned char>(bytes[6]) << 8),
              static_cast<int>(bytes.size()));

    const auto parsed = parse_icns(bytes, "icon.icns");
    ASSERT_EQ(parsed.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(parsed[i].type, entries[i].type);
        EXPECT_EQ(parsed[i].data, entries[i].data);
    }
}

TEST(Icns, RejectsDamagedContainers)
{
    const std::string good = write_icns({{"ic07", fake_png(128, 128)}});
    // good is 45 bytes: the file header, then the entry's type at bytes 8 to 11, its big-endian
    // length 37 at 12 to 15, then 29 of PNG. Both copies alter only that length.
    std::string length_too_big = good;
    length_too_big[15] = '\x7f'; // the entry claims more than the file holds
    std::string length_too_small = good;
    length_too_small[12] = length_too_small[13] = length_too_small[14] = '\0';
    length_too_small[15] = '\x04'; // shorter than its own header: would loop forever
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"png, not icns", fake_png(16, 16)},
        {"cut inside the header", good.substr(0, 6)},
        {"declared longer than the file", good.substr(0, good.size() - 1)},
        {"entry longer than the file", length_too_big},
        {"entry shorter than its header", length_too_small},
        {"half an entry header", write_icns({}) + "ic0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        // write_icns({}) is an 8-byte header declaring 8, and "ic0" makes 11. Setting byte 7 to 11
        // stops the file-length check from failing first, so the parser has to reject the half
        // entry header itself.
        if (std::string(c.name) == "half an entry header") {
            bytes[7] = static_cast<char>(bytes.size()); // declare the partial entry
        }
        EXPECT_THROW(parse_icns(bytes, "icon.icns"), Error);
    }
    // A three-character type cannot fill the four-byte type field, so even writing throws.
    EXPECT_THROW(write_icns({{"ic7", ""}}), Error);
}

TEST(Icns, PicksTheLargestPngEntry)
{
    const std::vector<IcnsEntry> entries = {
        {"ic07", fake_png(128, 128)},
        {"it32", std::string(70000, 'x')}, // bigger data but not a PNG
        {"ic09", fake_png(512, 512)},
        {"ic08", fake_png(256, 256)},
        {"ic09", fake_png(512, 512)}, // an equal one later does not win
    };
    const IcnsEntry* best = largest_png_entry(entries);
    ASSERT_NE(best, nullptr);
    // Size is judged by PNG width and height, not data length. Of the two 512 by 512 entries,
    // index 2 wins because it comes first.
    EXPECT_EQ(best, &entries[2]);
    EXPECT_EQ(largest_png_entry({{"is32", "abc"}}), nullptr);
    EXPECT_EQ(png_size(fake_png(100, 60))->width, 100u);
    EXPECT_EQ(png_size(fake_png(100, 60))->height, 60u);
    // Four bytes do not reach the IHDR dimensions, so no size is returned.
    EXPECT_FALSE(png_size("\x89PNG"));
    EXPECT_EQ(icns_type_for_side(512), "ic09");
    EXPECT_FALSE(icns_type_for_side(100));
}

} // namespace
} // namespace platewise::help
