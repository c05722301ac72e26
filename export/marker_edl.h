// export/marker_edl.h: the marker EDL that Resolve imports as timeline markers, one colour for
// every marker ("{base_name}_ResolveMarkers{colour}.edl") or coloured by handle group
// ("{base_name}_ResolveMarkers+.edl"). Both hold the same layout; only the name differs.
//
// The writer takes markers already placed, coloured and noted; it knows nothing of clips, shot
// names or handle lengths, and writes every field as given.
#pragma once
#include "core/error.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::exporting {

inline constexpr std::string_view markers_name_part = "_ResolveMarkers";
inline constexpr std::string_view grouped_markers_suffix = "_ResolveMarkers+.edl";

// A colour text that cannot become part of a file name in the output folder.
struct MarkerColourError : Error
{
    using Error::Error;
};

// A marker as the file holds it: its one timecode, its colour, the note written before the
// colour field ("Handle Group: 8+8 " or empty) and the shot name.
struct Marker
{
    std::string timecode;
    std::string colour;
    std::string note;
    std::string name;

    bool operator==(const Marker&) const = default;
};

// The whole marker file for these markers, in order: a title and FCM line, then per marker an
// event line (its number from 001, the timecode four times) and a comment line. The FCM line
// says DROP FRAME when is_drop_frame is set.
std::string markers_text(std::string_view base_name,
                         bool is_drop_frame,
                         const std::vector<Marker>& markers);

// Writes markers_text to output_path whole (temporary file, then rename). Throws
// platewise::Error naming the file when it cannot be written; an existing file is then left as
// it was.
void generate_markers_file(const std::filesystem::path& output_path,
                           std::string_view base_name,
                           bool is_drop_frame,
                           const std::vector<Marker>& markers);

// "{base_name}_ResolveMarkers+.edl".
std::string grouped_markers_name(std::string_view base_name);

// "{base_name}_ResolveMarkers{colour}.edl". Throws MarkerColourError when the colour holds a
// "/" or a NUL byte, which would put the file outside the output folder or cut its name short.
std::string single_colour_markers_name(std::string_view base_name, std::string_view colour);

} // namespace platewise::exporting
