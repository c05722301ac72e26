#include "session/export_steps.h"

#include <algorithm>

namespace platewise::session {

namespace {

bool all_ascii_digits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int to_int(std::string_view digits)
{
    int value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

} // namespace

std::optional<tracking::CalendarDate> parse_dmy_date(std::string_view text)
{
    const std::size_t first = text.find('-');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view day = text.substr(0, first);
    const std::string_view month = text.substr(first + 1, second - first - 1);
    const std::string_view year = text.substr(second + 1);
    if (!all_ascii_digits(day) || day.size() > 2 || !all_ascii_digits(month) || month.size() > 2 ||
        !all_ascii_digits(year) || year.size() != 4) {
        return std::nullopt;
    }
    tracking::CalendarDate date{to_int(year), to_int(month), to_int(day)};
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > days_in_month(date.year, date.month)) {
        return std::nullopt;
    }
    return date;
}

VfxSelection select_vfx_entries(const tracking::TrackingTable& table,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date,
                                const OrderedMap& handle_data)
{
    VfxSelection selection;
    // One entry per plate: a linear search per row would grow with the square of the list.
    const OrderedMapIndex handles(handle_data);
    const bool date_filtering = filter_date.has_value() && table.date_column.has_value();
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const std::optional<std::string> name = tracking::cleaned_shot_name(table, row);
        if (!name) {
            continue;
        }
        if (date_filtering) {
            const std::optional<tracking::CalendarDate> date =
                tracking::parse_excel_date(table.rows[row].at(*table.date_column));
            if (date != filter_date) {
                continue;
            }
        }
        if (!tracking::is_vfx_entry(*name, prefix)) {
            continue;
        }
        selection.vfx_shotnames.push_back(*name);
        const std::string* handle = handles.find(*name);
        if (handle != nullptr &&
            std::find(selection.handle_texts.begin(), selection.handle_texts.end(), *handle) ==
                selection.handle_texts.end()) {
            selection.handle_texts.push_back(*handle);
        }
    }
    return selection;
}

OrderedMap narrow_handle_groups(const OrderedMap& handle_groups,
                                bool filter_date_set,
                                const std::vector<std::string>& handle_texts)
{
    if (!filter_date_set || handle_groups.empty()) {
        return handle_groups;
    }
    OrderedMap narrowed;
    for (const auto& entry : handle_groups) {
        if (std::find(handle_texts.begin(), handle_texts.end(), entry.first) !=
            handle_texts.end()) {
            narrowed.push_back(entry);
        }
    }
    return narrowed;
}

std::optional<std::string> count_question(std::size_t n, std::size_t m)
{
    const std::string counts =
        " VFX entries (" + std::to_string(n) + ") than source clips (" + std::to_string(m) + ").";
    if (n > m) {
        return "More" + counts +
               "\n\nExtra VFX entries will be ignored.\n\nDo you want to continue?";
    }
    if (n < m) {
        return "Fewer" + counts +
               "\n\nExtra source clips will have empty names.\n\nDo you want to continue?";
    }
    return std::nullopt;
}

std::string overwrite_question(const std::vector<std::string>& existing_names)
{
    std::string text(overwrite_question_start);
    for (std::size_t i = 0; i < existing_names.size(); ++i) {
        if (i > 0) {
            text += "\n";
        }
        text += "\u2022 " + existing_names[i];
    }
    text += "\n\nDo you want to continue?";
    return text;
}

} // namespace platewise::session
