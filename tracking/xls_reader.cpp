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
// FreeXL trusts the file: it follows directory names and shared-string lengths without checking
// them against their records. Before it sees a file, the container is opened with our own
// bounded compound-file reader, and the "Workbook" stream's records are walked:
//
//   record    uint16 type, uint16 length, then `length` bytes
//   0x0085    BOUNDSHEET: one per sheet (their number is bounded)
//   0x00FC    SST: uint32 total, uint32 unique count, then strings, continued in CONTINUE
//   0x003C    records; a string is uint16 characters, uint8 flags (bit 0: two bytes per
//             character, bit 2: extended data follows, bit 3: rich-text runs follow),
//             [uint16 runs], [uint32 extended size], characters, runs x 4 bytes, extended
//             bytes. Characters split by a CONTINUE restart with a new flags byte.
#include "core/compound_file.h"
#include "core/little_endian.h"
#include "tracking/workbook_format.h"

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>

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

FreexlPtr open_handle(const std::filesystem::path& path, const std::filesystem::path& source)
{
    const void* handle = nullptr;
    const int rc = freexl_open(source.c_str(), &handle);
    FreexlPtr owned(handle);
    if (rc != FREEXL_OK) {
        throw workbook_error(path, freexl_reason(rc));
    }
    return owned;
}

constexpr std::uint16_t record_boundsheet = 0x0085;
constexpr std::uint16_t record_sst = 0x00FC;
constexpr std::uint16_t record_continue = 0x003C;
// Far more sheets than any tracking workbook has; a file claiming tens of thousands is damage
// that would otherwise cost FreeXL seconds to parse.
constexpr std::size_t max_xls_sheets = 4096;

struct BiffRecord
{
    std::uint16_t type;
    std::span<const std::uint8_t> data;
};

// Reads the shared-string table spread over an SST record and its CONTINUE records.
class SstWalk
{
public:
    explicit SstWalk(std::vector<std::span<const std::uint8_t>> pieces)
        : pieces_(std::move(pieces))
    {}

    // Throws Error, whose text is the bare reason, on the first string whose declared lengths do
    // not fit.
    void check()
    {
        skip(8, "the shared-string table is truncated"); // total and unique counts
        const std::uint32_t unique = unique_count();
        for (std::uint32_t k = 0; k < unique && !at_end(); ++k) {
            const std::uint16_t characters = u16();
            const std::uint8_t flags = u8();
            const std::uint16_t runs = (flags & 0x08) != 0 ? u16() : 0;
            const std::uint32_t extended = (flags & 0x04) != 0 ? u32() : 0;
            bool wide = (flags & 0x01) != 0;
            std::uint32_t remaining = characters;
            while (remaining > 0) {
                const std::size_t available = pieces_[piece_].size() - offset_;
                if (available == 0) {
                    if (piece_ + 1 >= pieces_.size()) {
                        fail(k, characters);
                    }
                    ++piece_;
                    offset_ = 0;
                    wide = (u8() & 0x01) != 0; // the split characters restate their width
                    continue;
                }
                const std::size_t per = wide ? 2 : 1;
                const std::size_t take = std::min<std::size_t>(remaining, available / per);
                if (take == 0) {
                    fail(k, characters); // half a character before the record ends
                }
                offset_ += take * per;
                remaining -= static_cast<std::uint32_t>(take);
            }
            skip(std::uint64_t{runs} * 4 + extended,
                 "shared string " + std::to_string(k) + " is longer than its record");
        }
    }

private:
    [[noreturn]] static void fail(std::uint32_t index, std::uint16_t characters)
    {
        throw Error("shared string " + std::to_string(index) + " claims " +
                    std::to_string(characters) + " characters but its record holds fewer");
    }

    std::uint32_t unique_count() { return read_u32_le(pieces_.front(), 4); }

    bool at_end()
    {
        while (piece_ < pieces_.size() && offset_ == pieces_[piece_].size()) {
            if (piece_ + 1 == pieces_.size()) {
                return true;
            }
            ++piece_;
            offset_ = 0;
        }
        return piece_ >= pieces_.size();
    }

    // Plain bytes (string headers, runs, extended data), which continue without a flags byte.
    void skip(std::uint64_t count, const std::string& reason)
    {
        while (count > 0) {
            if (at_end()) {
                throw Error(reason);
            }
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(count, pieces_[piece_].size() - offset_));
            offset_ += n;
            count -= n;
        }
    }

    std::uint8_t u8()
    {
        if (at_end()) {
            throw Error("the shared-string table is truncated");
        }
        return pieces_[piece_][offset_++];
    }
    std::uint16_t u16()
    {
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }

    std::vector<std::span<const std::uint8_t>> pieces_;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
};

// The checks described at the top of this file. Throws a workbook error naming what is wrong.
void check_container(const std::filesystem::path& path,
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
        std::optional<CompoundFile::EntryId> book =
            container.child(CompoundFile::root_entry, u"Workbook");
        if (!book) {
            book = container.child(CompoundFile::root_entry, u"Book");
        }
        if (!book || !container.is_stream(*book)) {
            throw workbook_error(path, freexl_reason(FREEXL_BIFF_WORKBOOK_NOT_FOUND));
        }
        stream = container.read_stream(*book);
    } catch (const CompoundFileError& e) {
        throw damaged(e.reason);
    }

    std::vector<BiffRecord> records;
    std::size_t sheets = 0;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t type = read_u16_le(stream, at);
        const std::size_t length = read_u16_le(stream, at + 2);
        if (length > stream.size() - at - 4) {
            throw damaged("a record runs past the end of the workbook stream");
        }
        records.push_back({type, std::span<const std::uint8_t>(stream).subspan(at + 4, length)});
        if (type == record_boundsheet && ++sheets > max_xls_sheets) {
            throw damaged("it declares more than " + std::to_string(max_xls_sheets) + " sheets");
        }
        at += 4 + length;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].type != record_sst) {
            continue;
        }
        if (records[i].data.size() < 8) {
            throw damaged("the shared-string table is truncated");
        }
        std::vector<std::span<const std::uint8_t>> pieces{records[i].data};
        for (std::size_t k = i + 1; k < records.size() && records[k].type == record_continue; ++k) {
            pieces.push_back(records[k].data);
        }
        try {
            SstWalk(std::move(pieces)).check();
        } catch (const Error& e) {
            throw damaged(e.what());
        }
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
    XlsFormat(const std::filesystem::path& path, const RegularFile& file, const ReadLimits& limits)
        : path_(path)
        , limits_(limits)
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
        const std::size_t last = std::min<std::size_t>(rows, max_rows);
        for (std::size_t r = 0; r < last; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, static_cast<unsigned int>(r), c, &cell) !=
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
    FreexlPtr handle_;
    std::vector<std::string> names_;
};

} // namespace

std::shared_ptr<const WorkbookFormat> open_xls(const std::filesystem::path& path,
                                               const RegularFile& file,
                                               const ReadLimits& limits)
{
    check_container(path, file, limits);
    return std::make_shared<XlsFormat>(path, file, limits);
}

} // namespace platewise::tracking
