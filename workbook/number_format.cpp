#include "workbook/number_format.h"

#include <cmath>
#include <string>

namespace platewise::workbook {

namespace {

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_ci(std::string_view text, std::size_t pos, std::string_view word)
{
    if (text.size() - pos < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (ascii_lower(text[pos + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

NumberFormatKind classify_builtin(int id)
{
    // The ids the file format reserves for dates and times; 27-36 and 50-58 are the East Asian
    // locale formats, of which 32 and 33 show a time of day only.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58)) {
        return NumberFormatKind::date;
    }
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47)) {
        return NumberFormatKind::time_only;
    }
    return NumberFormatKind::number;
}

NumberFormatKind classify_code(std::string_view code)
{
    bool has_date = false; // y or d
    bool has_m = false;    // month, or minute when a time token is present as well
    bool has_time = false; // h, s, AM/PM
    bool elapsed = false;  // [h], [mm], [ss]
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';') {
            break; // the first section decides; the others format negatives, zero and text
        }
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos) {
                break;
            }
            i = close;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            ++i; // the next character is literal, padding or fill
            continue;
        }
        if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) {
                break;
            }
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            if (!inside.empty()) {
                const char first = ascii_lower(inside.front());
                bool same = true;
                for (char k : inside) {
                    same = same && ascii_lower(k) == first;
                }
                if (same && (first == 'h' || first == 'm' || first == 's')) {
                    elapsed = true;
                }
            }
            i = close; // colours, locales and conditions carry no date tokens
            continue;
        }
        if (starts_with_ci(code, i, "am/pm")) {
            has_time = true;
            i += 4;
            continue;
        }
        if (starts_with_ci(code, i, "a/p")) {
            has_time = true;
            i += 2;
            continue;
        }
        switch (ascii_lower(c)) {
        case 'y':
        case 'd':
            has_date = true;
            break;
        case 'm':
            has_m = true;
            break;
        case 'h':
        case 's':
            has_time = true;
            break;
        default:
            break;
        }
    }
    if (has_date || (has_m && !has_time && !elapsed)) {
        return NumberFormatKind::date;
    }
    if (has_time || has_m || elapsed) {
        return NumberFormatKind::time_only;
    }
    return NumberFormatKind::number;
}

} // namespace

NumberFormatKind classify_number_format(int format_id, std::string_view format_code)
{
    if (!format_code.empty()) {
        return classify_code(format_code);
    }
    return classify_builtin(format_id);
}

std::optional<DateTime> serial_to_date_time(double serial, bool date_1904)
{
    // 3e6 days is past year 9999 in both systems; the bound keeps the arithmetic exact.
    if (!std::isfinite(serial) || serial < 0 || serial > 3.0e6) {
        return std::nullopt;
    }
    const long long total_seconds = std::llround(serial * 86400.0);
    const long long day = total_seconds / 86400;
    const long long seconds = total_seconds % 86400;
    long long base = 0;
    if (date_1904) {
        base = days_from_civil(1904, 1, 1);
    } else if (day < 61) {
        // The 1900 system counts a 29 February 1900 that never was: below it, day 1 is
        // 1 January 1900. Keep this shift, or every early date comes out a day late.
        base = days_from_civil(1899, 12, 31);
    } else {
        base = days_from_civil(1899, 12, 30);
    }
    const CalendarDate date = civil_from_days(base + day);
    if (date.year > 9999) {
        return std::nullopt;
    }
    return DateTime{date.year,
                    date.month,
                    date.day,
                    static_cast<int>(seconds / 3600),
                    static_cast<int>(seconds / 60 % 60),
                    static_cast<int>(seconds % 60)};
}

} // namespace platewise::workbook
