#include "workbook/workbook.h"

#include "core/file_read.h"
#include "core/text.h"
#include "workbook/workbook_format.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platewise::workbook {

namespace {

// The first bytes of a zip archive (every .xlsx) and of an OLE2 compound file (.xls).
constexpr unsigned char zip_magic[] = {'P', 'K', 0x03, 0x04};
constexpr unsigned char empty_zip_magic[] = {'P', 'K', 0x05, 0x06};
constexpr unsigned char ole2_magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

template <std::size_t N>
bool starts_with_bytes(const std::string& head, const unsigned char (&magic)[N])
{
    if (head.size() < N) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<unsigned char>(head[i]) != magic[i]) {
            return false;
        }
    }
    return true;
}

// Pads every row to `width` values, refusing grids beyond the cell bound (one far-off cell
// such as XFD1048576 would otherwise ask for billions of values).
void pad_rows(std::vector<CellRow>& rows,
              std::size_t width,
              const std::string& name,
              const ReadLimits& limits)
{
    if (width != 0 && rows.size() > limits.max_cells / width) {
        throw workbook_error(name, "the sheet is too large (" + std::to_string(rows.size()) +
                                       " rows by " + std::to_string(width) + " columns)");
    }
    for (CellRow& row : rows) {
        row.resize(width);
    }
}

std::size_t widest(const std::vector<CellRow>& rows, std::size_t from)
{
    std::size_t width = 0;
    for (std::size_t i = from; i < rows.size(); ++i) {
        width = std::max(width, rows[i].size());
    }
    return width;
}

// Excel 2.x to 4.0 wrote the workbook stream as the whole file: a BOF record (type 0x0009,
// 0x0209, 0x0409 or 0x0809) first, version 2, 3 or 4 in the record type's high byte.
bool is_pre_97_biff(const std::string& head)
{
    if (head.size() < 4 || static_cast<unsigned char>(head[0]) != 0x09) {
        return false;
    }
    const auto high = static_cast<unsigned char>(head[1]);
    return high == 0x00 || high == 0x02 || high == 0x04 || high == 0x08;
}

} // namespace

Error workbook_error(std::string_view display_name, std::string_view reason)
{
    return Error("Cannot read the workbook \"" + std::string(display_name) +
                 "\": " + std::string(reason));
}

void RowCollector::put(std::size_t row, std::size_t column, CellValue&& value)
{
    if (is_missing(value)) {
        // A missing value only matters where it overwrites an earlier one at the same place.
        if (row < rows_.size() && column < rows_[row].size()) {
            rows_[row][column] = Missing{};
        }
        return;
    }
    if (row >= rows_.size()) {
        rows_.resize(row + 1);
    }
    CellRow& cells = rows_[row];
    if (cells.empty()) {
        // Rows of a list are alike: room for the widest so far saves regrowing every row.
        cells.reserve(std::max(widest_, column + 1));
    }
    if (column >= cells.size()) {
        cells_ += column + 1 - cells.size();
        if (cells_ > max_cells_) {
            throw workbook_error(name_, "the sheet holds more than " + std::to_string(max_cells_) +
                                            " cells");
        }
        cells.resize(column + 1);
        widest_ = std::max(widest_, cells.size());
    }
    cells[column] = std::move(value);
}

std::vector<CellRow> RowCollector::take()
{
    // An overwrite by a missing value can leave trailing gaps; the contract says rows end at
    // their last value and the list at the last row holding one.
    for (CellRow& row : rows_) {
        while (!row.empty() && is_missing(row.back())) {
            row.pop_back();
        }
    }
    while (!rows_.empty() && rows_.back().empty()) {
        rows_.pop_back();
    }
    return std::move(rows_);
}

std::optional<std::uint64_t> parse_ascii_uint(std::string_view text, std::uint64_t limit)
{
    if (text.empty() || text.size() > 19) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > limit) {
        return std::nullopt;
    }
    return value;
}

std::optional<CellValue> parse_number_text(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Fast path for the common plain integer (at most 15 digits, so below 1e15).
    {
        const bool negative = text.front() == '-';
        const std::string_view digits = negative ? text.substr(1) : text;
        if (!digits.empty() && digits.size() <= 15 &&
            digits.find_first_not_of("0123456789") == std::string_view::npos) {
            std::int64_t value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            return CellValue(value);
        }
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    // Whole values are whole numbers: a cell stored as 1001.0 reads as 1001.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return CellValue(static_cast<std::int64_t>(value));
    }
    return CellValue(value);
}

Workbook::Workbook(std::string display_name,
                   std::shared_ptr<const WorkbookFormat> format,
                   const ReadLimits& limits)
    : display_name_(std::move(display_name))
    , format_(std::move(format))
    , limits_(limits)
{}

namespace {

// The whole file, each block checked by TextListCheck before the next is read. Throws
// FileReadError (too_large) past max_part_bytes, and the check's errors.
std::string read_text_list(const RegularFile& file,
                           const std::string& name,
                           const ReadLimits& limits)
{
    const auto too_large = [&] {
        return FileReadError(FileReadError::Kind::too_large,
                             "it is larger than " + std::to_string(limits.max_part_bytes) +
                                 " bytes");
    };
    if (file.size() > limits.max_part_bytes) {
        throw too_large();
    }
    TextListCheck check(name, limits);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file.size())); // pages are touched only as read
    std::vector<char> block(std::size_t{1} << 20);
    for (;;) {
        const ssize_t n = ::pread(file.descriptor(), block.data(), block.size(),
                                  static_cast<off_t>(bytes.size()));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileReadError(FileReadError::Kind::cannot_read, std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > limits.max_part_bytes) {
            throw too_large();
        }
        const std::string_view piece(block.data(), static_cast<std::size_t>(n));
        check.feed(piece);
        bytes.append(piece);
    }
    check.finish();
    return bytes;
}

} // namespace

Workbook Workbook::open(const std::filesystem::path& path, const ReadLimits& limits)
{
    const std::string name = path.filename().string();
    // One descriptor for the whole read: the file judged a regular file is the file read, and a
    // pipe or a device is refused before a byte is read from it.
    std::optional<RegularFile> file;
    try {
        file.emplace(RegularFile::open(path));
    } catch (const FileReadError& e) {
        switch (e.kind) {
        case FileReadError::Kind::missing:
            throw workbook_error(name, "the file does not exist");
        case FileReadError::Kind::folder:
        case FileReadError::Kind::not_regular:
            throw workbook_error(name, e.what());
        default:
            throw workbook_error(name, "the file cannot be opened (" + std::string(e.what()) + ")");
        }
    }
    std::string bytes;
    try {
        // Judged by its first bytes before the rest is read: a large file of another kind is
        // refused at once.
        const std::string head = file->read_head(8);
        if (!starts_with_bytes(head, zip_magic) && !starts_with_bytes(head, empty_zip_magic) &&
            !starts_with_bytes(head, ole2_magic) && !is_delimited_text_name(name)) {
            return from_bytes(head, name, limits);
        }
        if (!starts_with_bytes(head, zip_magic) && !starts_with_bytes(head, empty_zip_magic) &&
            !starts_with_bytes(head, ole2_magic)) {
            // A text list is checked as it is read: a file that is none is refused within its
            // first megabytes, not after the whole of it was read and decoded.
            bytes = read_text_list(*file, name, limits);
            return Workbook(name, open_csv(name, std::move(bytes), limits, true), limits);
        }
        bytes = file->read_all(limits.max_part_bytes);
    } catch (const FileReadError& e) {
        if (e.kind == FileReadError::Kind::too_large) {
            throw workbook_error(name, "the file is too large (more than " +
                                           std::to_string(limits.max_part_bytes) + " bytes)");
        }
        throw workbook_error(name, "the file cannot be read (" + std::string(e.what()) + ")");
    }
    return from_bytes(std::move(bytes), name, limits);
}

Workbook Workbook::from_bytes(std::string bytes, std::string display_name, const ReadLimits& limits)
{
    if (starts_with_bytes(bytes, zip_magic) || starts_with_bytes(bytes, empty_zip_magic)) {
        auto format = open_xlsx(display_name, std::move(bytes), limits);
        return Workbook(std::move(display_name), std::move(format), limits);
    }
    if (starts_with_bytes(bytes, ole2_magic)) {
        auto format = open_xls(display_name, std::move(bytes), limits);
        return Workbook(std::move(display_name), std::move(format), limits);
    }
    if (is_delimited_text_name(display_name)) {
        auto format = open_csv(display_name, std::move(bytes), limits);
        return Workbook(std::move(display_name), std::move(format), limits);
    }
    if (is_pre_97_biff(bytes)) {
        throw workbook_error(display_name, old_excel_reason);
    }
    throw workbook_error(display_name, "it is neither an .xlsx nor an .xls workbook");
}

const std::vector<std::string>& Workbook::sheet_names() const
{
    return format_->sheet_names();
}

std::vector<CellRow> Workbook::read_sheet_rows(std::size_t sheet, std::size_t max_rows) const
{
    if (sheet >= sheet_names().size()) {
        throw workbook_error(display_name_, "there is no sheet " + std::to_string(sheet + 1));
    }
    return format_->read_sheet(sheet, max_rows);
}

CellGrid Workbook::read_rows(std::size_t sheet, std::size_t max_rows) const
{
    CellGrid grid;
    grid.rows = read_sheet_rows(sheet, max_rows);
    grid.width = widest(grid.rows, 0);
    pad_rows(grid.rows, grid.width, display_name_, limits_);
    return grid;
}

SheetTable Workbook::read_table(std::size_t sheet, std::optional<int> header_row) const
{
    if (header_row && *header_row < 1) {
        throw workbook_error(display_name_, "there is no row " + std::to_string(*header_row));
    }
    return table_from_rows(read_sheet_rows(sheet, max_sheet_rows), header_row);
}

SheetTable Workbook::table_from_rows(std::vector<CellRow> rows, std::optional<int> header_row) const
{
    if (header_row && *header_row < 1) {
        throw workbook_error(display_name_, "there is no row " + std::to_string(*header_row));
    }
    SheetTable table;
    if (header_row) {
        const std::size_t header_index = static_cast<std::size_t>(*header_row - 1);
        const std::size_t first_data = std::min(rows.size(), header_index + 1);
        const CellRow no_header;
        const CellRow& header = header_index < rows.size() ? rows[header_index] : no_header;
        const std::size_t width = std::max(header.size(), widest(rows, first_data));
        table.columns = column_names_from_header(header, width);
        // The rows above the data move out and the data rows close up behind them, so the
        // sheet's rows are never held twice.
        const auto data_start = rows.begin() + static_cast<long>(first_data);
        table.leading_rows.assign(std::make_move_iterator(rows.begin()),
                                  std::make_move_iterator(data_start));
        rows.erase(rows.begin(), data_start);
        table.rows = std::move(rows);
    } else {
        const std::size_t width = widest(rows, 0);
        for (std::size_t i = 0; i < width; ++i) {
            table.columns.push_back(std::to_string(i));
        }
        table.rows = std::move(rows);
    }
    pad_rows(table.rows, table.columns.size(), display_name_, limits_);
    return table;
}

std::vector<std::string> column_names_from_header(const CellRow& header, std::size_t width)
{
    std::vector<std::string> names;
    names.reserve(width);
    std::unordered_set<std::string> used;
    std::unordered_map<std::string, int> suffixes;
    for (std::size_t i = 0; i < width; ++i) {
        std::string base = i < header.size() ? text::trim(cell_text(header[i])) : std::string();
        if (base.empty()) {
            // Must stay unique and free of "date"/"datum": the date column is chosen by name.
            base = "Unnamed: " + std::to_string(i);
        }
        std::string name = base;
        if (used.count(name) != 0) {
            int& k = suffixes[base];
            do {
                ++k;
                name = base + "." + std::to_string(k);
            } while (used.count(name) != 0);
        }
        used.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace platewise::workbook
