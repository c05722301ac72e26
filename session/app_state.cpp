#include "session/app_state.h"

namespace platewise::session {

namespace {

bool flag_of(const prefs::Json& loaded, const char* key, bool fallback)
{
    if (!loaded.is_object() || !loaded.contains(key)) {
        return fallback;
    }
    return prefs::is_truthy(loaded.at(key));
}

} // namespace

StartupPreferences startup_preferences(const prefs::Json& loaded)
{
    StartupPreferences result;
    result.auto_prompt_secondary = flag_of(loaded, prefs::key_auto_prompt_secondary, false);
    result.auto_enable_date_filter = flag_of(loaded, prefs::key_auto_enable_date_filter, true);
    result.auto_detect_prefix = flag_of(loaded, prefs::key_auto_detect_prefix, true);
    if (loaded.is_object() && loaded.contains(prefs::key_default_marker_color)) {
        const prefs::Json& colour = loaded.at(prefs::key_default_marker_color);
        // A hand-edited file may hold any JSON here; the drop-down can only show text.
        result.default_marker_color =
            colour.is_string() ? colour.get<std::string>() : colour.dump();
    }
    return result;
}

void toggle_resolve_options(AppState& state)
{
    ControlStates& enabled = state.enabled;
    if (!state.generate_resolve_markers) {
        enabled.group_handles_check = false;
        enabled.generate_log_check = false;
        enabled.color_label = false;
        enabled.color_dropdown = false;
        return;
    }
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
}

void toggle_group_handles(AppState& state)
{
    const bool grouped = state.group_handle_colors;
    state.enabled.color_label = !grouped;
    state.enabled.color_dropdown = !grouped;
    state.enabled.generate_log_check = grouped;
}

} // namespace platewise::session
