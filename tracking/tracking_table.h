// tracking/tracking_table.h: the loaded tracking list and the three rules every consumer
// applies to it the same way (cleaned shot name, VFX entry test, parse_excel_date).
#pragma once
#include "core/error.h"
#include "tracking/workbook_names.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::tracking {

// The header row is looked for in the first header_search_rows rows. A list whose header sits
// lower (under a tracker's title block) is not read with it, but a row down to
// deep_header_search_rows that would pass as the header is named, so the person can fix it.
inline constexpr int header_search_rows = 15;
inline constexpr int deep_header_search_rows = 50;

// The message that names such a row (an information box, the first of choosing the list).
inline constexpr const char* deep_header_title = "Header Row";
// "The header row is row 20, below the first 15 rows: delete the title rows above it or move it
// up".
std::string deep_header_text(int header_row);

// True when one cell's text would make its row the header row: a date word ("date", "datum"
// as whole words), "handle" anywhere, or a heading that names the shot.
bool is_header_text(std::string_view cell_text);

// True when some cell of the row holds a header text.
bool is_header_row(const CellRow& row);

// The first of the sheet's rows 1 to header_search_rows that holds a header text, from 1.
// `Rows` is any sheet of rows with size() and operator[] (row 0 is sheet row 1).
template <typename Rows> std::optional<int> find_header_row(const Rows& rows)
{
    for (std::size_t i = 0; i < rows.size() && i < header_search_rows; ++i) {
        if (is_header_row(rows[i])) {
            return static_cast<int>(i + 1);
        }
    }
    return std::nullopt;
}

// When find_header_row finds none: the first row below the first header_search_rows, down to
// deep_header_search_rows, that holds a header text; none when the first rows hold one.
template <typename Rows> std::optional<int> find_deep_header_row(const Rows& rows)
{
    if (find_header_row(rows)) {
        return std::nullopt;
    }
    for (std::size_t i = header_search_rows; i < rows.size() && i < deep_header_search_rows; ++i) {
        if (is_header_row(rows[i])) {
            return static_cast<int>(i + 1);
        }
    }
    return std::nullopt;
}

struct TrackingTable
{
    std::vector<std::string> columns;       // trimmed, unique names; position 0 leftmost
    std::vector<CellRow> rows;              // each row has columns.size() values
    std::size_t shot_column = 0;            // index into columns; always valid after a load
    std::optional<std::size_t> date_column; // index into columns, or none
    std::string sheet_name;                 // the sheet that was read
    std::optional<int> header_row;          // sheet row (from 1) that named the columns
    // Without a header row: the row below the first rows that would have been one, if any
    // (find_deep_header_row). The table is read without a header all the same.
    std::optional<int> deep_header_row;
    // The column of each shot's length ("Frames", "Cut Length", ...); found by name only, so
    // never without a header row.
    std::optional<std::size_t> length_column;
    std::size_t sheet_index = 0; // the position of sheet_name among the workbook's sheets
    // The sheet rows above `rows` (title rows and the header row), as read, so that the
    // detections can read the whole sheet from the table instead of decoding it again.
    std::vector<CellRow> leading_rows;
    // True when the loader fell back to reading the first sheet without a header; its shot
    // column is then the first whatever prefix column is asked for.
    bool read_by_fallback = false;
};

// The same over an already opened workbook.
TrackingTable load_tracking_dataframe(const Workbook& workbook, std::optional<int> prefix_column);

// Throws platewise::Error when the workbook cannot be read even by the fallback path.
TrackingTable load_tracking_dataframe(const std::filesystem::path& file_path,
                                      std::optional<int> prefix_column);

// The shot column a load with this prefix column gives the same table: a table loaded once
// serves every prefix column by this alone, as the prefix column changes nothing else.
std::size_t shot_column_for(const TrackingTable& table, std::optional<int> prefix_column);

// Never throws.
std::optional<CalendarDate> parse_excel_date(const CellValue& date_value);

// The row's cleaned shot name, or none when the row names no plate.
std::optional<std::string> cleaned_shot_name(const TrackingTable& table, std::size_t row);

struct CleanedName
{
    std::string name;    // as cleaned_shot_name gives it
    std::string lowered; // the same lower-cased
};

// cleaned_shot_name with its lower-cased form, which the rule works out anyway.
std::optional<CleanedName> cleaned_shot_name_lowered(const TrackingTable& table, std::size_t row);

// The prefix trimmed and given a trailing "_" (unless empty or already ending in one).
std::string normalise_prefix(std::string_view prefix);

// True when the name begins with the normalised prefix, ignoring letter case; an empty
// prefix lets every name pass.
bool is_vfx_entry(std::string_view shot_name, std::string_view prefix);

} // namespace platewise::tracking
