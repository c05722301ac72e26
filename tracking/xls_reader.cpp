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
#include "tracking/workbook_format.h"

#include <freexl.h>

#include <cmath>
#include <memory>

namespace platewise::tracking {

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

FreexlPtr open_handle(const std::filesystem::path& path)
{
    const void* handle = nullptr;
    const int rc = freexl_open(path.c_str(), &handle);
    FreexlPtr owned(handle);
    if (rc != FREEXL_OK) {
        throw workbook_error(path, freexl_reason(rc));
    }
    return owned;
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
    XlsFormat(const std::filesystem::path& path, const ReadLimits& limits)
        : path_(path)
        , limits_(limits)
    {
        const FreexlPtr handle = open_handle(path_);
        unsigned int count = 0;
        if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            throw workbook_error(path_, "the sheet list cannot be read");
        }
        for (unsigned short i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle.get(), i, &name) != FREEXL_OK) {
                throw workbook_error(path_, "the sheet list cannot be read");
            }
            names_.emplace_back(name != nullptr ? name : "");
        }
        if (names_.empty()) {
            throw workbook_error(path_, "the workbook has no sheets");
        }
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    std::vector<CellRow> read_sheet(std::size_t sheet, std::size_t max_rows) const override
    {
        const FreexlPtr handle = open_handle(path_);
        if (freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(sheet)) !=
            FREEXL_OK) {
            throw workbook_error(path_,
                                 "the sheet \"" + names_.at(sheet) + "\" cannot be selected");
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK) {
            throw workbook_error(path_, "the sheet \"" + names_[sheet] + "\" cannot be read");
        }
        RowCollector out(path_, limits_.max_cells);
        const std::size_t last = std::min<std::size_t>(rows, max_rows);
        for (std::size_t r = 0; r < last; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle.get(), static_cast<unsigned int>(r), c, &cell) !=
                    FREEXL_OK) {
                    throw workbook_error(path_, "a cell of sheet \"" + names_[sheet] +
                                                    "\" cannot be read");
                }
                out.put(r, c, convert(cell));
            }
        }
        return out.take();
    }

private:
    std::filesystem::path path_;
    ReadLimits limits_;
    std::vector<std::string> names_;
};

} // namespace

std::shared_ptr<const WorkbookFormat> open_xls(const std::filesystem::path& path,
                                               const ReadLimits& limits)
{
    return std::make_shared<XlsFormat>(path, limits);
}

} // namespace platewise::tracking
