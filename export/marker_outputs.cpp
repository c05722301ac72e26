/*
 * Turns the marker check boxes into flags, names the files those flags may produce, writes those
 * files and words the success lines from what was actually written. compute_marker_flags feeds
 * both marker_output_names and write_marker_outputs, so the overwrite check and the writing take
 * the same branch: the grouped EDL with an optional log, or one single-colour EDL, or nothing.
 * write_marker_outputs fills a WrittenMarkerOutputs, and its non-empty fields then drive
 * file_names and marker_success_lines.
 */
#include "export/marker_outputs.h"

#include "export/overview_log.h"

namespace platewise::exporting {

MarkerFlags compute_marker_flags(bool marker_check,
                                 std::string colour_text,
                                 bool group_check,
                                 bool log_check)
{
    MarkerFlags flags;
    flags.generate_markers = marker_check;
    flags.marker_color = std::move(colour_text);
    // Each flag depends on the one before it: with marker_check false and group_check and
    // log_check both true, all three flags come out false.
    flags.group_handles = flags.generate_markers && group_check;
    flags.generate_log = flags.group_handles && log_check;
    return flags;
}

std::vector<std::string> marker_output_names(std::string_view base_name, const MarkerFlags& flags)
{
    std::vector<std::string> names;
    // The two branches never both apply, because group_handles is true only when generate_markers
    // is.
    if (flags.group_handles) {
        names.push_back(grouped_markers_name(base_name));
        if (flags.generate_log) {
            names.push_back(handle_log_name(base_name));
        }
    } else if (flags.generate_markers) {
        names.push_back(single_colour_markers_name(base_name, flags.marker_color));
    }
    return names;
}

std::vector<std::string> WrittenMarkerOutputs::file_names() const
{
    std::vector<std::string> names;
    for (const std::string* name : {&grouped_markers, &handle_log, &single_colour_markers}) {
        if (!name->empty()) {
            names.push_back(*name);
        }
    }
    return names;
}

std::string marker_success_lines(const WrittenMarkerOutputs& written)
{
    std::string lines;
    if (!written.grouped_markers.empty()) {
        lines.append(grouped_markers_message);
    }
    if (!written.handle_log.empty()) {
        lines.append(handle_log_message);
    }
    if (!written.single_colour_markers.empty()) {
        // Reads written.single_colour, not the flags, so the line names the colour the file was
        // written with; Green gives the start text, Green and ")".
        lines.append(single_colour_message_start).append(written.single_colour).push_back(')');
    }
    return lines;
}

WrittenMarkerOutputs write_marker_outputs(const std::filesystem::path& output_dir,
                                          std::string_view base_name,
                                          const std::vector<Marker>& markers,
                                          bool is_drop_frame,
                                          const MarkerFlags& flags,
                                          const OrderedMap& filtered_handle_groups,
                                          const WrittenCallback& on_written,
                                          std::string_view log_appendix)
{
    WrittenMarkerOutputs written;
    // Each file is reported right after it is written and before the next write starts, so if a
    // later write throws, the earlier files have already gone through on_written.
    auto record = [&](std::string& field, std::string name) {
        field = std::move(name);
        if (on_written) {
            on_written(output_dir / field);
        }
    };
    if (flags.group_handles) {
        std::string name = grouped_markers_name(base_name);
        generate_markers_file(output_dir / name, base_name, is_drop_frame, markers);
        record(written.grouped_markers, std::move(name));
        // Listed in the overwrite check, but an empty log would say nothing.
        if (flags.generate_log && !filtered_handle_groups.empty()) {
            generate_handle_groups_log(output_dir, base_name, filtered_handle_groups,
                                       current_local_date_time(), log_appendix);
            record(written.handle_log, handle_log_name(base_name));
        }
    } else if (flags.generate_markers) {
        // This call can throw MarkerColourError, and it runs before generate_markers_file, so a
        // colour that cannot name a file leaves nothing written.
        std::string name = single_colour_markers_name(base_name, flags.marker_color);
        generate_markers_file(output_dir / name, base_name, is_drop_frame, markers);
        record(written.single_colour_markers, std::move(name));
        written.single_colour = flags.marker_color;
    }
    return written;
}

} // namespace platewise::exporting
