// tracking/biff_check.h: the checks a legacy .xls "Workbook" stream passes before FreeXL reads it.
// FreeXL trusts lengths, counts and cell positions it finds in the stream; on some hostile values
// it reads past its buffers, leaks, or spends minutes counting days. The check walks the records
// the way FreeXL walks them (which record it takes for what, in which sheet) and refuses a stream
// that would lead it there. Every file Excel or LibreOffice writes passes.
#pragma once
#include "core/error.h"

#include <cstdint>
#include <span>

namespace platewise::tracking {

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

// Throws BiffProblem on the first record FreeXL could not be trusted with. `max_cells` bounds
// the cells every sheet's dimensions record declares together, which FreeXL allocates up front.
void check_biff_stream(std::span<const std::uint8_t> stream, std::uint64_t max_cells);

} // namespace platewise::tracking
