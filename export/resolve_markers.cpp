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
#include "export/resolve_markers.h"

#include "core/atomic_file.h"
#include "core/text.h"
#include "edit/timecode.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unordered_map>

namespace platewise::exporting {

namespace {

// The header has three lines: the title, the frame-count mode, then a blank line before the first
// event.
constexpr std::string_view title_prefix = "TITLE: ";
constexpr std::string_view fcm_drop = "FCM: DROP FRAME";
constexpr std::string_view fcm_non_drop = "FCM: NON-DROP FRAME";
// Reel "001", track "V", edit "C", in the column widths of a CMX event line. The piece is
// exactly 26 characters; keep the spacing even though Resolve may split on white space.
constexpr std::string_view event_fixed_piece = "  001      V     C        ";
// The colour text follows this prefix directly, so a colour of Green yields |C:ResolveColorGreen.
constexpr std::string_view colour_field = "|C:ResolveColor";
constexpr std::string_view name_field = " |M:";
// Every marker is written one frame long, which matches the four equal timecodes on its event
// line.
constexpr std::string_view duration_field = " |D:1";
constexpr std::string_view group_note_start = "Handle Group: ";

constexpr std::string_view log_generated_start = "@ Generated on ";
constexpr std::string_view log_generated_middle = " at ";
constexpr std::string_view log_generated_end = " with Platewise";
constexpr std::string_view log_heading =
    "The following marker colors were assigned to the handle groups:";

// Pads to three digits, so 7 gives "007"; from 1000 on, the number is written in full.
std::string event_number(std::size_t number)
{
    std::string text = std::to_string(number);
    if (text.size() < 3) {
        text.insert(0, 3 - text.size(), '0');
    }
    return text;
}

// Index of a handle map; a repeated key keeps its last value, as assigning into a map would.
std::unordered_map<std::string_view, std::string_view> index_of(const OrderedMap& map)
{
    // Keys and values are views into the map's strings, so the index can be used only while that
    // map is alive and unchanged.
    std::unordered_map<std::string_view, std::string_view> index;
    index.reserve(map.size());
    for (const auto& [key, value] : map) {
        index[key] = value;
    }
    return index;
}

std::string two_digits(int value)
{
    // The 16-byte buffer fits any int, so a value over 99 is written in full rather than cut.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// The markers of a file: clip i carries marker i while there are names.
std::vector<Marker> place_markers(const std::vector<edit::Clip>& clips,
                                  const std::vector<std::string>& shot_names,
                                  bool is_drop_frame,
                                  const MarkerStyler& styler)
{
    // The rate is fixed once from the first clip and is then used for every marker.
    const double frame_rate = markers_frame_rate(clips);
    // Clips without a name, or names without a clip, are dropped: 5 clips and 3 names give 3
    // markers.
    const std::size_t count = std::min(clips.size(), shot_names.size());
    std::vector<Marker> markers;
    markers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Marker marker;
        marker.name = shot_names[i];
        // The number passed is i + 1, so an error names the marker by the same event number that
        // markers_text gives it.
        marker.timecode = marker_timecode(clips[i], frame_rate, is_drop_frame, i + 1, marker.name);
        // The styler sets the colour and the note from the name already stored in marker.
        styler.style(marker);
        markers.push_back(std::move(marker));
    }
    return markers;
}

} // namespace

// Falls back to edit::default_frame_rate when there are no clips or the first clip has no rate.
double markers_frame_rate(const std::vector<edit::Clip>& clips)
{
    // One rate for the whole file, from the first clip: SubCap cues carry none.
    return !clips.empty() && clips.front().frame_rate ? *clips.front().frame_rate
                                                      : edit::default_frame_rate;
}

std::string marker_timecode(const edit::Clip& clip,
                            double frame_rate,
                            bool is_drop_frame,
                            std::size_t number,
                            std::string_view name)
{
    try {
        // The marker sits at the middle frame between in_tc and out_tc, counted at the file's rate
        // and drop-frame setting.
        return edit::compute_mid_timecode(clip.in_tc, clip.out_tc, frame_rate, is_drop_frame);
    } catch (const edit::TimecodeError& error) {
        // Name the marker so the user can find the event in the source.
        throw edit::TimecodeError("Resolve marker " + event_number(number) + " (" +
                                  std::string(name) + "): " + error.what());
    }
}

MarkerStyler::MarkerStyler(std::string colour)
    : colour_(std::move(colour))
{}

// Builds its own index of handle_data and keeps it alive through own_handles_, so handles_ points
// at valid data for the styler's whole life.
MarkerStyler::MarkerStyler(const OrderedMap& handle_data, const OrderedMap& filtered_handle_groups)
    : grouped_(true)
    , own_handles_(std::make_shared<const OrderedMapIndex>(handle_data))
    , handles_(own_handles_.get())
    , groups_(index_of(filtered_handle_groups))
{}

// Keeps only a pointer to the caller's index, so handle_data must outlive this styler.
MarkerStyler::MarkerStyler(const OrderedMapIndex& handle_data,
                           const OrderedMap& filtered_handle_groups)
    : grouped_(true)
    , handles_(&handle_data)
    , groups_(index_of(filtered_handle_groups))
{}

// Only a grouped styler looks up the name; a single-colour styler passes null, which the
// three-argument style never reads.
void MarkerStyler::style(Marker& marker) const
{
    style(marker, grouped_ ? handles_->find(marker.name) : nullptr);
}

void MarkerStyler::style(Marker& marker, const std::string* handle_entry) const
{
    style(marker.colour, marker.note, handle_entry);
}

void MarkerStyler::style(std::string& colour,
                         std::string& note,
                         const std::string* handle_entry) const
{
    // The note is cleared first, so a marker styled again never keeps a group note from before.
    note.clear();
    if (!grouped_) {
        colour.assign(colour_);
        return;
    }
    // A grouped marker with no handle entry, or whose handle is not among the filtered groups,
    // keeps ungrouped_marker_colour and an empty note.
    colour.assign(ungrouped_marker_colour);
    if (handle_entry == nullptr) {
        return;
    }
    // Trimming lets an entry such as " 8+8 " match a group keyed 8+8, and the trimmed text, not
    // the raw entry, goes into the note.
    const std::string_view handle = text::trim_view(*handle_entry);
    const auto group = groups_.find(handle);
    if (group != groups_.end()) {
        colour.assign(group->second);
        // The trailing space keeps the note apart from the |C: field.
        note.assign(group_note_start).append(handle).push_back(' ');
    }
}

std::string markers_text(std::string_view base_name,
                         bool is_drop_frame,
                         const std::vector<Marker>& markers)
{
    std::string out;
    // The title is base_name as given, and the FCM line comes from is_drop_frame alone; the marker
    // timecodes are written as they were placed.
    out.append(title_prefix).append(base_name).push_back('\n');
    out.append(is_drop_frame ? fcm_drop : fcm_non_drop).push_back('\n');
    out.push_back('\n');
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const Marker& marker = markers[i];
        // Events are numbered from 001 by their position in markers.
        out.append(event_number(i + 1)).append(event_fixed_piece);
        out.append(marker.timecode).push_back(' ');
        out.append(marker.timecode).push_back(' ');
        out.append(marker.timecode).push_back(' ');
        out.append(marker.timecode).push_back('\n');

        // With an empty note the line starts at |C:; a grouped marker puts "Handle Group: 8+8 "
        // before it.
        out.append(marker.note).append(colour_field).append(marker.colour);
        out.append(name_field).append(marker.name).append(duration_field).push_back('\n');
        // A blank line closes each event, so the text ends with one after the last marker.
        out.push_back('\n');
    }
    return out;
}

LocalDateTime current_local_date_time()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this local tm rather than a shared static result, and a null return means
    // the time could not be converted.
    if (::localtime_r(&now, &local) == nullptr) {
        throw Error("Cannot read the local date and time");
    }
    // tm counts years from 1900 and months from 0, which is why 1900 and 1 are added.
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string resolve_markers_content(const std::vector<edit::Clip>& clips,
                                    const std::vector<std::string>& shot_names,
                                    bool is_drop_frame,
                                    std::string_view base_name,
                                    std::string_view colour)
{
    // A single-colour styler gives every marker this colour and no note, whatever the marker's
    // name.
    const MarkerStyler styler{std::string(colour)};
    return markers_text(base_name, is_drop_frame,
                        place_markers(clips, shot_names, is_drop_frame, styler));
}

std::string resolve_markers_grouped_content(const std::vector<edit::Clip>& clips,
                                            const std::vector<std::string>& shot_names,
                                            bool is_drop_frame,
                                            std::string_view base_name,
                                            const OrderedMap& handle_data,
                                            const OrderedMap& filtered_handle_groups)
{
    // The views that index_of makes point into filtered_handle_groups, which outlives this call.
    const MarkerStyler styler(handle_data, filtered_handle_groups);
    return markers_text(base_name, is_drop_frame,
                        place_markers(clips, shot_names, is_drop_frame, styler));
}

std::string handle_groups_log_content(const OrderedMap& filtered_handle_groups,
                                      const LocalDateTime& generated_at)
{
    std::string out;
    out.append(log_generated_start);
    // Day, month and time parts are padded to two digits and the year to four, so day 5 and month
    // 3 become 05 and 03.
    out.append(two_digits(generated_at.day)).push_back('-');
    out.append(two_digits(generated_at.month)).push_back('-');
    char year[16];
    std::snprintf(year, sizeof year, "%04d", generated_at.year);
    out.append(year);
    out.append(log_generated_middle);
    out.append(two_digits(generated_at.hour)).push_back(':');
    out.append(two_digits(generated_at.minute)).push_back(':');
    out.append(two_digits(generated_at.second));
    out.append(log_generated_end).push_back('\n');
    out.push_back('\n');
    out.append(log_heading).push_back('\n');
    // Lines follow the map's order, with the colour first and then the handle.
    for (const auto& [handle, colour] : filtered_handle_groups) {
        out.append(colour).append(": ").append(handle).push_back('\n');
    }
    return out;
}

void generate_resolve_markers_file(const std::filesystem::path& output_path,
                                   const std::vector<edit::Clip>& clips,
                                   const std::vector<std::string>& shot_names,
                                   bool is_drop_frame,
                                   std::string_view base_name,
                                   std::string_view colour)
{
    // The content, including every marker timecode, is built before write_file_atomically is
    // entered, so a TimecodeError leaves any existing file as it was.
    write_file_atomically(
        output_path, resolve_markers_content(clips, shot_names, is_drop_frame, base_name, colour));
}

void generate_resolve_markers_grouped(const std::filesystem::path& output_path,
                                      const std::vector<edit::Clip>& clips,
                                      const std::vector<std::string>& shot_names,
                                      bool is_drop_frame,
                                      std::string_view base_name,
                                      const OrderedMap& handle_data,
                                      const OrderedMap& filtered_handle_groups)
{
    write_file_atomically(
        output_path, resolve_markers_grouped_content(clips, shot_names, is_drop_frame, base_name,
                                                     handle_data, filtered_handle_groups));
}

void generate_handle_groups_log(const std::filesystem::path& output_dir,
                                std::string_view base_name,
                                const OrderedMap& filtered_handle_groups,
                                const LocalDateTime& generated_at)
{
    // This overload writes the log alone, with no appendix.
    write_file_atomically(output_dir / handle_log_name(base_name),
                          handle_groups_log_content(filtered_handle_groups, generated_at));
}

void generate_handle_groups_log(const std::filesystem::path& output_dir,
                                std::string_view base_name,
                                const OrderedMap& filtered_handle_groups)
{
    generate_handle_groups_log(output_dir, base_name, filtered_handle_groups,
                               current_local_date_time());
}

MarkerFlags compute_marker_flags(bool marker_check,
                                 std::string colour_text,
                                 bool group_check,
                                 bool log_check)
{
    MarkerFlags flags;
    flags.generate_markers = marker_check;
    flags.marker_color = std::move(colour_text);
    // With marker_check true, group_check false and log_check true, the log flag stays false
    // because group_handles is false.
    flags.group_handles = flags.generate_markers && group_check;
    flags.generate_log = flags.group_handles && log_check;
    return flags;
}

std::string grouped_markers_name(std::string_view base_name)
{
    return std::string(base_name) + std::string(grouped_markers_suffix);
}

std::string handle_log_name(std::string_view base_name)
{
    return std::string(base_name) + std::string(handle_log_suffix);
}

std::string single_colour_markers_name(std::string_view base_name, std::string_view colour)
{
    // The colour text is free text (a hand-edited default, a command-line argument): it goes
    // into the file name unchanged, but must not lead out of the output folder.
    if (colour.find('/') != std::string_view::npos || colour.find('\0') != std::string_view::npos) {
        throw MarkerColourError("The marker colour \"" + std::string(colour) +
                                "\" cannot be part of a file name");
    }
    // With colour Green the name is base_name, then markers_name_part, then Green, then ".edl".
    return std::string(base_name) + std::string(markers_name_part) + std::string(colour) + ".edl";
}

std::vector<std::string> marker_output_names(std::string_view base_name, const MarkerFlags& flags)
{
    std::vector<std::string> names;
    // The branch order here is the same as in write_marker_outputs, so the overwrite check lists
    // the files that branch may write.
    if (flags.group_handles) {
        names.push_back(grouped_markers_name(base_name));
        if (flags.generate_log) {
            names.push_back(handle_log_name(base_name));
        }
    } else if (flags.generate_markers) {
        // This may throw MarkerColourError for a colour that holds '/' or NUL.
        names.push_back(single_colour_markers_name(base_name, flags.marker_color));
    }
    return names;
}

std::string marker_success_lines(const MarkerFlags& flags, bool log_written)
{
    std::string lines;
    if (flags.group_handles) {
        lines.append(grouped_markers_message);
        // log_written is passed in rather than taken from the flags, because the log is skipped
        // when there are no filtered groups even with generate_log on.
        if (log_written) {
            lines.append(handle_log_message);
        }
    } else if (flags.generate_markers) {
        lines.append(single_colour_message_start).append(flags.marker_color).push_back(')');
    }
    return lines;
}

std::string write_marker_outputs(
    const std::filesystem::path& output_dir,
    std::string_view base_name,
    const std::vector<Marker>& markers,
    bool is_drop_frame,
    const MarkerFlags& flags,
    const OrderedMap& filtered_handle_groups,
    const std::function<void(const std::filesystem::path&)>& on_written,
    std::string_view log_appendix)
{
    // report wraps on_written so that an empty callback is simply skipped.
    auto report = [&](const std::filesystem::path& path) {
        if (on_written) {
            on_written(path);
        }
    };
    bool log_written = false;
    if (flags.group_handles) {
        const auto edl_path = output_dir / grouped_markers_name(base_name);
        write_file_atomically(edl_path, markers_text(base_name, is_drop_frame, markers));
        report(edl_path);
        // Listed in the overwrite check, but an empty log would say nothing.
        if (flags.generate_log && !filtered_handle_groups.empty()) {
            // The local clock is read at this moment, once per log, and the appendix follows
            // straight after the last group line.
            write_file_atomically(
                output_dir / handle_log_name(base_name),
                handle_groups_log_content(filtered_handle_groups, current_local_date_time()) +
                    std::string(log_appendix));
            // The log is reported only after the write returns; if the write throws, log_written
            // stays false and the exception leaves with only the EDL reported.
            report(output_dir / handle_log_name(base_name));
            log_written = true;
        }
    } else if (flags.generate_markers) {
        const auto edl_path =
            output_dir / single_colour_markers_name(base_name, flags.marker_color);
        write_file_atomically(edl_path, markers_text(base_name, is_drop_frame, markers));
        report(edl_path);
    }
    // The success lines describe only what this call wrote, with the log line present only when
    // log_written was set.
    return marker_success_lines(flags, log_written);
}

std::string write_marker_outputs(const std::filesystem::path& output_dir,
                                 std::string_view base_name,
                                 const std::vector<edit::Clip>& clips,
                                 const std::vector<std::string>& shot_names,
                                 bool is_drop_frame,
                                 const MarkerFlags& flags,
                                 const OrderedMap& handle_data,
                                 const OrderedMap& filtered_handle_groups,
                                 const WrittenCallback& on_written)
{
    // markers stays empty when both flags are off; the call below then writes nothing and returns
    // empty lines.
    std::vector<Marker> markers;
    if (flags.group_handles) {
        // The temporary styler lives until the end of this statement, which covers the whole of
        // place_markers, the function that uses it.
        markers = place_markers(clips, shot_names, is_drop_frame,
                                MarkerStyler(handle_data, filtered_handle_groups));
    } else if (flags.generate_markers) {
        // A colour that cannot name a file is refused before any marker is placed.
        single_colour_markers_name(base_name, flags.marker_color);
        markers = place_markers(clips, shot_names, is_drop_frame, MarkerStyler(flags.marker_color));
    }
    // No log appendix is passed here, so any log is written alone.
    return write_marker_outputs(output_dir, base_name, markers, is_drop_frame, flags,
                                filtered_handle_groups, on_written);
}

} // namespace platewise::exporting
