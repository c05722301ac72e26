// export/avid_markers.h: the marker list Media Composer's Markers window imports
// (Import Markers): one marker per line, placed on a timecode of a track, with a colour and a
// comment. Markers ride with the clip through later recuts, so the shot codes they carry come
// back in every later EDL and AAF.
//
// The writer takes markers already placed, coloured and worded; it knows nothing of clips,
// shot names or handle lengths. Every field is written as given except that the comment and the
// user lose the characters that would split a line or a field (see clean_avid_field).
#pragma once
#include "core/ordered_map.h"
#include "core/palette.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::exporting {

inline constexpr std::string_view avid_markers_suffix = "_AvidMarkers.txt";

inline constexpr const char* default_avid_marker_user = "VFX";
inline constexpr const char* default_avid_marker_track = "V1";
// Media Composer gives a new marker red unless told otherwise.
inline constexpr const char* default_avid_marker_colour = "red";
// The colour of a grouped marker whose shot has no handle group: the same name the Resolve
// file gives such a marker ("Blue").
inline constexpr std::string_view ungrouped_avid_marker_colour = "blue";

// One marker as the list holds it.
struct AvidMarker
{
    std::string timecode; // "HH:MM:SS:FF" (drop-frame sources keep ":" too)
    std::string colour;   // one of avid_marker_colours
    std::string comment;  // cleaned by the writer

    bool operator==(const AvidMarker&) const = default;
};

// "{base_name}_AvidMarkers.txt".
std::string avid_markers_name(std::string_view base_name);

// Whether the text is one of avid_marker_colours, one of avid_marker_tracks (core/palette.h).
bool is_avid_marker_colour(std::string_view text);
bool is_avid_marker_track(std::string_view text);

// The colour of the i-th handle group (i from 0): the i-th of the eight names, repeating after
// eight.
const char* avid_group_colour(std::size_t group_index);

// Each handle group's Avid colour, in the groups' order: the i-th entry of
// filtered_handle_groups gets avid_group_colour(i). Keys are the groups' handle texts.
OrderedMap avid_group_colours(const OrderedMap& filtered_handle_groups);

// The text with every TAB, carriage return and line feed replaced by one space: the list is
// split into fields at TABs and into markers at line ends, so either inside a comment would
// shift every later field of the marker or start a marker of its own.
std::string clean_avid_field(std::string_view text);

// The whole list: per marker one line of six fields joined by one TAB (user, timecode, track,
// colour, comment, duration 1), ended by a line feed; no header line, no byte-order mark. The
// user and each comment are cleaned with clean_avid_field. An empty list gives an empty text.
std::string avid_markers_text(const std::vector<AvidMarker>& markers,
                              std::string_view user,
                              std::string_view track);

// Writes avid_markers_text to output_path whole (temporary file, then rename). Throws
// platewise::Error naming the file when it cannot be written; an existing file is then left as
// it was.
void generate_avid_markers_file(const std::filesystem::path& output_path,
                                const std::vector<AvidMarker>& markers,
                                std::string_view user,
                                std::string_view track);

// The overview log's section for the Avid list: an empty line, a heading and one
// "{colour}: {handle}" line per group, in the groups' order. Appended to the log only when the
// Avid list is coloured by handle length.
std::string avid_colours_log_section(const OrderedMap& avid_groups);

} // namespace platewise::exporting
