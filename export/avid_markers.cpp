// The marker list Media Composer's Markers window imports (Import Markers), one marker a line,
// six fields joined by TABs:
//
//   VFX<TAB>01:00:02:12<TAB>V1<TAB>red<TAB>ABC_010_0010 (handles: 8+8)<TAB>1
//   ^user   ^timecode       ^track ^colour ^comment                      ^duration in frames
//
// No header line; a line feed after every line, the last one included.
#include "export/avid_markers.h"

#include "core/atomic_file.h"

#include <algorithm>
#include <iterator>

namespace platewise::exporting {

namespace {

// The same character separates fields in the file, which is why clean_avid_field removes TABs from
// the user and the comment.
constexpr char field_separator = '\t';
// Each marker marks one frame, as the Resolve markers do.
constexpr std::string_view marker_duration = "1";
constexpr std::string_view log_section_heading =
    "The following Avid marker colors were assigned to the handle groups:";

// Taking the array by reference keeps N, so the search covers every name; each entry is compared
// by content through string_view, not by pointer.
template <std::size_t N> bool is_one_of(const char* const (&names)[N], std::string_view text)
{
    return std::any_of(std::begin(names), std::end(names),
                       [text](const char* name) { return text == name; });
}

} // namespace

std::string avid_markers_name(std::string_view base_name)
{
    return std::string(base_name) + std::string(avid_markers_suffix);
}

bool is_avid_marker_colour(std::string_view text)
{
    return is_one_of(avid_marker_colours, text);
}

bool is_avid_marker_track(std::string_view text)
{
    return is_one_of(avid_marker_tracks, text);
}

const char* avid_group_colour(std::size_t group_index)
{
    // The index wraps, so with eight colours group 8 gets the same colour as group 0 and group 9
    // the same as group 1.
    return avid_marker_colours[group_index % std::size(avid_marker_colours)];
}

OrderedMap avid_group_colours(const OrderedMap& filtered_handle_groups)
{
    OrderedMap colours;
    colours.reserve(filtered_handle_groups.size());
    for (std::size_t i = 0; i < filtered_handle_groups.size(); ++i) {
        // Keys keep the groups' handle texts in their order, so avid_colours_log_section lists the
        // groups in the order they were coloured.
        colours.emplace_back(filtered_handle_groups[i].first, avid_group_colour(i));
    }
    return colours;
}

std::string clean_avid_field(std::string_view text)
{
    std::string cleaned(text);
    for (char& c : cleaned) {
        if (c == '\t' || c == '\r' || c == '\n') {
            // Each character is replaced one for one, so the field keeps its length.
            c = ' ';
        }
    }
    return cleaned;
}

std::string avid_markers_text(const std::vector<AvidMarker>& markers,
                              std::string_view user,
                              std::string_view track)
{
    // The user is cleaned once and the result is reused on every line.
    const std::string clean_user = clean_avid_field(user);
    std::string out;
    for (const AvidMarker& marker : markers) {
        out.append(clean_user).push_back(field_separator);
        out.append(marker.timecode).push_back(field_separator);
        // Timecode, track and colour are written unchanged; is_avid_marker_track and
        // is_avid_marker_colour are the checks that match these fields.
        out.append(track).push_back(field_separator);
        out.append(marker.colour).push_back(field_separator);
        out.append(clean_avid_field(marker.comment)).push_back(field_separator);
        // Duration is the last field and is followed by a line feed, so every line ends with one
        // and no markers give an empty text.
        out.append(marker_duration).push_back('\n');
    }
    return out;
}

void generate_avid_markers_file(const std::filesystem::path& output_path,
                                const std::vector<AvidMarker>& markers,
                                std::string_view user,
                                std::string_view track)
{
    // The whole list is built in memory before anything is written.
    write_file_atomically(output_path, avid_markers_text(markers, user, track));
}

std::string avid_colours_log_section(const OrderedMap& avid_groups)
{
    // The leading line feed leaves an empty line between this section and the text before it.
    std::string out = "\n";
    out.append(log_section_heading).push_back('\n');
    for (const auto& [handle, colour] : avid_groups) {
        // One line per group, such as "red: 8+8".
        out.append(colour).append(": ").append(handle).push_back('\n');
    }
    return out;
}

} // namespace platewise::exporting
