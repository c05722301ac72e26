// tracking/cell_value.h: one typed cell value of a workbook, and calendar dates.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace platewise::tracking {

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

} // namespace platewise::tracking
