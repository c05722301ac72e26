// core/palette.h: the 16 marker colours, in the fixed order in which the colour drop-down
// lists them and the handle colour groups hand them out (position i mod 16); the Avid marker
// list's colours and tracks.
#pragma once
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace platewise {

struct PaletteEntry
{
    const char* name;          // the marker colour name written into marker EDLs
    const char* display_color; // background of analysis rows of that group (white text)
};

inline constexpr PaletteEntry marker_palette[] = {
    {"Blue", "#000080"},  {"Cyan", "#008080"},     {"Green", "#008000"},  {"Yellow", "#808000"},
    {"Red", "#800000"},   {"Pink", "#806066"},     {"Purple", "#400040"}, {"Fuchsia", "#800080"},
    {"Rose", "#800040"},  {"Lavender", "#737381"}, {"Sky", "#446776"},    {"Mint", "#008040"},
    {"Lemon", "#807D67"}, {"Sand", "#7A5230"},     {"Cocoa", "#69350F"},  {"Cream", "#807E68"},
};

inline constexpr std::size_t marker_palette_size = std::size(marker_palette);

// Media Composer's eight classic marker colours, in the order handle groups receive them for the
// Avid marker list, and the tracks a marker there may sit on.
inline constexpr const char* avid_marker_colours[] = {"red",     "green",  "blue",  "cyan",
                                                      "magenta", "yellow", "black", "white"};
inline constexpr const char* avid_marker_tracks[] = {"V1", "V2", "V3", "V4", "V5",
                                                     "V6", "V7", "V8", "TC1"};

// The colour handed to the i-th handle length (i from 0).
inline const char* palette_color_at(std::size_t index)
{
    return marker_palette[index % marker_palette_size].name;
}

// The display colour of a palette name; empty for a name outside the palette.
inline std::optional<std::string> analysis_color_of(std::string_view name)
{
    for (const PaletteEntry& entry : marker_palette) {
        if (name == entry.name) {
            return std::string(entry.display_color);
        }
    }
    return std::nullopt;
}

} // namespace platewise
