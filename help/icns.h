// help/icns.h: the Apple icon container (.icns), read and written.
// The container is "icns", a 4-byte big-endian total length, then entries of a 4-byte type,
// a 4-byte big-endian length (header included) and the data. Modern entries (ic07..ic14)
// hold PNG files; older ones hold raw or run-length pixels, which this code does not decode.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::help {

struct IcnsEntry
{
    std::string type; // four characters, e.g. "ic10"
    std::string data;
};

struct PngSize
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The entries of an .icns file in file order. Throws platewise::Error naming `display_name`
// when the bytes are not an icns container or an entry runs past the end.
std::vector<IcnsEntry> parse_icns(std::string_view bytes, const std::string& display_name);

// An icns container holding `entries` in the given order. Throws platewise::Error when a type
// is not four characters or the file would pass the format's 4 GiB limit.
std::string write_icns(const std::vector<IcnsEntry>& entries);

// The width and height in a PNG file's header, or empty when `data` is not a PNG file.
std::optional<PngSize> png_size(std::string_view data);

// The PNG entry with the most pixels (the first of equals), or null when there is none.
const IcnsEntry* largest_png_entry(const std::vector<IcnsEntry>& entries);

// The entry type that holds a square PNG of `side` pixels at 1x, e.g. 512 -> "ic09";
// empty for a side the format has no type for.
std::optional<std::string> icns_type_for_side(int side);

} // namespace platewise::help
