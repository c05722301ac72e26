/*
 * Turns typed cell values into text and handles calendar dates: formatting them day-month-year or
 * ISO, reading date text in a given layout, and converting dates to and from day counts through
 * <chrono>. cell_text dispatches on the variant's alternative, and both number alternatives can
 * end in number_text. The two date formatters write digits by hand when every field fits its width
 * and use snprintf otherwise. parse_date_text splits the text on the layout's separator, reads
 * each field as plain digits, and lets is_valid_date decide whether the date exists.
 */
#include "workbook/cell_value.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace platewise::workbook {

namespace {

std::string number_text(double value)
{
    // Whole values below 1e15 print without a decimal point (a cell stored as 8.0 reads "8");
    // everything else takes the shortest form that reads back to the same double.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        // The value is whole and far inside long long's range, so the cast is exact: 8.0 gives
        // "8".
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[64];
    // Without a format argument to_chars writes the shortest text that reads back to the same
    // double, so 0.1 gives "0.1" and 2.5 gives "2.5".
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
                // Whole numbers of magnitude below 1e18 print every digit; larger ones take the
                // double's shortest form, so 2'000'000'000'000'000'000 gives "2e+18".
                if (v > -1'000'000'000'000'000 && v < 1'000'000'000'000'000) {
                    return std::to_string(v);
                }
                return number_text(static_cast<double>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                return number_text(v);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                char buffer[40];
                std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", v.year,
                              v.month, v.day, v.hour, v.minute, v.second);
                return buffer;
            } else {
                // The one alternative left is bool.
                return v ? "True" : "False";
            }
        },
        value);
}

namespace {

// Digits of a date's fields, as "%0{width}d" writes them: a list shows a date on every row, so
// the formatting costs what copying ten characters costs.
bool in_plain_range(const CalendarDate& date)
{
    // put_digits writes exactly `width` digits, so a five-digit year would lose its first digit
    // (12345 gives "2345") and a negative field would give characters other than digits; such
    // dates go through snprintf instead.
    return date.year >= 0 && date.year <= 9999 && date.month >= 0 && date.month <= 99 &&
           date.day >= 0 && date.day <= 99;
}

void put_digits(char* at, int value, int width)
{
    // Digits fill from the right and leftover places take '0' from the value having run out: day 5
    // at width 2 gives "05".
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

std::string format_date_dmy(const CalendarDate& date)
{
    if (!in_plain_range(date)) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.day, date.month, date.year);
        return buffer;
    }
    // The separators already sit in the template, at places 2 and 5, between the fields the three
    // calls fill.
    std::string text = "00-00-0000";
    put_digits(text.data(), date.day, 2);
    put_digits(text.data() + 3, date.month, 2);
    put_digits(text.data() + 6, date.year, 4);
    return text;
}

std::string format_date_iso(const CalendarDate& date)
{
    if (!in_plain_range(date)) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
        return buffer;
    }
    std::string text = "0000-00-00";
    put_digits(text.data(), date.year, 4);
    put_digits(text.data() + 5, date.month, 2);
    put_digits(text.data() + 8, date.day, 2);
    return text;
}

bool is_valid_date(int year, int month, int day)
{
    // Checking the ranges first keeps the unsigned casts and chrono's small month and day types
    // from wrapping; ok() then refuses days past the end of a month, such as 2023-02-29.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    return std::chrono::year_month_day(std::chrono::year(year),
                                       std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day)))
        .ok();
}

long long days_from_civil(int year, int month, int day)
{
    const std::chrono::sys_days days(std::chrono::year(year) /
                                     std::chrono::month(static_cast<unsigned>(month)) /
                                     std::chrono::day(static_cast<unsigned>(day)));
    // 1970-01-01 gives 0 and 1969-12-31 gives -1.
    return days.time_since_epoch().count();
}

CalendarDate civil_from_days(long long days)
{
    // 19787 gives 2024-03-05, the inverse of days_from_civil.
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::optional<CalendarDate> parse_date_text(std::string_view text, const DateLayout& layout)
{
    std::array<std::string_view, 3> fields;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // Only the first two fields end at a separator; the third runs to the end, so "5-3-2024-1"
        // leaves "2024-1" as its year and the length check refuses it.
        const std::size_t end = i < 2 ? text.find(layout.separator, start) : text.size();
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        fields[static_cast<std::size_t>(i)] = text.substr(start, end - start);
        start = end + 1;
    }
    auto field_value = [&](int index, std::size_t min_len, std::size_t max_len) -> int {
        const std::string_view f = fields[static_cast<std::size_t>(index)];
        // -1 marks a refused field; digit values are never negative, and at most four digits
        // cannot overflow an int.
        if (f.size() < min_len || f.size() > max_len) {
            return -1;
        }
        int value = 0;
        for (char c : f) {
            if (c < '0' || c > '9') { // ASCII digits only, no signs, no spaces
                return -1;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int day = field_value(layout.day_field, 1, 2);
    const int month = field_value(layout.month_field, 1, 2);
    const int year = field_value(layout.year_field, 4, 4);
    // A field read as 0 passes the digit check, and is_valid_date refuses it here, as in
    // "00-03-2024".
    if (day < 0 || month < 0 || year < 0 || !is_valid_date(year, month, day)) {
        return std::nullopt;
    }
    return CalendarDate{year, month, day};
}

} // namespace platewise::workbook
