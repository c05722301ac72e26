// TODO(app): stand-ins for the tracking-list rules until the workbook loader lands on main.
// They only let the export command and the window link and run their own tests; delete this
// file in the merge that brings the real tracking/ implementation (the linker then reports the
// duplicates if it is forgotten).
#include "app/core/text.h"
#include "tracking/tracking_table.h"

#include <cstdio>

namespace platewise::tracking {

std::string cell_text(const CellValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*whole);
    }
    return {};
}

std::string format_date_dmy(const CalendarDate& date)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.day, date.month, date.year);
    return buffer;
}

std::string format_date_iso(const CalendarDate& date)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

TrackingTable load_tracking_dataframe(const std::filesystem::path& file_path, std::optional<int>)
{
    throw Error(file_path.string() + ": the tracking list reader is not available in this build");
}

std::optional<CalendarDate> parse_excel_date(const CellValue& date_value)
{
    if (const auto* date_time = std::get_if<DateTime>(&date_value)) {
        return CalendarDate{date_time->year, date_time->month, date_time->day};
    }
    return std::nullopt;
}

std::optional<std::string> cleaned_shot_name(const TrackingTable& table, std::size_t row)
{
    std::string name = text::trim(cell_text(table.rows.at(row).at(table.shot_column)));
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

std::string normalise_prefix(std::string_view prefix)
{
    std::string result = text::trim(prefix);
    if (!result.empty() && result.back() != '_') {
        result += '_';
    }
    return result;
}

bool is_vfx_entry(std::string_view shot_name, std::string_view prefix)
{
    const std::string wanted = text::to_lower(normalise_prefix(prefix));
    return text::to_lower(shot_name).starts_with(wanted);
}

} // namespace platewise::tracking
