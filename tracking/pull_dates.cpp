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

} // namespace platewise::tracking
