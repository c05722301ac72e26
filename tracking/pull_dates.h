// tracking/pull_dates.h: the pull dates of a tracking list, which the date controls offer as
// choices (their transitions live beside the state they change, in session/date_controls.h).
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

} // namespace platewise::tracking
