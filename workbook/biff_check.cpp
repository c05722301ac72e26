// The records of a BIFF5/BIFF8 "Workbook" stream, as FreeXL takes them:
//
//   record     uint16 type, uint16 length (FreeXL buffers at most 8224 bytes), then the body
//   0x0809 BOF        uint16 version (0x0500 BIFF5, 0x0600 BIFF8): starts the globals or a sheet;
//                     a sheet is the BOUNDSHEET whose offset is this BOF's place in the stream
//   0x000A EOF        ends the globals or the sheet; the next record must be a BOF
//   0x0085 BOUNDSHEET uint32 offset of the sheet's BOF, ..., name
//   0x00FC SST        uint32 total, uint32 unique, strings, continued in CONTINUE (0x003C)
//   0x041E FORMAT     uint16 number-format id, text; a text with y/m/d/h/s letters marks a date
//   0x00E0 XF         ..., uint16 number-format id at offset 2; cells name an XF by index
//   0x0200 DIMENSION  BIFF8: uint32 first row, uint32 row count, uint16 first column,
//                     uint16 column count; BIFF5: the same with 16-bit rows
//   0x0203 NUMBER, 0x027E RK, 0x00BD MULRK, 0x0205 BOOLERR, 0x0204 LABEL, 0x00FD LABELSST:
//                     uint16 row, uint16 column, uint16 XF, value
//
// A string (SST entry, LABEL, FORMAT) is uint16 characters, uint8 flags (bit 0: two bytes per
// character, bit 3: uint16 rich-text run count follows, bit 2: uint32 extended size follows),
// the characters, then runs x 4 and the extended bytes. In the SST a string may break into the
// next CONTINUE, which restates the flags byte.
//
// What FreeXL does that we guard against, all seen with its 1.0.6 release:
// - it allocates every sheet's cells from its dimensions record at once (16 bytes a cell), a
//   second dimensions record leaking the first, and a sheet without one leaking another's;
// - a LABEL's text is read for as many characters as the record claims, past its end, and kept
//   (leaked) when the cell lies outside the sheet; a second value for a cell leaks the first;
// - a split SST string is finished from the next record alone, however many bytes it still
//   needs, and the bytes that follow a string are skipped by pointer arithmetic, unchecked;
// - a date is found by counting days one by one from 1900 (2,958,465 for 9999-12-31, and up to
//   two thousand million for a hostile serial: seconds per cell);
// - an XF index past its 8192-entry table is read all the same.
#include "workbook/biff_check.h"

#include "core/little_endian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace platewise::workbook {

namespace {

constexpr std::uint16_t record_eof = 0x000A;
constexpr std::uint16_t record_bof = 0x0809;
constexpr std::uint16_t record_boundsheet = 0x0085;
constexpr std::uint16_t record_sst = 0x00FC;
constexpr std::uint16_t record_continue = 0x003C;
constexpr std::uint16_t record_format = 0x041E;
constexpr std::uint16_t record_xf = 0x00E0;
constexpr std::uint16_t record_dimension = 0x0200;
constexpr std::uint16_t record_number = 0x0203;
constexpr std::uint16_t record_rk = 0x027E;
constexpr std::uint16_t record_mulrk = 0x00BD;
constexpr std::uint16_t record_boolerr = 0x0205;
constexpr std::uint16_t record_label = 0x0204;
constexpr std::uint16_t record_labelsst = 0x00FD;

constexpr std::size_t max_record_bytes = 8224; // FreeXL's record buffer; BIFF8's own maximum
constexpr std::size_t max_sheets = 4096;       // a file claiming more costs FreeXL seconds
constexpr std::uint32_t max_xf_records = 8192; // FreeXL's XF table
constexpr std::uint32_t max_date_formats = 2048;
constexpr std::uint32_t max_shared_strings = 1024 * 1024; // FreeXL refuses more

// Days FreeXL counts for a date cell. A serial past 110,000 (the year 2201) is no pull date;
// a few typed by mistake cost FreeXL a fraction of a second, a file full of them minutes.
constexpr long long far_date_serial = 110'000;
constexpr long long max_far_days = 100'000'000;
// All days counted: a list at the largest size we read, every cell a date in this century,
// stays under it; past it FreeXL would count for minutes.
constexpr long long max_counted_days = 20'000'000'000;

enum class DateKind
{
    none,
    date, // FreeXL counts days
    time, // a text, no counting
};

// FreeXL's own reading of a format text: which of y, m, d, h, s it holds.
DateKind classify_format(const std::vector<char32_t>& text)
{
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    for (const char32_t c : text) {
        switch (c) {
        case 'Y':
        case 'y':
            ++y;
            break;
        case 'M':
        case 'm':
            ++m;
            break;
        case 'D':
        case 'd':
            ++d;
            break;
        case 'H':
        case 'h':
            ++h;
            break;
        case 'S':
        case 's':
            ++s;
            break;
        default:
            break;
        }
    }
    if ((y && m && d && h) || (y && m) || (m && d)) {
        return DateKind::date;
    }
    if ((h && m) || (m && s)) {
        return DateKind::time;
    }
    return DateKind::none;
}

struct Sheet
{
    std::uint32_t offset = 0;
    bool has_dimensions = false;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::vector<bool> filled; // rows x columns, once the dimensions are known
    std::vector<BiffCell> cells;
};

// The header of a string at `at`: characters, width and the bytes after the characters.
struct StringHeader
{
    std::size_t characters = 0;
    std::size_t width = 1;
    std::size_t header_bytes = 0;
    std::uint64_t trailing = 0; // rich-text runs and extended data
};

class BiffWalk
{
public:
    BiffWalk(std::span<const std::uint8_t> stream, std::uint64_t max_cells)
        : stream_(stream)
        , max_cells_(max_cells)
    {}

    std::vector<std::vector<BiffCell>> run()
    {
        if (stream_.size() < 4 || read_u16_le(stream_, 0) != record_bof) {
            damaged("the workbook stream does not begin with a workbook header");
        }
        std::size_t at = 0;
        while (at + 4 <= stream_.size()) {
            const std::uint16_t type = read_u16_le(stream_, at);
            const std::size_t length = read_u16_le(stream_, at + 2);
            if (type == 0 && length == 0) {
                break; // FreeXL reads this as the end of the stream
            }
            if (length > max_record_bytes) {
                damaged("a record is longer than the " + std::to_string(max_record_bytes) +
                        " bytes the format allows");
            }
            if (length > stream_.size() - at - 4) {
                damaged("a record runs past the end of the workbook stream");
            }
            record(type, stream_.subspan(at + 4, length), at);
            at += 4 + length;
        }
        finish_shared_strings();
        for (std::size_t i = 0; i < sheets_.size(); ++i) {
            if (!sheets_[i].has_dimensions) {
                damaged("sheet " + std::to_string(i + 1) + " has no dimensions record");
            }
        }
        std::vector<std::vector<BiffCell>> cells;
        cells.reserve(sheets_.size());
        for (Sheet& sheet : sheets_) {
            std::sort(sheet.cells.begin(), sheet.cells.end(),
                      [](const BiffCell& a, const BiffCell& b) {
                          return a.row != b.row ? a.row < b.row : a.column < b.column;
                      });
            cells.push_back(std::move(sheet.cells));
        }
        return cells;
    }

private:
    [[noreturn]] static void damaged(const std::string& reason)
    {
        throw BiffProblem(reason, false);
    }

    void record(std::uint16_t type, std::span<const std::uint8_t> data, std::size_t offset)
    {
        if (type == record_continue) {
            if (previous_type_ == record_sst) {
                shared_string_record(data, false);
            }
            return;
        }
        previous_type_ = type;
        if (state_ != State::in_substream) {
            if (type != record_bof) {
                damaged("records follow the end of a sheet without a new sheet header");
            }
            if (state_ == State::before_globals) {
                const std::uint16_t version = data.size() >= 2 ? read_u16_le(data, 0) : 0;
                if (version != 0x0500 && version != 0x0600) {
                    damaged("the workbook header names an unsupported version");
                }
                biff8_ = version == 0x0600;
            } else {
                active_.reset();
                for (std::size_t i = 0; i < sheets_.size(); ++i) {
                    if (sheets_[i].offset == offset) {
                        active_ = i;
                        break;
                    }
                }
            }
            state_ = State::in_substream;
            return;
        }
        switch (type) {
        case record_eof:
            state_ = State::between_substreams;
            return;
        case record_sst:
            // FreeXL reads a second table as more of the first.
            shared_string_record(data, !sst_seen_);
            sst_seen_ = true;
            return;
        case record_boundsheet:
            if (data.size() < 8) {
                damaged("a sheet entry is truncated");
            }
            if (sheets_.size() == max_sheets) {
                damaged("it declares more than " + std::to_string(max_sheets) + " sheets");
            }
            sheets_.emplace_back().offset = read_u32_le(data, 0);
            return;
        case record_dimension:
            dimensions(data);
            return;
        case record_format:
            format(data);
            return;
        case record_xf:
            if (xf_formats_.size() == max_xf_records) {
                damaged("it declares more than " + std::to_string(max_xf_records) +
                        " cell formats");
            }
            xf_formats_.push_back(data.size() >= 4 ? read_u16_le(data, 2) : 0);
            return;
        case record_number:
        case record_rk:
        case record_mulrk:
        case record_boolerr:
        case record_label:
        case record_labelsst:
            cell_record(type, data);
            return;
        default:
            return;
        }
    }

    void dimensions(std::span<const std::uint8_t> data)
    {
        if (!active_) {
            return; // FreeXL ignores the dimensions of a part that is no sheet
        }
        Sheet& sheet = sheets_[*active_];
        const std::string name = "sheet " + std::to_string(*active_ + 1);
        if (sheet.has_dimensions) {
            damaged(name + " declares its dimensions twice");
        }
        if (data.size() < (biff8_ ? 12u : 8u)) {
            damaged("the dimensions record of " + name + " is truncated");
        }
        sheet.rows = biff8_ ? read_u32_le(data, 4) : read_u16_le(data, 2);
        sheet.columns = read_u16_le(data, biff8_ ? 10 : 6);
        sheet.has_dimensions = true;
        const std::uint64_t cells = std::uint64_t{sheet.rows} * sheet.columns;
        if (cells > max_cells_) {
            throw BiffProblem(name + " declares " + std::to_string(sheet.rows) + " rows by " +
                                  std::to_string(sheet.columns) + " columns, more than the " +
                                  std::to_string(max_cells_) + " cells a list may have",
                              true);
        }
        declared_cells_ += cells;
        if (declared_cells_ > max_cells_) {
            throw BiffProblem("its sheets declare " + std::to_string(declared_cells_) +
                                  " cells together, more than the " + std::to_string(max_cells_) +
                                  " cells a list may have",
                              true);
        }
        sheet.filled.assign(static_cast<std::size_t>(cells), false);
    }

    // A string's header at `at`, checked to lie inside `data`.
    static std::optional<StringHeader> string_header(std::span<const std::uint8_t> data,
                                                     std::size_t at,
                                                     bool has_count_prefix)
    {
        StringHeader h;
        std::size_t p = at;
        if (has_count_prefix) {
            if (p + 2 > data.size()) {
                return std::nullopt;
            }
            h.characters = read_u16_le(data, p);
            p += 2;
        }
        if (p + 1 > data.size()) {
            return std::nullopt;
        }
        const std::uint8_t flags = data[p++];
        h.width = (flags & 0x01) != 0 ? 2 : 1;
        if ((flags & 0x08) != 0) {
            if (p + 2 > data.size()) {
                return std::nullopt;
            }
            h.trailing += std::uint64_t{read_u16_le(data, p)} * 4;
            p += 2;
        }
        if ((flags & 0x04) != 0) {
            if (p + 4 > data.size()) {
                return std::nullopt;
            }
            h.trailing += read_u32_le(data, p);
            p += 4;
        }
        h.header_bytes = p - at;
        return h;
    }

    void format(std::span<const std::uint8_t> data)
    {
        std::vector<char32_t> text;
        std::uint16_t id = 0;
        if (biff8_) {
            if (data.size() < 4) {
                damaged("a number format is truncated");
            }
            id = read_u16_le(data, 0);
            const std::size_t characters = read_u16_le(data, 2);
            const auto h = string_header(data, 4, false);
            if (!h || characters == 0 ||
                4 + h->header_bytes + characters * h->width > data.size()) {
                damaged("a number format's text does not fit its record");
            }
            for (std::size_t i = 0; i < characters; ++i) {
                const std::size_t p = 4 + h->header_bytes + i * h->width;
                text.push_back(h->width == 2 ? read_u16_le(data, p) : data[p]);
            }
        } else {
            // FreeXL reads a BIFF5 format's length from its first character (one byte further
            // than the length field) and the text from there; both stay inside its buffer.
            if (data.size() < 4) {
                damaged("a number format is truncated");
            }
            id = read_u16_le(data, 0);
            const std::size_t length = data[3];
            for (std::size_t i = 0; i < length && 3 + i < data.size(); ++i) {
                text.push_back(data[3 + i]);
            }
        }
        const DateKind kind = classify_format(text);
        if (kind != DateKind::none && date_formats_.size() < max_date_formats) {
            date_formats_.push_back({id, kind});
        }
    }

    DateKind xf_kind(std::uint16_t xf) const
    {
        if (xf >= xf_formats_.size()) {
            return DateKind::none;
        }
        const std::uint16_t id = xf_formats_[xf];
        if ((id >= 14 && id <= 17) || id == 22) {
            return DateKind::date;
        }
        if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) {
            return DateKind::time;
        }
        for (const auto& [format_id, kind] : date_formats_) {
            if (format_id == id) {
                return kind;
            }
        }
        return DateKind::none;
    }

    // "cell at sheet 1 row 2 column 3", for messages only: built when a check fails, never per
    // cell.
    std::string cell_name(std::uint32_t row, std::uint32_t column) const
    {
        return "cell at sheet " + std::to_string(*active_ + 1) + " row " + std::to_string(row + 1) +
               " column " + std::to_string(column + 1);
    }

    void place(std::uint32_t row, std::uint32_t column)
    {
        Sheet& sheet = sheets_[*active_];
        if (row >= sheet.rows || column >= sheet.columns) {
            damaged("the " + cell_name(row, column) + " lies outside the sheet's dimensions");
        }
        const std::size_t index = std::size_t{row} * sheet.columns + column;
        if (sheet.filled[index]) {
            damaged("the " + cell_name(row, column) + " is given two values");
        }
        sheet.filled[index] = true;
        sheet.cells.push_back({row, column});
    }

    // FreeXL's day count for a date cell holding `value`.
    void date_value(double value)
    {
        if (!(value > 1.0 && value < 2147483648.0)) {
            return; // FreeXL counts nothing for these
        }
        const auto serial = static_cast<long long>(std::floor(value));
        counted_days_ += serial;
        if (counted_days_ > max_counted_days) {
            damaged("its date cells would take minutes to read");
        }
        if (serial > far_date_serial) {
            far_days_ += serial - far_date_serial;
            if (far_days_ > max_far_days) {
                damaged("its date cells hold serial numbers far past the year 2200");
            }
        }
    }

    static double rk_value(std::uint32_t rk)
    {
        double value = 0;
        if ((rk & 0x02) != 0) {
            value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
        } else {
            const std::uint64_t bits = std::uint64_t{rk & 0xFFFFFFFCu} << 32;
            std::memcpy(&value, &bits, sizeof value);
        }
        return (rk & 0x01) != 0 ? value / 100.0 : value;
    }

    void cell_record(std::uint16_t type, std::span<const std::uint8_t> data)
    {
        if (!active_) {
            damaged("a cell lies outside every sheet");
        }
        if (!sheets_[*active_].has_dimensions) {
            return; // FreeXL skips cells read before the sheet's dimensions
        }
        if (data.size() < 6) {
            damaged("a cell record is truncated");
        }
        const std::uint32_t row = read_u16_le(data, 0);
        const std::uint32_t column = read_u16_le(data, 2);
        const std::uint16_t xf = read_u16_le(data, 4);
        switch (type) {
        case record_number:
            if (data.size() < 14) {
                damaged("a cell record is truncated");
            }
            place(row, column);
            if (xf_kind(xf) == DateKind::date) {
                double value = 0;
                std::memcpy(&value, data.data() + 6, sizeof value);
                date_value(value);
            }
            return;
        case record_rk:
            if (data.size() < 10) {
                damaged("a cell record is truncated");
            }
            place(row, column);
            if (xf_kind(xf) == DateKind::date) {
                date_value(rk_value(read_u32_le(data, 6)));
            }
            return;
        case record_mulrk: {
            // FreeXL reads 6-byte entries while more than six bytes remain, the column running
            // on from the first (a 16-bit count, as in FreeXL).
            std::uint16_t at_column = static_cast<std::uint16_t>(column);
            for (std::size_t off = 4; off + 6 < data.size(); off += 6) {
                place(row, at_column);
                if (xf_kind(read_u16_le(data, off)) == DateKind::date) {
                    date_value(rk_value(read_u32_le(data, off + 2)));
                }
                ++at_column;
            }
            return;
        }
        case record_label: {
            if (data.size() < 8) {
                damaged("a text cell is truncated");
            }
            const std::size_t characters = read_u16_le(data, 6);
            std::size_t bytes = characters;
            if (biff8_) {
                const auto h = string_header(data, 8, false);
                if (!h) {
                    damaged("a text cell is truncated");
                }
                bytes = h->header_bytes + characters * h->width;
            }
            // FreeXL refuses an empty BIFF8 text, after reading its header.
            if ((biff8_ && characters == 0) || 8 + bytes > data.size()) {
                damaged("the text of the " + cell_name(row, column) + " does not fit its record");
            }
            place(row, column);
            return;
        }
        default: // BOOLERR, LABELSST
            place(row, column);
            return;
        }
    }

    // FreeXL's walk of the shared strings, record by record: it finishes a split string from
    // the next record alone and skips the bytes after a string by moving its pointer.
    void shared_string_record(std::span<const std::uint8_t> data, bool first)
    {
        std::size_t p = 0;
        if (first) {
            if (data.size() < 8) {
                damaged("the shared-string table is truncated");
            }
            unique_ = read_u32_le(data, 4);
            if (unique_ > max_shared_strings) {
                throw BiffProblem("its shared-string table declares " + std::to_string(unique_) +
                                      " strings, more than the " +
                                      std::to_string(max_shared_strings) + " it may have",
                                  true);
            }
            p = 8;
        } else if (pending_) {
            if (data.empty()) {
                truncated_string();
            }
            const std::size_t width = (data[0] & 0x01) != 0 ? 2 : 1;
            p = 1 + (pending_->characters - pending_->done) * width;
            if (p > data.size()) {
                truncated_string();
            }
            p += pending_->trailing;
            skip_ = 0;
            pending_.reset();
            ++index_;
            if (p > data.size()) {
                // FreeXL drops what runs past this record and reads on from the next
                // record's start as a new string: only a damaged file puts it there.
                damaged("shared string " + std::to_string(index_ - 1) +
                        " runs on past the record that finishes it");
            }
        }
        while (index_ < unique_) {
            if (p >= data.size()) {
                return;
            }
            p += skip_;
            skip_ = 0;
            const auto h = string_header(data, p, true);
            if (!h) {
                damaged("shared string " + std::to_string(index_) +
                        " begins too near the end of its record");
            }
            p += h->header_bytes;
            const std::size_t available = data.size() - p;
            const std::size_t needed = h->characters * h->width;
            if (needed > available) {
                pending_ = Pending{h->characters, available / h->width, h->trailing};
                return;
            }
            if (h->characters == 0) {
                damaged("shared string " + std::to_string(index_) + " is empty");
            }
            p += needed;
            const std::uint64_t end = p + h->trailing;
            if (end > data.size()) {
                // Carried into the next record, which must hold all of it.
                skip_ = static_cast<std::size_t>(std::min<std::uint64_t>(
                    end - data.size(), std::numeric_limits<std::size_t>::max()));
                p = data.size();
            } else {
                p = static_cast<std::size_t>(end);
            }
            ++index_;
        }
    }

    void finish_shared_strings() const
    {
        if (pending_) {
            truncated_string();
        }
    }

    [[noreturn]] void truncated_string() const
    {
        damaged("shared string " + std::to_string(index_) + " claims " +
                std::to_string(pending_ ? pending_->characters : 0) +
                " characters but its record holds fewer");
    }

    enum class State
    {
        before_globals,
        in_substream,
        between_substreams,
    };
    struct Pending
    {
        std::size_t characters;
        std::size_t done;
        std::uint64_t trailing;
    };

    std::span<const std::uint8_t> stream_;
    std::uint64_t max_cells_;
    State state_ = State::before_globals;
    bool biff8_ = true;
    std::uint16_t previous_type_ = 0;
    std::vector<Sheet> sheets_;
    std::optional<std::size_t> active_;
    std::uint64_t declared_cells_ = 0;
    std::vector<std::uint16_t> xf_formats_;
    std::vector<std::pair<std::uint16_t, DateKind>> date_formats_;
    long long far_days_ = 0;
    long long counted_days_ = 0;
    bool sst_seen_ = false;
    std::uint32_t unique_ = 0;
    std::uint32_t index_ = 0;
    std::size_t skip_ = 0;
    std::optional<Pending> pending_;
};

} // namespace

std::vector<std::vector<BiffCell>> check_biff_stream(std::span<const std::uint8_t> stream,
                                                     std::uint64_t max_cells)
{
    return BiffWalk(stream, max_cells).run();
}

} // namespace platewise::workbook
