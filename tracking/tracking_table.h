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

struct TrackingTable
{
    std::vector<std::string> columns;       // trimmed, unique names; position 0 leftmost
    std::vector<CellRow> rows;              // each row has columns.size() values
    std::size_t shot_column = 0;            // index into columns; always valid after a load
    std::optional<std::size_t> date_column; // index into columns, or none
    std::string sheet_name;                 // the sheet that was read
    std::optional<int> header_row;          // sheet row (from 1) that named the columns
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
