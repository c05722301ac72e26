// workbook/number_format.h: what a cell's number format says about its value, and spreadsheet
// serial days. A number is a date-time only when its format shows a calendar date; time-only
// and duration formats ("h:mm", "[h]:mm:ss") leave it a plain number.
#pragma once
#include "workbook/cell_value.h"

#include <optional>
#include <string_view>

namespace platewise::workbook {

enum class NumberFormatKind
{
    number,   // general, fixed, percent, text...
    date,     // shows a calendar date (with or without a time of day)
    time_only // a time of day or an elapsed duration
};

// Classifies a built-in format id (0-163) or, when `format_code` is non-empty, a custom code.
// Date and time tokens count only outside quotes, brackets and escapes.
NumberFormatKind classify_number_format(int format_id, std::string_view format_code);

// The date-time a serial day number stands for in the workbook's date system, to the nearest
// second. The 1900 system repeats the historic leap-year error: serials below 61 are one day
// later than the plain count from 30 December 1899 would give. None for negative serials and
// for dates after 9999-12-31.
std::optional<DateTime> serial_to_date_time(double serial, bool date_1904);

} // namespace platewise::workbook
