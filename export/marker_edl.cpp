// A marker EDL as Resolve imports it (Timeline > Import > Timeline Markers from EDL):
//
//   TITLE: Reel1
//   FCM: NON-DROP FRAME
//
//   001  001      V     C        01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12
//   Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0010 |D:1
//
// Every event is a one-frame marker: all four timecodes are the event's middle frame. The
// comment line carries the marker: |C: its colour, |M: its name, |D: its length in frames.
#include "export/marker_edl.h"

#include "core/atomic_file.h"

namespace platewise::exporting {

namespace {

constexpr std::string_view title_prefix = "TITLE: ";
constexpr std::string_view fcm_drop = "FCM: DROP FRAME";
constexpr std::string_view fcm_non_drop = "FCM: NON-DROP FRAME";
// Reel "001", track "V", edit "C", in the column widths of a CMX event line. The piece is
// exactly 26 characters; keep the spacing even though Resolve may split on white space.
constexpr std::string_view event_fixed_piece = "  001      V     C        ";
constexpr std::string_view colour_field = "|C:ResolveColor";
constexpr std::string_view name_field = " |M:";
constexpr std::string_view duration_field = " |D:1";

std::string event_number(std::size_t number)
{
    std::string text = std::to_string(number);
    if (text.size() < 3) {
        text.insert(0, 3 - text.size(), '0');
    }
    return text;
}

} // namespace

std::string markers_text(std::string_view base_name,
                         bool is_drop_frame,
                         const std::vector<Marker>& markers)
{
    std::string out;
    out.append(title_prefix).append(base_name).push_back('\n');
    out.append(is_drop_frame ? fcm_drop : fcm_non_drop).push_back('\n');
    out.push_back('\n');
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const Marker& marker = markers[i];
        out.append(event_number(i + 1)).append(event_fixed_piece);
        out.append(marker.timecode).push_back(' ');
        out.append(marker.timecode).push_back(' ');
        out.append(marker.timecode).push_back(' ');
        out.append(marker.timecode).push_back('\n');

        out.append(marker.note).append(colour_field).append(marker.colour);
        out.append(name_field).append(marker.name).append(duration_field).push_back('\n');
        out.push_back('\n');
    }
    return out;
}

void generate_markers_file(const std::filesystem::path& output_path,
                           std::string_view base_name,
                           bool is_drop_frame,
                           const std::vector<Marker>& markers)
{
    write_file_atomically(output_path, markers_text(base_name, is_drop_frame, markers));
}

std::string grouped_markers_name(std::string_view base_name)
{
    return std::string(base_name) + std::string(grouped_markers_suffix);
}

std::string single_colour_markers_name(std::string_view base_name, std::string_view colour)
{
    // The colour text is free text (a hand-edited default, a command-line argument): it goes
    // into the file name unchanged, but must not lead out of the output folder.
    if (colour.find('/') != std::string_view::npos || colour.find('\0') != std::string_view::npos) {
        throw MarkerColourError("The marker colour \"" + std::string(colour) +
                                "\" cannot be part of a file name");
    }
    return std::string(base_name) + std::string(markers_name_part) + std::string(colour) + ".edl";
}

} // namespace platewise::exporting
