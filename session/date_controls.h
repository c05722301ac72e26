// session/date_controls.h: the two date controls of the main window (the "Filter by date:" check
// box and the drop-down beside it) as transitions of the application state they show: the check
// box value, both enabled states, the drop-down's choices and shown text, and the filter date the
// analysis uses. The model rebuilds the analysis after date_picked and date_filter_switched.
#pragma once
#include "session/app_state.h"
#include "tracking/analysis.h"

#include <optional>
#include <vector>

namespace platewise::session {

// After a tracking list with these pull dates (newest first) was chosen: several dates enable
// the check box, which starts on when state.auto_enable_date_filter is set (filtering on the
// newest date); one date is shown in the disabled drop-down; none empties it. Nothing carries
// over from the last list.
void populate_date_dropdown(AppState& state, const std::vector<tracking::CalendarDate>& pull_dates);

// A pick in the drop-down whose shown text is now state.date_dropdown_text: the filter date is
// read from it (none when it is empty or no date).
void on_date_selected(AppState& state);

// The check box switched to state.date_filter_var: on with choices makes the drop-down
// read-only and filters on its shown text (if any); off disables it and drops the filter.
void toggle_date_fields(AppState& state);

// The date the controls ask an export (and the Pairing tab) to filter on as they stand: the
// drop-down's shown text without surrounding spaces, read as DD-MM-YYYY; none while the check
// box is off or when the text is no date.
std::optional<tracking::CalendarDate> requested_filter_date(const AppState& state);

} // namespace platewise::session
