// workbook/cell_value.h: one typed cell value of a workbook, and calendar dates: their text
// forms and the day arithmetic, which goes through <chrono> (proleptic Gregorian).
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platewise::workbook {

struct Missing
{
    bool operator==(const Missing&) const = default;
};

// A date-time cell, already converted from the workbook's date system.
struct DateTime
{
    int year = 1900;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const DateTime&) const = default;
};

struct CalendarDate
{
    int year = 1;
    int month = 1;
    int day = 1;
    auto operator<=>(const CalendarDate&) const = default;
};

// missing | text | whole number | real number | date-time | boolean
using CellValue = std::variant<Missing, std::string, std::int64_t, double, DateTime, bool>;

inline bool is_missing(const CellValue& value)
{
    return std::holds_alternative<Missing>(value);
}

// Text form of a cell: whole numbers below 1e15 in magnitude without a decimal point (8, 1001,
// also for 8.0), other numbers in the shortest form that reads back exactly, date-times as
// "YYYY-MM-DD HH:MM:SS", booleans as True/False, missing as the empty text.
std::string cell_text(const CellValue& value);

// "05-03-2024": the form in which dates are shown to the user.
std::string format_date_dmy(const CalendarDate& date);

// "2024-03-05".
std::string format_date_iso(const CalendarDate& date);

// True for a date that exists in years 1 to 9999.
bool is_valid_date(int year, int month, int day);

// Days since 1970-01-01 of a date, and back.
long long days_from_civil(int year, int month, int day);
CalendarDate civil_from_days(long long days);

// Where the fields of a date text stand: three fields of ASCII digits joined by `separator`,
// the day and month one or two digits, the year four.
struct DateLayout
{
    char separator;
    int day_field;
    int month_field;
    int year_field;
};

inline constexpr DateLayout dmy_layout{'-', 0, 1, 2};

// The whole text read in `layout`: no signs, no spaces, and a date that exists. None otherwise.
std::optional<CalendarDate> parse_date_text(std::string_view text, const DateLayout& layout);

// DD-MM-YYYY, the form shown to the user (one-digit day and month read as well).
inline std::optional<CalendarDate> parse_dmy_date(std::string_view text)
{
    return parse_date_text(text, dmy_layout);
}

} // namespace platewise::workbook
