// workbook/workbook.h: reading spreadsheet workbooks (.xlsx, legacy .xls, and lists saved as
// .csv or .tsv text) as typed cells.
// A Workbook is an opened file's parsed form: sheet names, styles and the date system. It is a
// cheap-to-copy value holding the file's bytes; the sheets themselves are decoded on every read,
// so no read holds more of a sheet than the rows it returns. Every failure is a platewise::Error
// whose text names the file; hostile input (bombs, absurd cell references, deep nesting) fails
// instead of allocating.
//
// Cell values (see cell_value.h): a number whose format shows a calendar date is a DateTime in
// the workbook's date system; time-only and duration formats leave a plain number. A whole
// number below 1e15 is a whole number (1001, also when stored as 1001.0). Booleans are bool
// (text "True"/"False"), never numbers or dates. Error cells (#N/A, #DIV/0!) read as their error
// text, so the cleaned-shot-name rule treats "#N/A" like the typed placeholder. Formulas give
// their stored result, or a missing value without one. Only an empty cell or an empty text is
// missing; "N/A", "null" and "nan" stay texts.
#pragma once
#include "core/error.h"
#include "workbook/cell_value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::workbook {

// The largest sheet the file formats allow; references beyond it are damage, not data.
inline constexpr std::size_t max_sheet_rows = 1'048'576;
inline constexpr std::size_t max_sheet_columns = 16'384;

// Bounds on what one workbook may make us inflate, parse or allocate. Tracking lists are tiny
// next to these; the defaults only stop malicious or broken files.
struct ReadLimits
{
    std::uint64_t max_part_bytes = std::uint64_t{1} << 30; // inflated size of one zip member
    // A member inflating past ratio_floor_bytes must stay within max_ratio times its compressed
    // size. Real sheets compress well under 100:1; a deflate bomb reaches 1000:1.
    std::uint64_t ratio_floor_bytes = std::uint64_t{16} << 20;
    std::uint64_t max_ratio = 200;
    std::uint64_t max_small_part_bytes = std::uint64_t{64} << 20; // workbook, rels, styles
    // Rows x columns of one read, and the number of shared strings: about 416,000 rows of 12
    // columns, the most that the tracking-list sequence reads, detects and tables within 10 s
    // and well under 1 GiB. A sheet whose dimension record already claims more is refused
    // before its rows are read; without one, the count stops the read when it passes.
    std::uint64_t max_cells = 5'000'000;
    // Text one read may decode: the shared strings it reaches plus every text cell it returns
    // (a cell refers to a shared string, but each cell returned holds its own copy, so a
    // million cells naming one long string would otherwise cost a million copies).
    std::uint64_t max_text_bytes = std::uint64_t{128} << 20;
    // One XML token (a comment, a text run, an attribute value, a processing instruction) of a
    // streamed part. expat rescans an unfinished token on every chunk it is fed, so one huge
    // token costs time quadratic in its size; no real workbook part comes near this.
    std::uint64_t max_xml_token_bytes = std::uint64_t{4} << 20;
    // One field of a .csv or .tsv list: a quote left open by mistake would otherwise swallow
    // the rest of the file into one cell.
    std::uint64_t max_field_bytes = std::uint64_t{1} << 20;
    int max_xml_depth = 64;
    bool operator==(const ReadLimits&) const = default;
};

using CellRow = std::vector<CellValue>;

// A block of rows; every row has the same number of values.
struct CellGrid
{
    std::vector<CellRow> rows;
    std::size_t width = 0;
};

// A sheet read as a table: unique column names and the data rows, each as wide as `columns`.
struct SheetTable
{
    std::vector<std::string> columns;
    std::vector<CellRow> rows;
    // The sheet rows above the data (title rows and the header row), as read: row i is sheet
    // row i + 1, each ending at its last value. Together with `rows` they are the whole sheet,
    // so a reader that needs the raw sheet need not decode it again.
    std::vector<CellRow> leading_rows;
};

class WorkbookFormat; // the reader behind one file format

class Workbook
{
public:
    // Opens a workbook by its content (zip: Office Open XML; OLE2 compound file: legacy .xls);
    // any other content named .csv or .tsv is a list of delimited text (one sheet).
    // Throws platewise::Error for a missing file, another format or a damaged workbook. Reads
    // the file (at most limits.max_part_bytes) and hands the bytes to from_bytes. Nothing is
    // remembered between calls: whoever needs one file in several steps keeps the Workbook.
    static Workbook open(const std::filesystem::path& path, const ReadLimits& limits = {});

    // The same over a file's content already in memory; display_name ("list.xlsx") is the
    // name every message gives.
    static Workbook from_bytes(std::string bytes,
                               std::string display_name,
                               const ReadLimits& limits = {});

    const std::string& display_name() const { return display_name_; }

    // Sheet names in workbook order (never empty after a successful open).
    const std::vector<std::string>& sheet_names() const;

    // Sheet rows 1 to max_rows as a grid: rows[i] is sheet row i + 1. The grid ends at the last
    // row and column (within those rows) holding a non-missing value; blank rows in between are
    // rows of missing values. Stops parsing the sheet once the rows are read.
    CellGrid read_rows(std::size_t sheet, std::size_t max_rows) const;

    // The whole sheet as a table. With header_row N (from 1), row N names the columns and the
    // rows below it are the data; the table is as wide as the widest of those rows. A header
    // cell that is missing or trims to empty gives "Unnamed: {position}"; a name equal to an
    // earlier one gets ".1", ".2", ... Without a header row every row is data and the columns
    // are named "0", "1", ... Names are trimmed.
    SheetTable read_table(std::size_t sheet, std::optional<int> header_row) const;

    // Sheet rows 1 to max_rows as read, without padding: rows[i] is sheet row i + 1, each row
    // ending at its last non-missing value, the list at the last row holding one. For a caller
    // that looks at the first rows before it decides how to make them a table.
    std::vector<CellRow> read_sheet_rows(std::size_t sheet, std::size_t max_rows) const;

    // What read_table gives, made from the rows read_sheet_rows gave for the whole sheet.
    SheetTable table_from_rows(std::vector<CellRow> rows, std::optional<int> header_row) const;

private:
    Workbook(std::string display_name,
             std::shared_ptr<const WorkbookFormat> format,
             const ReadLimits& limits);

    std::string display_name_;
    std::shared_ptr<const WorkbookFormat> format_;
    ReadLimits limits_;
};

// "Cannot read the workbook "{display name}": {reason}".
Error workbook_error(std::string_view display_name, std::string_view reason);

// The column names a header row gives (see read_table), `width` names in all.
std::vector<std::string> column_names_from_header(const CellRow& header, std::size_t width);

} // namespace platewise::workbook
