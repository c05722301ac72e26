// export/resolve_markers.h: the marker EDL that Resolve imports as timeline markers, and the
// overview log that says which marker colour stands for which handle length.
//
// Every writer builds the whole file as a string first and hands it to write_file_atomically,
// so a failure part-way (a clip timecode that cannot be read, a full disk) leaves either the
// previous file or no file, never a truncated one. The *_content builders are the exact bytes.
//
// The export command uses the marker outputs at four places, in this order:
//   1. compute_marker_flags       right after the output folder has been chosen;
//   2. marker_output_names        appended after the SubCap name in the overwrite check;
//   3. write_marker_outputs       after the SubCap file has been written;
//   4. its `message_lines`        appended to the success text after "\n- SubCap".
// Handle maps are vectors of pairs because their order is the order of the log's lines.
#pragma once
#include "core/error.h"
#include "core/ordered_map.h"
#include "edit/clip.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platewise::exporting {

inline constexpr std::string_view markers_name_part = "_ResolveMarkers";
inline constexpr std::string_view grouped_markers_suffix = "_ResolveMarkers+.edl";
inline constexpr std::string_view handle_log_suffix = "_ResolveMarkers+.log";

inline constexpr std::string_view grouped_markers_message =
    "\n- Resolve Markers EDL (color-grouped)";
inline constexpr std::string_view handle_log_message = "\n- Overview log";
// Followed by the colour text and ")".
inline constexpr std::string_view single_colour_message_start = "\n- Resolve Markers EDL (color: ";

// The colour of a grouped marker whose shot has no handle group.
inline constexpr std::string_view ungrouped_marker_colour = "Blue";

// A colour text that cannot become part of a file name in the output folder.
struct MarkerColourError : Error
{
    using Error::Error;
};

// The local date and time written into the log's first line.
struct LocalDateTime
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;  // 0..23
    int minute = 0;
    int second = 0;
};

// The machine's local date and time now.
LocalDateTime current_local_date_time();

// --- one marker ----------------------------------------------------------------------------

// A marker as the file holds it: its one timecode, its colour, the note written before the
// colour field ("Handle Group: 8+8 " or empty) and the shot name.
struct Marker
{
    std::string timecode;
    std::string colour;
    std::string note;
    std::string name;
};

// The rate every marker of one file is placed at: the first clip's, 25 when it has none (SubCap
// cues) or there are no clips.
double markers_frame_rate(const std::vector<edit::Clip>& clips);

// The middle timecode of the clip that carries marker `number` (from 1) for `name`. Throws
// edit::TimecodeError naming the marker when the clip's timecodes cannot be read.
std::string marker_timecode(const edit::Clip& clip,
                            double frame_rate,
                            bool is_drop_frame,
                            std::size_t number,
                            std::string_view name);

// Colour and note of a marker: one colour for all, or, grouped, the colour of the shot's
// trimmed handle text in the groups with a "Handle Group: {handle} " note (Blue, no note, for a
// shot without a group).
class MarkerStyler
{
public:
    // Single colour.
    explicit MarkerStyler(std::string colour);
    // Grouped. Keeps views of both maps: they must outlive the styler unchanged.
    MarkerStyler(const OrderedMap& handle_data, const OrderedMap& filtered_handle_groups);
    // Grouped, with an index of handle_data the caller already holds (one per plate: building
    // it again for every styler would cost more than the styling).
    MarkerStyler(const OrderedMapIndex& handle_data, const OrderedMap& filtered_handle_groups);

    // Sets marker.colour and marker.note for marker.name.
    void style(Marker& marker) const;
    // The same with the shot's handle_data entry (nullptr: none) already looked up.
    void style(Marker& marker, const std::string* handle_entry) const;
    // The same into a colour and a note kept elsewhere (their storage is reused).
    void style(std::string& colour, std::string& note, const std::string* handle_entry) const;

private:
    bool grouped_ = false;
    std::string colour_;
    std::shared_ptr<const OrderedMapIndex> own_handles_;
    const OrderedMapIndex* handles_ = nullptr;
    std::unordered_map<std::string_view, std::string_view> groups_;
};

// The whole marker file for these markers, in order.
std::string markers_text(std::string_view base_name,
                         bool is_drop_frame,
                         const std::vector<Marker>& markers);

// --- file contents -------------------------------------------------------------------------

// The single-colour marker EDL: one marker per clip that has a shot name (pairing stops at the
// shorter list), on the clip's middle frame at the first clip's rate (25 when it has none),
// counted and written in drop-frame labels when is_drop_frame is set (at 29.97, 59.94, 119.88).
// Throws edit::TimecodeError (what() naming the marker) when a paired clip's timecode cannot be
// read; clips past the last name are never looked at.
std::string resolve_markers_content(const std::vector<edit::Clip>& clips,
                                    const std::vector<std::string>& shot_names,
                                    bool is_drop_frame,
                                    std::string_view base_name,
                                    std::string_view colour);

// The grouped marker EDL: a shot whose trimmed handle text is a key of filtered_handle_groups
// gets that group's colour and a "Handle Group: {handle} " note; every other shot is Blue with
// no note. Throws as resolve_markers_content.
std::string resolve_markers_grouped_content(const std::vector<edit::Clip>& clips,
                                            const std::vector<std::string>& shot_names,
                                            bool is_drop_frame,
                                            std::string_view base_name,
                                            const OrderedMap& handle_data,
                                            const OrderedMap& filtered_handle_groups);

// The overview log: a dated header and one "{colour}: {handle}" line per group, in map order.
std::string handle_groups_log_content(const OrderedMap& filtered_handle_groups,
                                      const LocalDateTime& generated_at);

// --- writers -------------------------------------------------------------------------------

// Write the content above to output_path, replacing any file there. Throw platewise::Error
// (the file named) when it cannot be written, or edit::TimecodeError as the builders; on any
// failure no file is created and an existing one is left as it was.
void generate_resolve_markers_file(const std::filesystem::path& output_path,
                                   const std::vector<edit::Clip>& clips,
                                   const std::vector<std::string>& shot_names,
                                   bool is_drop_frame,
                                   std::string_view base_name,
                                   std::string_view colour);

void generate_resolve_markers_grouped(const std::filesystem::path& output_path,
                                      const std::vector<edit::Clip>& clips,
                                      const std::vector<std::string>& shot_names,
                                      bool is_drop_frame,
                                      std::string_view base_name,
                                      const OrderedMap& handle_data,
                                      const OrderedMap& filtered_handle_groups);

// Writes "{base_name}_ResolveMarkers+.log" in output_dir. The overload without a time reads
// the local clock once.
void generate_handle_groups_log(const std::filesystem::path& output_dir,
                                std::string_view base_name,
                                const OrderedMap& filtered_handle_groups,
                                const LocalDateTime& generated_at);
void generate_handle_groups_log(const std::filesystem::path& output_dir,
                                std::string_view base_name,
                                const OrderedMap& filtered_handle_groups);

// --- the export command's hooks ------------------------------------------------------------

// The marker options at the moment of export. Check-box values are 0 or 1.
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

// "{base_name}_ResolveMarkers+.edl" and "{base_name}_ResolveMarkers+.log".
std::string grouped_markers_name(std::string_view base_name);
std::string handle_log_name(std::string_view base_name);

// "{base_name}_ResolveMarkers{colour}.edl". Throws MarkerColourError when the colour holds a
// "/" or a NUL byte, which would put the file outside the output folder or cut its name short.
std::string single_colour_markers_name(std::string_view base_name, std::string_view colour);

// The file names (no folder) the marker outputs may write, in the order of the overwrite
// check: the grouped EDL then the log, or the single-colour EDL, or nothing. The log is listed
// whenever generate_log is on, even though it is skipped when there are no groups.
// Throws MarkerColourError as single_colour_markers_name.
std::vector<std::string> marker_output_names(std::string_view base_name, const MarkerFlags& flags);

// The success-message lines of the marker outputs for these flags, log_written telling whether
// the log was written (it is skipped when there are no groups): "" with markers off.
std::string marker_success_lines(const MarkerFlags& flags, bool log_written);

// Writes the marker outputs the flags ask for, from markers already placed and styled for those
// flags, with the same rules and result as the overload below. A written log ends with
// log_appendix (another output's section; empty: the log as ever).
std::string write_marker_outputs(
    const std::filesystem::path& output_dir,
    std::string_view base_name,
    const std::vector<Marker>& markers,
    bool is_drop_frame,
    const MarkerFlags& flags,
    const OrderedMap& filtered_handle_groups,
    const std::function<void(const std::filesystem::path&)>& on_written,
    std::string_view log_appendix = {});

// Called with each file's full path right after it has been written whole.
using WrittenCallback = std::function<void(const std::filesystem::path&)>;

// Writes the marker outputs the flags ask for into output_dir, in order, and returns the lines
// to append to the success text ("" when markers are off). The log is written only when
// generate_log is on and filtered_handle_groups is not empty; the result is then
// marker_success_lines(flags, log written). Failures propagate after the files written before
// them have been reported through on_written; nothing later runs.
std::string write_marker_outputs(const std::filesystem::path& output_dir,
                                 std::string_view base_name,
                                 const std::vector<edit::Clip>& clips,
                                 const std::vector<std::string>& shot_names,
                                 bool is_drop_frame,
                                 const MarkerFlags& flags,
                                 const OrderedMap& handle_data,
                                 const OrderedMap& filtered_handle_groups,
                                 const WrittenCallback& on_written = {});

} // namespace platewise::exporting
