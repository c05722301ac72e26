// TODO(analysis): stand-ins for the cell and table rules until the workbook reader branch lands
// with the real ones; deleted in the merge that brings them.
#include "app/core/text.h"
#include "tracking/tracking_table.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platewise::tracking {

std::string cell_text(const CellValue& value)
{
    struct Visitor
    {
        std::string operator()(const Missing&) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        // Integral reals below 1e15 print as integers, so 51.0 gives "51"; others take to_chars'
        // shortest form, so 50.5 gives "50.5".
        std::string operator()(double n) const
        {
            if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e15) {
                return std::to_string(static_cast<std::int64_t>(n));
            }
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
            return std::string(buffer, result.ptr);
        }
        std::string operator()(const DateTime& d) const
        {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month,
                          d.day, d.hour, d.minute, d.second);
            return buffer;
        }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
    };
    return std::visit(Visitor{}, value);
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

std::optional<CalendarDate> parse_excel_date(const CellValue& date_value)
{
    // Only date-time cells give a date; text that looks like a date gives none.
    if (const auto* d = std::get_if<DateTime>(&date_value)) {
        return CalendarDate{d->year, d->month, d->day};
    }
    return std::nullopt;
}

// Returns the trimmed text in its original case; the placeholder check ignores case, so "N/A" and
// "NaN" also mean no name.
std::optional<std::string> cleaned_shot_name(const TrackingTable& table, std::size_t row)
{
    const CellValue& value = table.rows[row][table.shot_column];
    if (is_missing(value)) {
        return std::nullopt;
    }
    std::string name = text::trim(cell_text(value));
    const std::string lowered = text::to_lower(name);
    if (lowered.empty() || lowered == "nan" || lowered == "none" || lowered == "null" ||
        lowered == "#n/a" || lowered == "n/a") {
        return std::nullopt;
    }
    return name;
}

std::string normalise_prefix(std::string_view prefix)
{
    std::string out = text::trim(prefix);
    // " abc " becomes "abc_", "abc_" stays as it is, and an empty prefix stays empty.
    if (!out.empty() && out.back() != '_') {
        out.push_back('_');
    }
    return out;
}

bool is_vfx_entry(std::string_view shot_name, std::string_view prefix)
{
    const std::string p = text::to_lower(normalise_prefix(prefix));
    // rfind from position 0 tests for a leading match, ignoring case, so "ABC_001" is an entry of
    // prefix "abc"; an empty prefix matches every name.
    return text::to_lower(shot_name).rfind(p, 0) == 0;
}

} // namespace platewise::tracking
