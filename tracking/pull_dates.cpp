#include "tracking/pull_dates.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace platewise::tracking {

std::vector<CalendarDate> pull_dates_of(const TrackingTable& table)
{
    std::vector<CalendarDate> dates;
    if (!table.date_column) {
        return dates;
    }
    for (const CellRow& row : table.rows) {
        if (const std::optional<CalendarDate> date = parse_excel_date(row[*table.date_column])) {
            dates.push_back(*date);
        }
    }
    std::sort(dates.begin(), dates.end(), std::greater<>());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

std::vector<CalendarDate> detect_all_pull_dates(const TableSource& load_table)
{
    // Best effort by design: an unreadable list simply has no pull dates, so the filter stays
    // off and cannot be switched on.
    try {
        return pull_dates_of(*load_table());
    } catch (const std::exception&) {
        return {};
    }
}

DateControls populate_date_dropdown(const std::vector<CalendarDate>& pull_dates,
                                    bool auto_enable_date_filter)
{
    DateControls controls;
    for (const CalendarDate& date : pull_dates) {
        controls.choices.push_back(format_date_dmy(date));
    }
    if (pull_dates.size() >= 2) {
        controls.check_enabled = true;
        controls.shown_text = controls.choices.front();
        if (auto_enable_date_filter) {
            controls.date_filter_var = true;
            controls.dropdown = DropdownState::read_only;
            controls.filter_date = pull_dates.front();
        }
    } else if (pull_dates.size() == 1) {
        controls.shown_text = controls.choices.front();
    }
    return controls;
}

DateControls on_date_selected(DateControls controls)
{
    controls.filter_date =
        controls.shown_text.empty() ? std::nullopt : parse_dmy_date(controls.shown_text);
    return controls;
}

DateControls toggle_date_fields(DateControls controls)
{
    if (controls.date_filter_var) {
        if (!controls.choices.empty()) {
            controls.dropdown = DropdownState::read_only;
            if (!controls.shown_text.empty()) {
                controls = on_date_selected(std::move(controls));
            }
        }
    } else {
        controls.dropdown = DropdownState::disabled;
        controls.filter_date = std::nullopt;
    }
    return controls;
}

} // namespace platewise::tracking
