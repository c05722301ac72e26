/*
 * Turns loaded preferences into start-up values, builds the first AppState from them, and keeps
 * the marker enabling rules. toggle_resolve_options picks between grouped and single-colour
 * markers and hands grouping to toggle_group_handles. Every path through both rules ends in
 * toggle_edit_system_options, so the Avid and SRT controls always reflect the final Resolve state.
 */
#include "session/app_state.h"

#include "export/avid_markers.h"
#include "session/edit_system_outputs.h"

namespace platewise::session {

namespace {

// Returns the fallback unless loaded is an object holding the key; a present key decides by
// prefs::is_truthy, so a stored false-ish value turns off a switch whose fallback is true.
bool flag_of(const prefs::Json& loaded, const char* key, bool fallback)
{
    if (!loaded.is_object() || !loaded.contains(key)) {
        return fallback;
    }
    return prefs::is_truthy(loaded.at(key));
}

// The stored text, or "" when the key is missing or holds something else.
std::string text_of(const prefs::Json& loaded, const char* key)
{
    if (!loaded.is_object() || !loaded.contains(key) || !loaded.at(key).is_string()) {
        return {};
    }
    return loaded.at(key).get<std::string>();
}

} // namespace

StartupPreferences startup_preferences(const prefs::Json& loaded)
{
    StartupPreferences result;
    result.auto_prompt_secondary = flag_of(loaded, prefs::key_auto_prompt_secondary, false);
    result.auto_enable_date_filter = flag_of(loaded, prefs::key_auto_enable_date_filter, true);
    result.auto_detect_prefix = flag_of(loaded, prefs::key_auto_detect_prefix, true);
    // A non-text value is kept as its JSON text, so a stored 5 shows as "5" in the drop-down.
    if (loaded.is_object() && loaded.contains(prefs::key_default_marker_color)) {
        const prefs::Json& colour = loaded.at(prefs::key_default_marker_color);
        // A hand-edited file may hold any JSON here; the drop-down can only show text.
        result.default_marker_color =
            colour.is_string() ? colour.get<std::string>() : colour.dump();
    }
    result.generate_avid_markers = flag_of(loaded, prefs::key_export_avid_markers, false);
    result.generate_srt = flag_of(loaded, prefs::key_export_srt, false);
    const std::string avid_colour = text_of(loaded, prefs::key_avid_marker_color);
    // Anything but an Avid colour name or "group", including the empty text of a missing key,
    // leaves the default "red".
    if (exporting::is_avid_marker_colour(avid_colour) || avid_colour == avid_colour_group) {
        result.avid_marker_color = avid_colour;
    }
    const std::string track = text_of(loaded, prefs::key_avid_marker_track);
    if (exporting::is_avid_marker_track(track)) {
        result.avid_marker_track = track;
    }
    // A non-text user keeps "VFX"; a text one passes through clean_avid_field first.
    if (loaded.is_object() && loaded.contains(prefs::key_avid_marker_user) &&
        loaded.at(prefs::key_avid_marker_user).is_string()) {
        result.avid_marker_user =
            exporting::clean_avid_field(loaded.at(prefs::key_avid_marker_user).get<std::string>());
    }
    return result;
}

AppState initial_state(const StartupPreferences& preferences)
{
    AppState state;
    state.auto_prompt_secondary = preferences.auto_prompt_secondary;
    state.auto_enable_date_filter = preferences.auto_enable_date_filter;
    state.auto_detect_prefix = preferences.auto_detect_prefix;
    state.marker_color = preferences.default_marker_color;
    state.generate_avid_markers = preferences.generate_avid_markers;
    state.avid_marker_color = preferences.avid_marker_color;
    state.avid_marker_user = preferences.avid_marker_user;
    state.avid_marker_track = preferences.avid_marker_track;
    state.generate_srt = preferences.generate_srt;
    // The rules run once, then the three assignments below override them, so these boxes start
    // disabled whatever the rules decided.
    toggle_resolve_options(state);
    state.enabled.handle_suffix_check = false;
    state.enabled.group_handles_check = false;
    state.enabled.generate_log_check = false;
    return state;
}

void toggle_resolve_options(AppState& state)
{
    ControlStates& enabled = state.enabled;
    // With markers off, the grouping and colour controls are disabled but group_handle_colors
    // keeps its value.
    if (!state.generate_resolve_markers) {
        enabled.group_handles_check = false;
        enabled.generate_log_check = false;
        enabled.color_label = false;
        enabled.color_dropdown = false;
        toggle_edit_system_options(state);
        return;
    }
    // Several groups means no detected handle spec, some handle data and more than one filtered
    // group; for example, two filtered handle texts with no spec turn grouping on.
    const bool several_groups = !state.detected_handle_spec && !state.handle_data.empty() &&
                                state.filtered_handle_groups.size() > 1;
    if (several_groups) {
        // Every evaluation turns grouping back on, also after the user turned it off.
        enabled.group_handles_check = true;
        state.group_handle_colors = true;
        toggle_group_handles(state);
        return;
    }
    enabled.group_handles_check = false;
    state.group_handle_colors = false;
    enabled.generate_log_check = false;
    enabled.color_label = true;
    enabled.color_dropdown = true;
    toggle_edit_system_options(state);
}

void toggle_group_handles(AppState& state)
{
    // Grouped markers take their colours from the groups, so the colour controls close and the log
    // box opens.
    const bool grouped = state.group_handle_colors;
    state.enabled.color_label = !grouped;
    state.enabled.color_dropdown = !grouped;
    state.enabled.generate_log_check = grouped;
    toggle_edit_system_options(state);
}

void toggle_edit_system_options(AppState& state)
{
    ControlStates& enabled = state.enabled;
    // Both boxes follow the marker check box's enabled state, not whether it is ticked.
    enabled.avid_check = enabled.resolve_check;
    enabled.srt_check = enabled.resolve_check;
    // While Resolve markers are grouped, the Avid colours follow the groups, so the Avid drop-down
    // stays disabled.
    const bool follows_groups = state.generate_resolve_markers && state.group_handle_colors;
    enabled.avid_color_dropdown =
        enabled.avid_check && state.generate_avid_markers && !follows_groups;
    enabled.srt_start_field = enabled.srt_check && state.generate_srt;
}

} // namespace platewise::session
