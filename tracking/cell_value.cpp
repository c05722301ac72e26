/*
 * Converts a typed cell to text, and calendar dates to day-first or ISO strings. cell_text
 * dispatches on the variant and sends reals, and integers too large to print directly, through
 * number_text.
 */
#include "tracking/cell_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace platewise::tracking {

namespace {

std::string number_text(double value)
{
    // Whole values below 1e15 print without a decimal point (a cell stored as 8.0 reads "8");
    // everything else takes the shortest form that reads back to the same double.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        // The 1e15 bound keeps the cast within long long. For example, 8.0 passes the floor test
        // and prints "8", while 8.5 goes to to_chars.
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[64];
    // Shortest round-trip form. NaN and infinities also end up here.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string cell_text(const CellValue& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Missing>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // Integers below 1e18 in magnitude print exactly. Larger ones go through double,
                // so 2e18 prints as "2e+18".
                if (v > -1'000'000'000'000'000 && v < 1'000'000'000'000'000) {
                    return std::to_string(v);
                }
                return number_text(static_cast<double>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                return number_text(v);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                char buffer[40];
                // The fields are zero-padded to fixed widths. snprintf truncates to the buffer
                // rather than writing past it.
                std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", v.year,
                              v.month, v.day, v.hour, v.minute, v.second);
                return buffer;
            } else {
                return v ? "True" : "False";
            }
        },
        value);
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

} // namespace platewise::tracking
