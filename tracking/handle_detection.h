// tracking/handle_detection.h: finds the handle-length column of a tracking list, records each
// shot's handle text, and decides between no handles, one common length and several lengths.
// It reads the workbook by its own rules (its own sheet choice and header test), which may pick a
// different sheet, header row or shot-name column than the tracking table loader does.
#pragma once
#include "core/ordered_map.h"
#include "tracking/prefix_detection.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::tracking {

inline constexpr std::string_view handle_sheet_name = "Pulls"; // exact: case and spaces count
inline constexpr std::size_t handle_header_scan_rows = 15;
inline constexpr std::size_t handle_value_scan_rows = 150;

// The state handle detection leaves behind; the application copies it into its fields.
struct HandleDetection
{
    enum class Outcome
    {
        no_handle_column, // "No handle data found."
        no_usable_values, // "No handle information found in selected tracking list"
        common_length,    // "Common handle length detected: {handle}"
        several_lengths,  // "Multiple handle lengths detected: {list}"
        failed,           // "Error detecting handles: {detail}"
    };
    Outcome outcome = Outcome::no_handle_column;
    std::string handle_info;                         // the handle line
    std::optional<std::string> detected_handle_spec; // set only for a common length
    bool add_handle_suffix = false;                  // the handle-suffix check box value
    bool handle_suffix_enabled = false;              // whether that check box is enabled
    OrderedMap handle_data;                          // shot name -> handle text (replaces the old)
    std::optional<OrderedMap> handle_groups;         // set only when built anew (several lengths)
};

// True when the cell value reads like a handle length: 8, 8+8, 12x12, 8 8, 10 frames, l8 r8,
// "none", "-", ... (letters in either case, digits of any script). Numbers go by their text form.
bool looks_like_handle(const CellValue& value);

// The frames a handle text adds to its shot, head plus tail: "8+8", "8 x 8", "8/8", "8 8" and
// "l8 r8" give 16, a single count is the handle at each end ("8", "8 frames": 16), a single side
// that end only ("l8": 8), "none" and "-" 0. None for a text that does not look like a handle,
// or whose digits are not ASCII.
std::optional<long long> handle_frames(std::string_view handle_text);

// The handle sort rule: "none", "n/a", "na" and "-" (any case) first, then the rest; each group
// in ascending code-point order ("10" before "8", "B" before "a"). Returns the sorted copy.
std::vector<std::string> sort_handles(std::vector<std::string> handles);

// Position of the sheet handle detection reads: the one named exactly "Pulls", else 0.
std::size_t choose_handle_sheet(const std::vector<std::string>& sheet_names);

// Detection over one sheet, read as a plain grid (row 0 is sheet row 1). Its header row is the
// one the tracking-list loader finds (find_header_row): under it the handle column is the one
// headed as such (is_handle_heading) or none; only a sheet without a header row has its handle
// column chosen by its values, and then never counts a heading ("Handles") as a length. The
// handle line names the column taken on a line of its own ("Handles from column D 'Handles'"),
// and a header row below the first rows on another.
// Never throws for any grid; the failed outcome comes only from reading (detect_handles).
HandleDetection detect_handles_in_sheet(const SheetRows& sheet);

// The outcome for a failure with the given description.
HandleDetection handle_detection_failure(std::string_view detail);

// Reads the workbook and runs the detection; every failure becomes the failed outcome.
// Never throws.
HandleDetection detect_handles(const std::filesystem::path& file_path);

// The same over an already opened workbook. Never throws.
HandleDetection detect_handles(const Workbook& workbook);

// The same, over the rows `loaded` holds when it was read from the sheet this detection reads
// (so the sheet is not decoded again), else over the workbook. Never throws.
HandleDetection detect_handles(const Workbook& workbook, const TrackingTable& loaded);

} // namespace platewise::tracking
