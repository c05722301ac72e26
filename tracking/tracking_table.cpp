#include "tracking/tracking_table.h"

#include "core/text.h"
#include "tracking/list_length.h"
#include "tracking/word_scan.h"
#include "workbook/number_format.h"
#include "workbook/workbook.h"

#include <array>
#include <cmath>
#include <exception>

namespace platewise::tracking {

using workbook::workbook_error;

namespace {

constexpr std::string_view pulls_sheet_name = "pulls";
constexpr std::size_t date_probe_values = 100;
constexpr std::string_view no_name_texts[] = {"", "nan", "none", "null", "#n/a", "n/a"};

std::size_t choose_sheet(const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text::to_lower(text::trim(names[i])) == pulls_sheet_name) {
            return i;
        }
    }
    return 0;
}

// A heading that names a deadline or an estimate (Due Date, Internal ETA, Bid) never holds the
// pull dates, however dated its values.
bool names_no_pull_date(const std::string& column_name)
{
    return names_deadline_or_estimate(decode_code_points(text::to_lower(column_name)));
}

// Unlike the header test this is a plain substring test: "Update" and "Pull_Date" count.
std::optional<std::size_t> date_column_by_name(const std::vector<std::string>& columns)
{
    std::optional<std::size_t> best;
    int best_score = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string name = text::to_lower(columns[i]);
        if ((name.find("date") == std::string::npos && name.find("datum") == std::string::npos) ||
            names_no_pull_date(columns[i])) {
            continue;
        }
        const int score = name.find("pull") != std::string::npos ? 2 : 1;
        if (score > best_score) { // strictly greater: the leftmost of equal scores stays
            best = i;
            best_score = score;
        }
    }
    return best;
}

// A value that makes its column look like the pull dates. Every number is some serial day, so
// counts, bids (1 to 6 man-days) and row numbers would read as dates in 1900: here a number
// counts only as a day of 1970 to 2099, when pulls can have happened.
bool looks_like_a_date(const CellValue& value)
{
    constexpr double first_serial_day = 25569; // 1 January 1970
    constexpr double last_serial_day = 73050;  // 31 December 2099
    const auto in_range = [&](double serial) {
        return std::isfinite(serial) && std::floor(serial) >= first_serial_day &&
               std::floor(serial) <= last_serial_day;
    };
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        return in_range(static_cast<double>(*whole));
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return in_range(*real);
    }
    return parse_excel_date(value).has_value();
}

// The column with the most dates among its first values (the leftmost of equals); none when
// no column holds a single one, rather than a column of names or counts.
std::optional<std::size_t> date_column_by_values(const TrackingTable& table)
{
    std::optional<std::size_t> best;
    long best_hits = 0;
    const std::size_t probe = std::min(table.rows.size(), date_probe_values);
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        if (table.header_row && names_no_pull_date(table.columns[column])) {
            continue;
        }
        long hits = 0;
        for (std::size_t r = 0; r < probe; ++r) {
            if (looks_like_a_date(table.rows[r][column])) {
                ++hits;
            }
        }
        if (hits > best_hits) {
            best = column;
            best_hits = hits;
        }
    }
    return best;
}

// The column prefix detection named; without one (or with one this table does not have), the
// first column headed as the shot's name, else the first column.
std::size_t shot_column_of(const std::vector<std::string>& columns,
                           std::optional<int> prefix_column)
{
    if (prefix_column && *prefix_column >= 0 &&
        static_cast<std::size_t>(*prefix_column) < columns.size()) {
        return static_cast<std::size_t>(*prefix_column);
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (is_shot_heading(decode_code_points(text::to_lower(columns[i])))) {
            return i;
        }
    }
    return 0;
}

TrackingTable load_main_path(const Workbook& workbook, std::optional<int> prefix_column)
{
    const std::size_t sheet = choose_sheet(workbook.sheet_names());
    // One decode of the sheet: the header is looked for in its first rows, then the same rows
    // become the table.
    std::vector<CellRow> rows = workbook.read_sheet_rows(sheet, workbook::max_sheet_rows);
    const std::optional<int> header_row = find_header_row(rows);
    SheetTable sheet_table = workbook.table_from_rows(std::move(rows), header_row);
    if (sheet_table.columns.empty()) {
        throw workbook_error(workbook.display_name(),
                             "the sheet \"" + workbook.sheet_names()[sheet] + "\" has no columns");
    }
    TrackingTable table;
    table.columns = std::move(sheet_table.columns);
    table.rows = std::move(sheet_table.rows);
    table.leading_rows = std::move(sheet_table.leading_rows);
    table.sheet_name = workbook.sheet_names()[sheet];
    table.sheet_index = sheet;
    table.header_row = header_row;
    if (!header_row) {
        table.deep_header_row = find_deep_header_row(table.rows);
    }
    table.shot_column = shot_column_of(table.columns, prefix_column);
    table.date_column = date_column_by_name(table.columns);
    if (!table.date_column) {
        table.date_column = date_column_by_values(table);
    }
    if (header_row) {
        table.length_column = find_length_column(table.columns);
    }
    return table;
}

TrackingTable load_fallback_path(const Workbook& workbook)
{
    SheetTable sheet_table = workbook.read_table(0, std::nullopt);
    if (sheet_table.columns.empty()) {
        throw workbook_error(workbook.display_name(),
                             "the sheet \"" + workbook.sheet_names()[0] + "\" holds no cells");
    }
    TrackingTable table;
    table.columns = std::move(sheet_table.columns);
    table.rows = std::move(sheet_table.rows);
    table.sheet_name = workbook.sheet_names()[0];
    table.read_by_fallback = true;
    table.shot_column = 0;
    if (table.columns.size() > 2) {
        table.date_column = 2;
    }
    return table;
}

// Day-first layouts come first, so 03/04/2024 is 3 April; 04/13/2024 falls to month-first.
constexpr DateLayout date_layouts[] = {
    {'-', 0, 1, 2}, {'/', 0, 1, 2}, {'-', 2, 1, 0}, {'/', 2, 1, 0}, {'-', 1, 0, 2}, {'/', 1, 0, 2},
};

std::optional<CalendarDate> date_from_serial(double serial)
{
    // The supported range is the whole of years 1 to 9999 counted from 30 December 1899.
    static const long long epoch = days_from_civil(1899, 12, 30);
    static const long long first = days_from_civil(1, 1, 1) - epoch;
    static const long long last = days_from_civil(9999, 12, 31) - epoch;
    if (!std::isfinite(serial)) {
        return std::nullopt;
    }
    const double whole = std::floor(serial); // the time of day does not move the date
    if (whole < static_cast<double>(first) || whole > static_cast<double>(last)) {
        return std::nullopt;
    }
    return civil_from_days(epoch + static_cast<long long>(whole));
}

} // namespace

std::string deep_header_text(int header_row)
{
    return "The header row is row " + std::to_string(header_row) + ", below the first " +
           std::to_string(header_search_rows) +
           " rows: delete the title rows above it or move it up";
}

bool is_header_row(const CellRow& row)
{
    for (const CellValue& value : row) {
        if (!is_missing(value) && is_header_text(cell_text(value))) {
            return true;
        }
    }
    return false;
}

bool is_header_text(std::string_view cell_text)
{
    const std::string heading = text::to_lower(text::trim(cell_text));
    if (heading.empty()) {
        return false;
    }
    // Whole words: "due-date" and "date:" count, "pull_date", "dates" and "update" do not.
    // A list may name no date or handle at all (a tracker's shot template: Show Name, Shot
    // Name, Bid): a heading that names the shot finds its header row too.
    const std::u32string points = decode_code_points(heading);
    return contains_whole_phrase(points, {U"date"}) || contains_whole_phrase(points, {U"datum"}) ||
           heading.find("handle") != std::string::npos || is_shot_heading(points);
}

TrackingTable load_tracking_dataframe(const Workbook& workbook, std::optional<int> prefix_column)
{
    try {
        return load_main_path(workbook, prefix_column);
    } catch (const std::exception&) {
        // Any failure of the main path, whatever its cause, is answered by the fallback read
        // of the first sheet; only when that fails too does the caller hear of it.
    }
    return load_fallback_path(workbook);
}

TrackingTable load_tracking_dataframe(const std::filesystem::path& file_path,
                                      std::optional<int> prefix_column)
{
    return load_tracking_dataframe(Workbook::open(file_path), prefix_column);
}

std::size_t shot_column_for(const TrackingTable& table, std::optional<int> prefix_column)
{
    return table.read_by_fallback ? 0 : shot_column_of(table.columns, prefix_column);
}

std::optional<CalendarDate> parse_excel_date(const CellValue& date_value)
{
    if (const auto* date_time = std::get_if<DateTime>(&date_value)) {
        return CalendarDate{date_time->year, date_time->month, date_time->day};
    }
    if (const auto* text = std::get_if<std::string>(&date_value)) {
        for (const DateLayout& layout : date_layouts) {
            if (const auto date = parse_date_text(*text, layout)) {
                return date;
            }
        }
        return std::nullopt;
    }
    if (const auto* whole = std::get_if<std::int64_t>(&date_value)) {
        return date_from_serial(static_cast<double>(*whole));
    }
    if (const auto* real = std::get_if<double>(&date_value)) {
        return date_from_serial(*real);
    }
    return std::nullopt; // missing, booleans
}

std::optional<CleanedName> cleaned_shot_name_lowered(const TrackingTable& table, std::size_t row)
{
    if (row >= table.rows.size() || table.shot_column >= table.rows[row].size()) {
        return std::nullopt;
    }
    const CellValue& value = table.rows[row][table.shot_column];
    if (is_missing(value)) {
        return std::nullopt;
    }
    CleanedName cleaned;
    if (const auto* text_value = std::get_if<std::string>(&value)) {
        cleaned.name = text::trim_view(*text_value); // the common case, without a copy first
    } else {
        cleaned.name = text::trim(cell_text(value));
    }
    cleaned.lowered = text::to_lower(cleaned.name);
    for (std::string_view no_name : no_name_texts) {
        if (cleaned.lowered == no_name) {
            return std::nullopt;
        }
    }
    return cleaned;
}

std::optional<std::string> cleaned_shot_name(const TrackingTable& table, std::size_t row)
{
    std::optional<CleanedName> cleaned = cleaned_shot_name_lowered(table, row);
    if (!cleaned) {
        return std::nullopt;
    }
    return std::move(cleaned->name);
}

std::string normalise_prefix(std::string_view prefix)
{
    std::string out = text::trim(prefix);
    if (!out.empty() && out.back() != '_') {
        out.push_back('_');
    }
    return out;
}

bool is_vfx_entry(std::string_view shot_name, std::string_view prefix)
{
    const std::string wanted = text::to_lower(normalise_prefix(prefix));
    // Literal text: no pattern characters. Lower-casing maps code point to code point, so a
    // prefix of the lowered name is the lowered prefix of the name.
    return text::to_lower(shot_name).starts_with(wanted);
}

} // namespace platewise::tracking
