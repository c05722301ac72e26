// workbook/workbook_format.h: what the workbook readers share (not for use outside workbook/).
// Each file format implements WorkbookFormat; Workbook turns its ragged rows into grids and
// tables. Readers throw platewise::Error built by workbook_error, so every message names the file.
#pragma once
#include "core/error.h"
#include "workbook/workbook.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::workbook {

class WorkbookFormat
{
public:
    virtual ~WorkbookFormat() = default;
    virtual const std::vector<std::string>& sheet_names() const = 0;
    // Sheet rows 1 to max_rows: rows[i] is sheet row i + 1, each row ending at its last
    // non-missing value, the list ending at the last row holding one.
    virtual std::vector<CellRow> read_sheet(std::size_t sheet, std::size_t max_rows) const = 0;
};

// Why a workbook of Excel 95 or older is refused: only Excel 97 and later (BIFF8) are read.
inline constexpr std::string_view old_excel_reason =
    "it is saved in a format older than Excel 97, which is not read here; open it in a "
    "spreadsheet program and save it as .xlsx";

// Each opens a file's bytes; `name` is the display name messages give.
std::shared_ptr<const WorkbookFormat> open_xlsx(const std::string& name,
                                                std::string bytes,
                                                const ReadLimits& limits);
std::shared_ptr<const WorkbookFormat> open_xls(const std::string& name,
                                               std::string bytes,
                                               const ReadLimits& limits);
// `checked`: the bytes went through a TextListCheck as they were read, so they are not
// checked again.
std::shared_ptr<const WorkbookFormat> open_csv(const std::string& name,
                                               std::string bytes,
                                               const ReadLimits& limits,
                                               bool checked = false);

// The bounds of a .csv or .tsv list checked on its bytes as they are read, before the whole
// file is read and decoded: a file that is no text list (NUL bytes, outside UTF-16), a field
// longer than the field bound or more lines than a sheet may have is refused within the first
// bytes past the bound, not after seconds of decoding. It only refuses what the full read would
// refuse too; what it cannot judge on the bytes alone (quoted line breaks, the delimiter) it
// leaves to the full read. Throws platewise::Error from workbook_error.
class TextListCheck
{
public:
    TextListCheck(const std::string& name, const ReadLimits& limits);

    // The next bytes of the file, in order.
    void feed(std::string_view bytes);
    // After the last bytes: judges a file shorter than two bytes too.
    void finish();

private:
    void scan(std::string_view bytes);

    const std::string& name_;
    std::uint64_t max_run_;
    bool started_ = false;
    bool utf16_ = false;
    std::uint64_t run_ = 0;       // bytes since the last delimiter, quote or line break
    std::uint64_t line_ends_ = 0; // LF, CR LF or a lone CR
    bool after_cr_ = false;
    bool quote_seen_ = false;
    std::string head_; // the first bytes, until a byte-order mark can be told
};
// True for a name ending in .csv or .tsv (any case).
bool is_delimited_text_name(std::string_view name);
// The .xls reader past the container: the bytes of the "Workbook" stream (for tests, which
// build streams record by record).
std::shared_ptr<const WorkbookFormat> open_xls_stream(const std::string& name,
                                                      std::vector<std::uint8_t> stream,
                                                      const ReadLimits& limits);

// Gathers cells into ragged rows as a reader meets them, in any order. Missing values never
// grow a row; the number of cells held is bounded.
class RowCollector
{
public:
    RowCollector(const std::string& name, std::uint64_t max_cells)
        : name_(name)
        , max_cells_(max_cells)
    {}

    // row and column count from 0 and must be below max_sheet_rows / max_sheet_columns.
    void put(std::size_t row, std::size_t column, CellValue&& value);

    std::vector<CellRow> take();

private:
    const std::string& name_;
    std::uint64_t max_cells_;
    std::uint64_t cells_ = 0;
    std::size_t widest_ = 0;
    std::vector<CellRow> rows_;
};

// Reads a whole number of ASCII digits (no sign), or none if the text is anything else or
// exceeds `limit`.
std::optional<std::uint64_t> parse_ascii_uint(std::string_view text, std::uint64_t limit);

// A number cell's text ("8", "8.0", "-1.5E+3") as a whole number when its value is whole and
// below 1e15 in magnitude, else as a real number; none when it is not a number.
std::optional<CellValue> parse_number_text(std::string_view text);

} // namespace platewise::workbook
