/*
 * Keeps the date check box, its drop-down and the filter date in AppState consistent. Populating
 * resets everything from a new list's pull dates, while a pick or a toggle derives filter_date
 * again from the shown text. requested_filter_date reads that text again for an export and changes
 * no state.
 */
#include "session/date_controls.h"

#include "core/text.h"

#include <utility>

namespace platewise::session {

void populate_date_dropdown(AppState& state, const std::vector<tracking::CalendarDate>& pull_dates)
{
    // Everything is cleared first, so nothing from the previous list survives; with no pull dates
    // every control stays off and empty.
    state.date_filter_var = false;
    state.enabled.date_check = false;
    state.enabled.date_dropdown = false;
    state.date_choices.clear();
    state.date_dropdown_text.clear();
    state.filter_date.reset();
    for (const tracking::CalendarDate& date : pull_dates) {
        state.date_choices.push_back(tracking::format_date_dmy(date));
    }
    // With three dates, for example, the check box is enabled and the newest date is shown; with
    // auto-enable on, filtering starts on pull_dates.front() itself rather than on a parse of its
    // formatted text.
    if (pull_dates.size() >= 2) {
        state.enabled.date_check = true;
        state.date_dropdown_text = state.date_choices.front();
        if (state.auto_enable_date_filter) {
            state.date_filter_var = true;
            state.enabled.date_dropdown = true;
            state.filter_date = pull_dates.front();
        }
    } else if (pull_dates.size() == 1) {
        state.date_dropdown_text = state.date_choices.front();
    }
}

void on_date_selected(AppState& state)
{
    state.filter_date = state.date_dropdown_text.empty()
                            ? std::nullopt
                            : tracking::parse_dmy_date(state.date_dropdown_text);
}

void toggle_date_fields(AppState& state)
{
    if (state.date_filter_var) {
        if (!state.date_choices.empty()) {
            state.enabled.date_dropdown = true;
            if (!state.date_dropdown_text.empty()) {
                on_date_selected(state);
            }
        }
    } else {
        state.enabled.date_dropdown = false;
        state.filter_date.reset();
    }
}

std::optional<tracking::CalendarDate> requested_filter_date(const AppState& state)
{
    if (!state.date_filter_var) {
        return std::nullopt;
    }
    // Unlike on_date_selected, this trims the text and ignores filter_date, so it reads the
    // drop-down exactly as it stands now.
    return tracking::parse_dmy_date(text::trim(state.date_dropdown_text));
}

} // namespace platewise::session
