// workbook/biff_check.h: the checks a legacy .xls "Workbook" stream passes before FreeXL reads it.
// FreeXL trusts lengths, counts and cell positions it finds in the stream; on some hostile values
// it reads past its buffers, leaks, or spends minutes counting days. The check walks the records
// the way FreeXL walks them (which record it takes for what, in which sheet) and refuses a stream
// that would lead it there. What it refuses FreeXL could not read correctly anyway, apart from
// date cells far past the year 2200 in numbers no list holds (see biff_check.cpp).
#pragma once
#include "core/error.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platewise::workbook {

// `limit` is set when the stream is well formed but asks for more than a list may have (the
// reason then reads as a sentence of its own); otherwise the stream is damaged and the reason
// is the bare cause, for "the .xls file is damaged (...)".
struct BiffProblem : Error
{
    BiffProblem(const std::string& reason, bool limit_)
        : Error(reason)
        , limit(limit_)
    {}
    bool limit;
};

// A cell FreeXL keeps a value for.
struct BiffCell
{
    std::uint32_t row;
    std::uint32_t column;
    bool operator==(const BiffCell&) const = default;
};

// Throws BiffProblem on the first record FreeXL could not be trusted with. `max_cells` bounds
// the cells every sheet's dimensions record declares together, which FreeXL allocates up front.
// Returns, for each sheet in the order FreeXL lists them, the cells that hold a value, by row
// and then column: FreeXL hands out the whole declared grid, and a reader that asks only for
// these spends time on what the file holds, not on what it claims.
std::vector<std::vector<BiffCell>> check_biff_stream(std::span<const std::uint8_t> stream,
                                                     std::uint64_t max_cells);

} // namespace platewise::workbook
