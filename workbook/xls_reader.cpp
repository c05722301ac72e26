// Legacy Excel workbooks (.xls, BIFF in an OLE2 compound file), read through FreeXL. FreeXL
// hands out each cell already typed; what we use of it:
//
//   freexl_get_info(FREEXL_BIFF_SHEET_COUNT)      number of sheets
//   freexl_get_worksheet_name(i)                  "Pulls" (UTF-8), in workbook order
//   freexl_worksheet_dimensions()                 rows x columns of the active sheet
//   freexl_get_cell_value(row, col):
//     FREEXL_CELL_INT        1001                 -> whole number
//     FREEXL_CELL_DOUBLE     8.5                  -> real number (or whole, when it is)
//     FREEXL_CELL_TEXT / SST "kgb_010"            -> text
//     FREEXL_CELL_DATE       "2024-05-14"         -> date-time at midnight
//     FREEXL_CELL_DATETIME   "2024-05-14 10:30:00"-> date-time
//     FREEXL_CELL_TIME       "10:30:00"           -> a number (fraction of a day), as in .xlsx
//     FREEXL_CELL_NULL                            -> missing
//
// FreeXL applies the workbook's date system itself. Booleans reach us as the numbers 1 and 0.
//
// FreeXL trusts the file: it follows directory names, lengths, counts and cell positions without
// checking them. Before it sees a file, the container is opened with our own bounded
// compound-file reader, the workbook stream FreeXL would read is found the way it finds it, and
// its records are walked as FreeXL walks them (tracking/biff_check.cpp says what is checked).
#include "core/compound_file.h"
#include "workbook/biff_check.h"
#include "workbook/workbook_format.h"

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>

namespace platewise::workbook {

namespace {

struct FreexlCloser
{
    void operator()(const void* handle) const { freexl_close(handle); }
};
using FreexlPtr = std::unique_ptr<const void, FreexlCloser>;

std::string freexl_reason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return "the file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "out of memory";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "the file holds no .xls workbook";
    case FREEXL_UNSUPPORTED_CHARSET:
        return "the .xls file uses an unsupported character set";
    default:
        return "the .xls file is damaged (FreeXL error " + std::to_string(code) + ")";
    }
}

FreexlPtr open_handle(const std::filesystem::path& path, const std::filesystem::path& source)
{
    const void* handle = nullptr;
    const int rc = freexl_open(source.c_str(), &handle);
    FreexlPtr owned(handle);
    if (rc != FREEXL_OK) {
        throw workbook_error(path, freexl_reason(rc));
    }
    if (!owned) {
        // FreeXL reports success without a handle when a record stops its reading.
        throw workbook_error(path, "the .xls file is damaged (its records cannot be read)");
    }
    return owned;
}

// The checks described at the top of this file. Throws a workbook error naming what is wrong.
// Returns each sheet's cells that hold a value.
std::vector<std::vector<BiffCell>> check_container(const std::filesystem::path& path,
                                                   const RegularFile& file,
                                                   const ReadLimits& limits)
{
    const auto damaged = [&](const std::string& reason) {
        return workbook_error(path, "the .xls file is damaged (" + reason + ")");
    };
    std::vector<std::uint8_t> bytes;
    try {
        const std::string content = file.read_all(limits.max_part_bytes);
        bytes.assign(content.begin(), content.end());
    } catch (const FileReadError& e) {
        if (e.kind == FileReadError::Kind::too_large) {
            throw workbook_error(path, "the file is too large (more than " +
                                           std::to_string(limits.max_part_bytes) + " bytes)");
        }
        throw workbook_error(path, "the file cannot be read (" + std::string(e.what()) + ")");
    }
    std::vector<std::uint8_t> stream;
    try {
        const CompoundFile container(std::move(bytes), path.filename().string());
        container.check_directory_names();
        // FreeXL looks for the workbook by name among the entries of the first directory
        // sector only, and takes the mini stream from the entry named "Root Entry" there: the
        // stream checked must be the one it reads.
        const std::size_t first_sector_entries =
            std::min<std::size_t>(container.entry_count(), container.sector_size() / 128);
        std::optional<CompoundFile::EntryId> book;
        bool root_named = false;
        for (CompoundFile::EntryId id = 0; id < first_sector_entries; ++id) {
            const std::u16string name = container.name(id);
            root_named = root_named || name == u"Root Entry";
            if (name == u"Workbook" || name == u"Book") {
                book = id;
                break;
            }
        }
        if (!book || !container.is_stream(*book)) {
            throw workbook_error(path, freexl_reason(FREEXL_BIFF_WORKBOOK_NOT_FOUND));
        }
        const std::size_t size = container.stream_size(*book);
        if (container.declares_mini_fat() && size <= container.mini_stream_cutoff()) {
            // FreeXL parses such a workbook from the start of the mini stream, wherever the
            // workbook's own mini sectors are, and only as far as its size.
            if (!root_named) {
                throw damaged("the root entry is not named \"Root Entry\"");
            }
            stream = container.mini_stream_prefix(size);
        } else if (size < container.mini_stream_cutoff()) {
            throw damaged("the workbook stream is small enough for the mini stream, but the "
                          "file has no mini FAT");
        } else {
            stream = container.read_stream(*book);
        }
    } catch (const CompoundFileError& e) {
        throw damaged(e.what());
    }
    try {
        return check_biff_stream(stream, limits.max_cells);
    } catch (const BiffProblem& e) {
        if (e.limit) {
            throw workbook_error(path, e.what());
        }
        throw damaged(e.what());
    }
}

int digits(std::string_view text, std::size_t pos, std::size_t count)
{
    if (pos + count > text.size()) {
        return -1;
    }
    const auto value = parse_ascii_uint(text.substr(pos, count), 9999);
    return value ? static_cast<int>(*value) : -1;
}

CellValue date_time_value(std::string_view text)
{
    DateTime out{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2), 0, 0, 0};
    if (text.size() >= 19) {
        out.hour = digits(text, 11, 2);
        out.minute = digits(text, 14, 2);
        out.second = digits(text, 17, 2);
    }
    if (out.year < 1 || out.month < 1 || out.day < 1 || out.hour < 0 || out.minute < 0 ||
        out.second < 0) {
        return CellValue(std::string(text)); // not in FreeXL's documented form: keep the text
    }
    return out;
}

CellValue time_value(std::string_view text)
{
    const int hour = digits(text, 0, 2);
    const int minute = digits(text, 3, 2);
    const int second = digits(text, 6, 2);
    if (hour < 0 || minute < 0 || second < 0) {
        return CellValue(std::string(text));
    }
    // A time of day is not a date: it stays the number the cell holds, a fraction of a day.
    return CellValue((hour * 3600 + minute * 60 + second) / 86400.0);
}

CellValue convert(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return CellValue(static_cast<std::int64_t>(cell.value.int_value));
    case FREEXL_CELL_DOUBLE: {
        const double v = cell.value.double_value;
        if (v > -1e15 && v < 1e15 && v == std::floor(v)) {
            return CellValue(static_cast<std::int64_t>(v));
        }
        return CellValue(v);
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        if (cell.value.text_value == nullptr || cell.value.text_value[0] == '\0') {
            return Missing{};
        }
        return CellValue(std::string(cell.value.text_value));
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        return cell.value.text_value != nullptr ? date_time_value(cell.value.text_value)
                                                : CellValue(Missing{});
    case FREEXL_CELL_TIME:
        return cell.value.text_value != nullptr ? time_value(cell.value.text_value)
                                                : CellValue(Missing{});
    default:
        return Missing{};
    }
}

class XlsFormat : public WorkbookFormat
{
public:
    XlsFormat(const std::filesystem::path& path,
              const RegularFile& file,
              const ReadLimits& limits,
              std::vector<std::vector<BiffCell>> cells)
        : path_(path)
        , limits_(limits)
        , cells_(std::move(cells))
    {
        // FreeXL parses the whole workbook when it opens it; one handle serves every read.
        // It opens by name: the descriptor's own name keeps it on the file that was checked.
        std::filesystem::path source = file.descriptor_path();
        std::error_code ec;
        if (!std::filesystem::exists(source, ec)) {
            source = path;
        }
        handle_ = open_handle(path_, source);
        const void* handle = handle_.get();
        unsigned int count = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            throw workbook_error(path_, "the sheet list cannot be read");
        }
        for (unsigned short i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle, i, &name) != FREEXL_OK) {
                throw workbook_error(path_, "the sheet list cannot be read");
            }
            names_.emplace_back(name != nullptr ? name : "");
        }
        if (names_.empty()) {
            throw workbook_error(path_, "the workbook has no sheets");
        }
        if (names_.size() != cells_.size()) {
            throw workbook_error(path_, "the sheet list cannot be read");
        }
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    std::vector<CellRow> read_sheet(std::size_t sheet, std::size_t max_rows) const override
    {
        const void* handle = handle_.get();
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(sheet)) !=
            FREEXL_OK) {
            throw workbook_error(path_,
                                 "the sheet \"" + names_.at(sheet) + "\" cannot be selected");
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            throw workbook_error(path_, "the sheet \"" + names_[sheet] + "\" cannot be read");
        }
        RowCollector out(path_, limits_.max_cells);
        // Only the cells that hold a value: the rest of the declared grid reads as missing.
        for (const BiffCell& at : cells_[sheet]) {
            if (at.row >= max_rows) {
                break;
            }
            if (at.row >= rows || at.column >= columns) {
                continue;
            }
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, at.row, static_cast<unsigned short>(at.column),
                                      &cell) != FREEXL_OK) {
                throw workbook_error(path_,
                                     "a cell of sheet \"" + names_[sheet] + "\" cannot be read");
            }
            out.put(at.row, at.column, convert(cell));
        }
        return out.take();
    }

private:
    std::filesystem::path path_;
    ReadLimits limits_;
    std::vector<std::vector<BiffCell>> cells_;
    FreexlPtr handle_;
    std::vector<std::string> names_;
};

} // namespace

std::shared_ptr<const WorkbookFormat> open_xls(const std::filesystem::path& path,
                                               const RegularFile& file,
                                               const ReadLimits& limits)
{
    auto cells = check_container(path, file, limits);
    return std::make_shared<XlsFormat>(path, file, limits, std::move(cells));
}

} // namespace platewise::workbook
