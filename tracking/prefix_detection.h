// tracking/prefix_detection.h: guesses the VFX prefix of the shot names ("abc" in abc_001_0010)
// from the leading cells of the workbook's first sheet, and the column it stands in.
// The first sheet is used by position even when a "Pulls" sheet exists: the loader and the
// handle detection prefer that sheet, this detection does not.
#pragma once
#include "tracking/tracking_table.h"
#include "tracking/workbook_names.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::tracking {

// A sheet's rows as the detections read them (row 0 is sheet row 1), held in one run or in two
// consecutive runs: a loaded table keeps the rows above its data apart from the data rows, and
// the detections read both as one sheet without copying either. Views only: the rows must
// outlive it.
class SheetRows
{
public:
    SheetRows(const std::vector<CellRow>& rows) // implicit on purpose: a sheet in one run
        : first_(&rows)
    {}
    SheetRows(const std::vector<CellRow>& first, const std::vector<CellRow>& rest)
        : first_(&first)
        , rest_(&rest)
    {}

    std::size_t size() const { return first_->size() + (rest_ != nullptr ? rest_->size() : 0); }
    const CellRow& operator[](std::size_t row) const
    {
        return row < first_->size() ? (*first_)[row] : (*rest_)[row - first_->size()];
    }

private:
    const std::vector<CellRow>* first_;
    const std::vector<CellRow>* rest_ = nullptr;
};

// The rows of the sheet `table` was read from: the rows above its data, then its data rows.
inline SheetRows sheet_rows_of(const TrackingTable& table)
{
    return SheetRows(table.leading_rows, table.rows);
}

struct DetectedPrefix
{
    std::string prefix;     // as written before the first underscore, case unchanged
    std::size_t column = 0; // smallest column (0 = A) in which the prefix occurred; 0 to 4
    bool operator==(const DetectedPrefix&) const = default;
};

inline constexpr std::size_t prefix_scan_rows = 1000;
inline constexpr std::size_t prefix_scan_columns = 5;

// The candidate a cell text yields, or none: the text before the first underscore when that is
// non-empty and the stretch after it (up to the next underscore or the end) holds a decimal
// digit. The length bounds (2 to 20) are applied by the scan, not here.
std::optional<std::string> prefix_candidate(std::string_view cell_text);

// The scan over a grid read without a header (row 0 is sheet row 1). Looks at the first 1000
// rows and their first five cells; accepts the most frequent candidate when it makes up at
// least 0.7 of all counted ones. Never throws.
std::optional<DetectedPrefix> detect_prefix_in_rows(const SheetRows& rows);

// Reads the workbook's first sheet and scans it. Any failure (missing file, not a workbook, no
// sheets) gives none; never throws.
std::optional<DetectedPrefix> detect_prefix(const std::filesystem::path& file_path);

// The same scan of an already opened workbook's first sheet. Never throws.
std::optional<DetectedPrefix> detect_prefix(const Workbook& workbook);

// The same scan, of the rows `loaded` holds when it was read from the first sheet (so the sheet
// is not decoded again), else of the workbook's first sheet. Never throws.
std::optional<DetectedPrefix> detect_prefix(const Workbook& workbook, const TrackingTable& loaded);

} // namespace platewise::tracking
