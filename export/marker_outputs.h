// export/marker_outputs.h: which marker outputs an export writes, under which names, and the
// lines they add to the success message. The outputs are the marker EDL (export/marker_edl.h),
// one colour or grouped by handle length, and with grouping the overview log
// (export/overview_log.h).
//
// The export command uses them at four places, in this order:
//   1. compute_marker_flags       right after the output folder has been chosen;
//   2. marker_output_names        appended after the SubCap name in the overwrite check;
//   3. write_marker_outputs       after the SubCap file has been written;
//   4. marker_success_lines       of what write_marker_outputs wrote, appended to the success
//                                 text after "\n- SubCap".
#pragma once
#include "core/ordered_map.h"
#include "export/marker_edl.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::exporting {

inline constexpr std::string_view grouped_markers_message =
    "\n- Resolve Markers EDL (color-grouped)";
inline constexpr std::string_view handle_log_message = "\n- Overview log";
// Followed by the colour text and ")".
inline constexpr std::string_view single_colour_message_start = "\n- Resolve Markers EDL (color: ";

// The marker options at the moment of export.
struct MarkerFlags
{
    bool generate_markers = false;
    std::string marker_color; // the colour drop-down's text, used unchanged
    bool group_handles = false;
    bool generate_log = false;

    bool operator==(const MarkerFlags&) const = default;
};

// Grouping counts only with markers on, the log only with grouping on. The values of disabled
// check boxes are passed as they are: this chain is what ignores them.
MarkerFlags compute_marker_flags(bool marker_check,
                                 std::string colour_text,
                                 bool group_check,
                                 bool log_check);

// The file names (no folder) the marker outputs may write, in the order of the overwrite
// check: the grouped EDL then the log, or the single-colour EDL, or nothing. The log is listed
// whenever generate_log is on, even though it is skipped when there are no groups.
// Throws MarkerColourError as single_colour_markers_name.
std::vector<std::string> marker_output_names(std::string_view base_name, const MarkerFlags& flags);

// What write_marker_outputs wrote: each output's file name (no folder), empty when that output
// was not written.
struct WrittenMarkerOutputs
{
    std::string grouped_markers;       // "{base_name}_ResolveMarkers+.edl"
    std::string handle_log;            // "{base_name}_ResolveMarkers+.log"
    std::string single_colour_markers; // "{base_name}_ResolveMarkers{colour}.edl"
    std::string single_colour;         // that file's colour, as its success line names it

    // The names written, in the order they were written.
    std::vector<std::string> file_names() const;

    bool operator==(const WrittenMarkerOutputs&) const = default;
};

// The success-message lines for what was written: "\n- Resolve Markers EDL (color-grouped)"
// and "\n- Overview log", or "\n- Resolve Markers EDL (color: {colour})"; "" for nothing.
std::string marker_success_lines(const WrittenMarkerOutputs& written);

// Called with each file's full path right after it has been written whole.
using WrittenCallback = std::function<void(const std::filesystem::path&)>;

// Writes the marker outputs the flags ask for into output_dir, in order, from markers already
// placed and styled for those flags, and returns what it wrote (nothing when markers are off).
// The log is written only when generate_log is on and filtered_handle_groups is not empty; it
// then ends with log_appendix (another output's section; empty: the log as ever). A colour
// that cannot name a file throws MarkerColourError before anything is written. Failures
// propagate after the files written before them have been reported through on_written;
// nothing later runs.
WrittenMarkerOutputs write_marker_outputs(const std::filesystem::path& output_dir,
                                          std::string_view base_name,
                                          const std::vector<Marker>& markers,
                                          bool is_drop_frame,
                                          const MarkerFlags& flags,
                                          const OrderedMap& filtered_handle_groups,
                                          const WrittenCallback& on_written = {},
                                          std::string_view log_appendix = {});

} // namespace platewise::exporting
