#include "tracking/prefix_detection.h"

#include "core/text.h"
#include "workbook/workbook.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace platewise::tracking {

namespace {

constexpr std::size_t min_candidate_length = 2;  // code points
constexpr std::size_t max_candidate_length = 20; // code points
constexpr std::size_t min_share_numerator = 7;   // the winner needs 7/10 of all occurrences
constexpr std::size_t min_share_denominator = 10;

} // namespace

// Shot codes come in two shapes: the strict one (abc_001_0010, abc_sc01_0010: ASCII letters
// and digits, "_", digits or letters-then-digits, "_") and a loose one (abc_001, my show_ep1:
// anything but "_", "_", a run holding a digit). Every strict code is also loose with the same
// candidate, so testing the loose shape alone decides whether a cell yields a candidate.
std::optional<std::string> prefix_candidate(std::string_view cell_text)
{
    const std::size_t underscore = cell_text.find('_');
    if (underscore == std::string_view::npos || underscore == 0) {
        return std::nullopt;
    }
    std::string_view rest = cell_text.substr(underscore + 1);
    rest = rest.substr(0, rest.find('_'));
    for (std::size_t pos = 0; pos < rest.size();) {
        const text::DecodedChar decoded = text::decode_at(rest, pos);
        if (text::is_decimal_digit(decoded.code_point)) {
            return std::string(cell_text.substr(0, underscore));
        }
        pos += decoded.length;
    }
    return std::nullopt;
}

std::optional<DetectedPrefix> detect_prefix_in_rows(const SheetRows& rows)
{
    struct Tally
    {
        std::size_t count = 0;
        std::size_t smallest_column = prefix_scan_columns;
    };
    std::unordered_map<std::string, Tally> tallies;
    std::size_t total = 0;

    const std::size_t row_count = std::min(rows.size(), prefix_scan_rows);
    for (std::size_t r = 0; r < row_count; ++r) {
        const CellRow& row = rows[r];
        const std::size_t column_count = std::min(row.size(), prefix_scan_columns);
        for (std::size_t c = 0; c < column_count; ++c) {
            if (is_missing(row[c])) {
                continue;
            }
            const std::string cell = text::trim(cell_text(row[c]));
            std::optional<std::string> candidate = prefix_candidate(cell);
            if (!candidate) {
                continue;
            }
            const std::size_t length = text::code_point_count(*candidate);
            if (length < min_candidate_length || length > max_candidate_length) {
                continue;
            }
            Tally& tally = tallies[std::move(*candidate)];
            ++tally.count;
            tally.smallest_column = std::min(tally.smallest_column, c);
            ++total;
        }
    }
    if (total == 0) {
        return std::nullopt;
    }
    // A winner needs more than half of all occurrences, so it is unique: no tie-break needed.
    const auto winner =
        std::max_element(tallies.begin(), tallies.end(), [](const auto& a, const auto& b) {
            return a.second.count < b.second.count;
        });
    // count / total >= 0.7, in whole numbers so that exactly 70 % passes without rounding doubt.
    if (winner->second.count * min_share_denominator < total * min_share_numerator) {
        return std::nullopt;
    }
    return DetectedPrefix{winner->first, winner->second.smallest_column};
}

} // namespace platewise::tracking

namespace platewise::tracking {

std::optional<DetectedPrefix> detect_prefix(const std::filesystem::path& file_path)
{
    // Best effort by design: whatever keeps the workbook from being read means "no prefix";
    // the caller then asks for the prefix by hand.
    try {
        return detect_prefix(Workbook::open(file_path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DetectedPrefix> detect_prefix(const Workbook& workbook)
{
    // Best effort by design, as above.
    try {
        return detect_prefix_in_rows(workbook.read_sheet_rows(0, prefix_scan_rows));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DetectedPrefix> detect_prefix(const Workbook& workbook, const TrackingTable& loaded)
{
    if (loaded.sheet_index != 0) {
        return detect_prefix(workbook);
    }
    // Never throws: the scan of a grid cannot fail.
    return detect_prefix_in_rows(sheet_rows_of(loaded));
}

} // namespace platewise::tracking
