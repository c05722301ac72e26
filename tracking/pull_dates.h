// tracking/pull_dates.h: the pull dates of a tracking list and the two date controls (the
// "Filter by date:" check box and the drop-down beside it) as plain state transitions. The
// application applies the returned state to its widgets and rebuilds the analysis view after
// on_date_selected and toggle_date_fields.
#pragma once
#include "tracking/analysis.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::tracking {

// The distinct dates of the table's date column, newest first; every row counts (other prefixes
// and rows without a shot name too). Empty without a date column. Never throws.
std::vector<CalendarDate> pull_dates_of(const TrackingTable& table);

// Loads the table and collects its pull dates; any failure gives the empty list. Never throws.
std::vector<CalendarDate> detect_all_pull_dates(const TableSource& load_table);

enum class DropdownState
{
    disabled,
    read_only, // the user picks a choice but cannot type
};

struct DateControls
{
    bool date_filter_var = false; // the check box value
    bool check_enabled = false;   // whether the check box is enabled
    DropdownState dropdown = DropdownState::disabled;
    std::vector<std::string> choices;        // DD-MM-YYYY texts, newest first
    std::string shown_text;                  // the drop-down's shown text
    std::optional<CalendarDate> filter_date; // the date filter, or none
    bool operator==(const DateControls&) const = default;
};

// The controls after a tracking list with these pull dates was chosen: several dates enable the
// check box, which starts on when auto_enable_date_filter is set (filtering on the newest date);
// one date is shown in the disabled drop-down; none empties it. Nothing carries over.
DateControls populate_date_dropdown(const std::vector<CalendarDate>& pull_dates,
                                    bool auto_enable_date_filter);

// A pick in the drop-down whose shown text is now `controls.shown_text`: sets filter_date from it.
DateControls on_date_selected(DateControls controls);

// The check box switched to `controls.date_filter_var`: on with choices makes the drop-down
// read-only and filters on its shown text (if any); off disables it and drops the filter.
DateControls toggle_date_fields(DateControls controls);

} // namespace platewise::tracking
