/*
 * Builds the folded section's one-line summary from the computed export and edit-system flags. The
 * SubCap always comes first; then each enabled output is appended after a middle-dot separator,
 * with its colour, grouping or start.
 */
#include "session/export_summary.h"

#include "session/edit_system_outputs.h"
#include "session/pairing_preview.h"

namespace platewise::session {

namespace {

constexpr const char* separator = " \u00b7 ";

} // namespace

std::string export_options_summary(const AppState& state)
{
    std::string summary = "SubCap";
    if (state.add_handle_suffix) {
        summary += " with handle suffix";
    }
    // Each output is listed from the computed flags rather than straight from the state's check
    // boxes.
    const ExportFlags markers = compute_export_flags(state);
    if (markers.generate_markers) {
        summary += separator;
        summary += markers.group_handles ? "Resolve markers (grouped by handle length)"
                                         : "Resolve markers (" + markers.marker_color + ")";
    }
    if (markers.generate_log) {
        summary += separator;
        summary += "overview log";
    }
    const EditSystemFlags others = compute_edit_system_flags(state);
    if (others.avid_markers) {
        summary += separator;
        summary += others.avid_grouped ? "Avid markers (by handle length)"
                                       : "Avid markers (" + others.avid_colour + ")";
    }
    if (others.srt) {
        std::string start = others.srt_start;
        // An empty Start field is shown as the pairing's proposed start when the Pairing tab shows
        // a list, otherwise as "automatic".
        if (start.empty()) {
            start = state.pairing.shows_list ? proposed_srt_start(state.pairing.pairing).start_tc
                                             : std::string("automatic");
        }
        summary += separator;
        summary += "SRT captions (start " + start + ")";
    }
    return summary;
}

} // namespace platewise::session
