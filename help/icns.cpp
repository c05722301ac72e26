/*
 * Reads and writes the icns container and picks PNG images out of it. parse_icns walks the entries
 * by their big-endian lengths and copies each type and payload out. write_icns sums all sizes
 * first, so it can fail before building anything, and then emits the header and the entries in the
 * given order. png_size reads a PNG header, largest_png_entry uses it to choose among parsed
 * entries, and icns_type_for_side looks a square side up in the table below.
 */
#include "help/icns.h"

#include "core/error.h"

#include <iterator>
#include <limits>

namespace platewise::help {

namespace {

constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";

// Big-endian: the byte at `at` ends up in the top eight bits. The caller must already have checked
// that four bytes remain from `at`.
std::uint32_t read_be32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void append_be32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

struct SideType
{
    int side;
    const char* type;
};

// PNG entry types by side. (ic11..ic14 are the Retina twins of smaller sides; one entry per
// side is enough, so they are not written.)
constexpr SideType side_types[] = {
    {16, "icp4"},  {32, "icp5"},  {64, "icp6"},   {128, "ic07"},
    {256, "ic08"}, {512, "ic09"}, {1024, "ic10"},
};

} // namespace

std::vector<IcnsEntry> parse_icns(std::string_view bytes, const std::string& display_name)
{
    if (bytes.size() < 8 || bytes.substr(0, 4) != "icns") {
        throw Error(display_name + " is not an icns icon file.");
    }
    const std::uint32_t declared = read_be32(bytes, 4);
    // The declared total may be smaller than the buffer, and any bytes past it are ignored; a
    // total below 8 could not even hold the container header.
    if (declared < 8 || declared > bytes.size()) {
        throw Error(display_name + " is truncated: it declares " + std::to_string(declared) +
                    " bytes but holds " + std::to_string(bytes.size()) + ".");
    }
    std::vector<IcnsEntry> entries;
    std::size_t at = 8;
    // Each step consumes one entry's full length, which includes its own 8-byte header; e.g. an
    // entry at byte 8 declaring 20 holds 12 bytes of data, and the next entry starts at byte 28.
    while (at < declared) {
        if (declared - at < 8) {
            throw Error(display_name + ": entry header at byte " + std::to_string(at) +
                        " runs past the end of the file.");
        }
        const std::uint32_t length = read_be32(bytes, at + 4);
        // A length under 8 would stop `at` from advancing past the header. Comparing against the
        // remaining count instead of adding to `at` keeps the check free of overflow.
        if (length < 8 || length > declared - at) {
            throw Error(display_name + ": entry \"" + std::string(bytes.substr(at, 4)) +
                        "\" at byte " + std::to_string(at) + " has an impossible length " +
                        std::to_string(length) + ".");
        }
        entries.push_back(
            {std::string(bytes.substr(at, 4)), std::string(bytes.substr(at + 8, length - 8))});
        at += length;
    }
    return entries;
}

std::string write_icns(const std::vector<IcnsEntry>& entries)
{
    // Sixty-four bits let the sum pass the 32-bit limit and still be caught below; e.g. two
    // entries of 100 and 50 data bytes give 8 + 108 + 58 = 174.
    std::uint64_t total = 8;
    for (const IcnsEntry& entry : entries) {
        if (entry.type.size() != 4) {
            throw Error("icns entry type \"" + entry.type + "\" is not four characters.");
        }
        total += 8 + entry.data.size();
    }
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        throw Error("icns file would exceed the format's 4 GiB limit.");
    }
    std::string out = "icns";
    append_be32(out, static_cast<std::uint32_t>(total));
    for (const IcnsEntry& entry : entries) {
        out += entry.type;
        append_be32(out, static_cast<std::uint32_t>(8 + entry.data.size()));
        out += entry.data;
    }
    return out;
}

std::optional<PngSize> png_size(std::string_view data)
{
    // Signature, then the IHDR chunk: length (4), "IHDR" (4), width (4), height (4).
    if (data.size() < 24 || data.substr(0, 8) != png_signature || data.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    return PngSize{read_be32(data, 16), read_be32(data, 20)};
}

const IcnsEntry* largest_png_entry(const std::vector<IcnsEntry>& entries)
{
    const IcnsEntry* best = nullptr;
    std::uint64_t best_pixels = 0;
    for (const IcnsEntry& entry : entries) {
        const auto size = png_size(entry.data);
        if (!size) {
            continue;
        }
        // The product is widened first, because two 32-bit sides can multiply past 32 bits. Only a
        // strictly larger count replaces the pick, so the first of equal entries stays.
        const std::uint64_t pixels = std::uint64_t{size->width} * size->height;
        if (best == nullptr || pixels > best_pixels) {
            best = &entry;
            best_pixels = pixels;
        }
    }
    return best;
}

std::optional<std::string> icns_type_for_side(int side)
{
    for (const SideType& entry : side_types) {
        if (entry.side == side) {
            return std::string(entry.type);
        }
    }
    return std::nullopt;
}

} // namespace platewise::help
