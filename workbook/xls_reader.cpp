// Legacy Excel workbooks (.xls: BIFF8, Excel 97 and later), read from the "Workbook" stream of
// an OLE2 compound file. The stream is a run of records, each a uint16 type, a uint16 length
// (at most 8224) and that many bytes. The globals come first, then one part per sheet:
//
//   0x0809 BOF        uint16 version (0x0600 = BIFF8; 0x0500 = Excel 5/95, refused), uint16 kind
//   0x0022 DATEMODE   uint16: 1 for the 1904 date system
//   0x041E FORMAT     uint16 format id, string (the format code, "dd/mm/yyyy")
//   0x00E0 XF         uint16 font, uint16 format id, ...; cells name an XF by its index
//   0x0085 BOUNDSHEET uint32 stream offset of the sheet's BOF, uint8 hidden, uint8 kind,
//                     uint8 characters, uint8 flags, name ("Pulls")
//   0x00FC SST        uint32 total, uint32 unique, then the shared strings, continued in
//                     CONTINUE (0x003C) records; a string broken there restates its flags byte
//   0x000A EOF        ends the globals, or a sheet
//
// A sheet's cells all begin uint16 row, uint16 column, uint16 XF index (rows and columns from 0):
//
//   0x0203 NUMBER     float64                         0x027E RK       uint32 RK number
//   0x00BD MULRK      (uint16 XF, uint32 RK) per column from the first, uint16 last column
//   0x00FD LABELSST   uint32 shared-string index      0x0204 LABEL    string
//   0x0205 BOOLERR    uint8 value, uint8 1 for an error code (0x2A = #N/A)
//   0x0006 FORMULA    8-byte cached result: a float64, or bytes 6-7 0xFFFF and byte 0 saying
//                     0 text (in the STRING record, 0x0207, that follows), 1 boolean,
//                     2 error, 3 empty text; then the formula itself, which is not read
//   0x0201 BLANK, 0x00BE MULBLANK: formatted empty cells, read as missing
//
// A string is uint16 characters (uint8 in BOUNDSHEET), uint8 flags (bit 0: two bytes per
// character, else one, the low byte of UTF-16; bit 3: a uint16 count of 4-byte rich-text runs
// follows; bit 2: a uint32 size of extended data follows), the characters, the runs, the data.
//
// Only the globals are decoded when the file is opened; each read decodes one sheet's records,
// so a read costs what the sheet holds. Every length, count and index is checked against the
// bytes there are before it is used.
#include "core/compound_file.h"
#include "core/little_endian.h"
#include "workbook/number_format.h"
#include "workbook/workbook_format.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

namespace platewise::workbook {

namespace {

constexpr std::uint16_t record_formula = 0x0006;
constexpr std::uint16_t record_eof = 0x000A;
constexpr std::uint16_t record_datemode = 0x0022;
constexpr std::uint16_t record_continue = 0x003C;
constexpr std::uint16_t record_boundsheet = 0x0085;
constexpr std::uint16_t record_mulrk = 0x00BD;
constexpr std::uint16_t record_xf = 0x00E0;
constexpr std::uint16_t record_sst = 0x00FC;
constexpr std::uint16_t record_labelsst = 0x00FD;
constexpr std::uint16_t record_number = 0x0203;
constexpr std::uint16_t record_label = 0x0204;
constexpr std::uint16_t record_boolerr = 0x0205;
constexpr std::uint16_t record_string = 0x0207;
constexpr std::uint16_t record_rk = 0x027E;
constexpr std::uint16_t record_bof = 0x0809;
constexpr std::uint16_t record_format = 0x041E;

constexpr std::uint16_t biff8_version = 0x0600;
constexpr std::size_t max_record_bytes = 8224; // the format's own maximum

using Bytes = std::span<const std::uint8_t>;

// Thrown inside this file; becomes "the .xls file is damaged ({reason})", or, for a file that
// is well formed but asks for more than a list may have (`limit`), the reason on its own.
struct Damage
{
    std::string reason;
    bool limit = false;
};

[[noreturn]] void damaged(std::string reason)
{
    throw Damage{std::move(reason)};
}

struct Record
{
    std::uint16_t type = 0;
    Bytes data;
    std::size_t offset = 0; // of the record header in the stream
};

// The records of the stream, one after another. Every record is checked to fit the stream.
class RecordWalk
{
public:
    RecordWalk(Bytes stream, std::size_t from)
        : stream_(stream)
        , at_(from)
    {}

    std::optional<Record> next()
    {
        if (at_ + 4 > stream_.size()) {
            return std::nullopt;
        }
        const std::uint16_t type = read_u16_le(stream_, at_);
        const std::size_t length = read_u16_le(stream_, at_ + 2);
        if (type == 0 && length == 0) {
            return std::nullopt; // the zeros a writer pads the stream's last sector with
        }
        if (length > max_record_bytes) {
            damaged("a record is longer than the " + std::to_string(max_record_bytes) +
                    " bytes the format allows");
        }
        if (length > stream_.size() - at_ - 4) {
            damaged("a record runs past the end of the workbook stream");
        }
        Record r{type, stream_.subspan(at_ + 4, length), at_};
        at_ += 4 + length;
        return r;
    }

private:
    Bytes stream_;
    std::size_t at_;
};

// Characters of one string, gathered as UTF-16 code units and converted once.
void append_characters(std::u16string& out, Bytes data, std::size_t count, bool wide)
{
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(wide ? static_cast<char16_t>(read_u16_le(data, 2 * i))
                           : static_cast<char16_t>(data[i]));
    }
}

std::string to_utf8(const std::u16string& text)
{
    bool ascii = true;
    for (const char16_t c : text) {
        ascii = ascii && c < 0x80;
    }
    if (ascii) {
        return std::string(text.begin(), text.end()); // the common case, without conversion
    }
    return utf16_to_utf8(text);
}

// A string inside one record at `at`: `count_bytes` (1 or 2) bytes of character count, the
// flags, the characters. Returns the text and moves `at` past the runs and extended data.
// None when it does not fit.
std::optional<std::string> string_in_record(Bytes data, std::size_t& at, std::size_t count_bytes)
{
    if (at + count_bytes + 1 > data.size()) {
        return std::nullopt;
    }
    const std::size_t characters = count_bytes == 2 ? read_u16_le(data, at) : data[at];
    std::size_t p = at + count_bytes;
    const std::uint8_t flags = data[p++];
    std::uint64_t trailing = 0;
    if ((flags & 0x08) != 0) {
        if (p + 2 > data.size()) {
            return std::nullopt;
        }
        trailing += std::uint64_t{read_u16_le(data, p)} * 4;
        p += 2;
    }
    if ((flags & 0x04) != 0) {
        if (p + 4 > data.size()) {
            return std::nullopt;
        }
        trailing += read_u32_le(data, p);
        p += 4;
    }
    const bool wide = (flags & 0x01) != 0;
    const std::size_t bytes = characters * (wide ? 2 : 1);
    if (bytes > data.size() - p) {
        return std::nullopt;
    }
    std::u16string text;
    text.reserve(characters);
    append_characters(text, data.subspan(p, bytes), characters, wide);
    p += bytes;
    at = static_cast<std::size_t>(std::min<std::uint64_t>(p + trailing, data.size()));
    return to_utf8(text);
}

// The shared-string table: the SST record and its CONTINUE records read as one run of bytes,
// except that a string's characters broken at a record's end go on after a new flags byte.
class SharedStringReader
{
public:
    SharedStringReader(std::vector<Bytes> pieces, std::uint64_t max_text_bytes)
        : pieces_(std::move(pieces))
        , max_text_bytes_(max_text_bytes)
    {}

    std::vector<std::string> run()
    {
        if (pieces_.empty() || pieces_[0].size() < 8) {
            damaged("the shared-string table is truncated");
        }
        const std::uint32_t unique = read_u32_le(pieces_[0], 4);
        at_ = 8;
        std::vector<std::string> strings;
        std::uint64_t text_bytes = 0;
        // Each string takes at least three bytes: a count no stream could hold reserves nothing.
        strings.reserve(std::min<std::size_t>(unique, total_bytes() / 3));
        for (std::uint32_t index = 0; index < unique; ++index) {
            if (at_end()) {
                break; // writers round the count; the strings the cells use are all there
            }
            strings.push_back(read_one(index));
            text_bytes += strings.back().size();
            if (text_bytes > max_text_bytes_) {
                throw Damage{"its shared strings hold more than " +
                                 std::to_string(max_text_bytes_ >> 20) + " MiB of text",
                             true};
            }
        }
        return strings;
    }

private:
    std::size_t total_bytes() const
    {
        std::size_t n = 0;
        for (const Bytes piece : pieces_) {
            n += piece.size();
        }
        return n;
    }

    bool at_end()
    {
        while (piece_ < pieces_.size() && at_ >= pieces_[piece_].size()) {
            ++piece_;
            at_ = 0;
        }
        return piece_ >= pieces_.size();
    }

    // `count` bytes, read across record boundaries.
    std::uint64_t take(std::size_t count, std::uint32_t index)
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (at_end()) {
                damaged("shared string " + std::to_string(index) +
                        " runs past the end of the shared-string table");
            }
            value |= std::uint64_t{pieces_[piece_][at_++]} << (8 * i);
        }
        return value;
    }

    void skip(std::uint64_t count, std::uint32_t index)
    {
        while (count > 0) {
            if (at_end()) {
                damaged("shared string " + std::to_string(index) +
                        " runs past the end of the shared-string table");
            }
            const std::size_t step = static_cast<std::size_t>(
                std::min<std::uint64_t>(count, pieces_[piece_].size() - at_));
            at_ += step;
            count -= step;
        }
    }

    std::string read_one(std::uint32_t index)
    {
        const auto characters = static_cast<std::size_t>(take(2, index));
        const auto flags = static_cast<std::uint8_t>(take(1, index));
        std::uint64_t trailing = 0;
        if ((flags & 0x08) != 0) {
            trailing += take(2, index) * 4;
        }
        if ((flags & 0x04) != 0) {
            trailing += take(4, index);
        }
        bool wide = (flags & 0x01) != 0;
        std::u16string text;
        text.reserve(characters);
        std::size_t done = 0;
        while (done < characters) {
            if (piece_ < pieces_.size() && at_ >= pieces_[piece_].size()) {
                // The characters go on in the next record, after a flags byte of their own.
                ++piece_;
                at_ = 0;
                if (piece_ < pieces_.size() && !pieces_[piece_].empty()) {
                    wide = (pieces_[piece_][0] & 0x01) != 0;
                    at_ = 1;
                }
            }
            if (piece_ >= pieces_.size() || at_ >= pieces_[piece_].size()) {
                damaged("shared string " + std::to_string(index) + " claims " +
                        std::to_string(characters) + " characters but its record holds fewer");
            }
            const Bytes piece = pieces_[piece_];
            const std::size_t width = wide ? 2 : 1;
            const std::size_t fit = std::min(characters - done, (piece.size() - at_) / width);
            if (fit == 0) {
                damaged("shared string " + std::to_string(index) + " claims " +
                        std::to_string(characters) + " characters but its record holds fewer");
            }
            append_characters(text, piece.subspan(at_, fit * width), fit, wide);
            at_ += fit * width;
            done += fit;
        }
        skip(trailing, index);
        return to_utf8(text);
    }

    std::vector<Bytes> pieces_;
    std::uint64_t max_text_bytes_;
    std::size_t piece_ = 0;
    std::size_t at_ = 0;
};

// RK: a 30-bit number, bit 1 saying integer (else the high 30 bits of a float64), bit 0
// saying divided by 100.
double rk_value(std::uint32_t rk)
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

double float64_at(Bytes data, std::size_t at)
{
    const std::uint64_t bits =
        std::uint64_t{read_u32_le(data, at)} | (std::uint64_t{read_u32_le(data, at + 4)} << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The texts the error codes of BOOLERR and FORMULA stand for, as spreadsheets show them.
std::optional<std::string_view> error_text(std::uint8_t code)
{
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    case 0x2B:
        return "#GETTING_DATA";
    default:
        return std::nullopt;
    }
}

// The size of the formula token at the start of `tokens`, or none for a token this reader does
// not know (then nothing is concluded from the formula).
std::optional<std::size_t> token_size(Bytes tokens)
{
    const std::uint8_t token = tokens[0];
    if (token >= 0x03 && token <= 0x16) {
        return 1; // operators and parentheses
    }
    switch (token) {
    case 0x01: // shared or array formula reference
    case 0x02:
        return 5;
    case 0x17: { // string constant: uint8 characters, uint8 flags, characters
        if (tokens.size() < 3) {
            return std::nullopt;
        }
        return 3 + std::size_t{tokens[1]} * ((tokens[2] & 0x01) != 0 ? 2 : 1);
    }
    case 0x19: { // control token; "choose" carries a jump table
        if (tokens.size() < 4) {
            return std::nullopt;
        }
        if ((tokens[1] & 0x04) != 0) {
            return 4 + 2 * (std::size_t{read_u16_le(tokens, 2)} + 1);
        }
        return 4;
    }
    case 0x1C: // error, boolean
    case 0x1D:
        return 2;
    case 0x1E: // integer
        return 3;
    case 0x1F: // number
        return 9;
    default:
        break;
    }
    switch ((token & 0x1F) | 0x20) { // operand tokens in their reference, value or array class
    case 0x20:
        return 8;
    case 0x21:
    case 0x29:
        return 3;
    case 0x22:
        return 4;
    case 0x23:
    case 0x24:
    case 0x2A:
    case 0x2C:
        return 5;
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x39:
    case 0x3A:
    case 0x3C:
        return 7;
    case 0x25:
    case 0x2B:
    case 0x2D:
        return 9;
    case 0x3B:
    case 0x3D:
        return 11;
    default:
        return std::nullopt;
    }
}

// True when the formula's last operation is a text concatenation or a text constant, so that
// its result can only be text.
bool formula_gives_text(Bytes tokens)
{
    std::optional<std::uint8_t> last;
    std::size_t at = 0;
    while (at < tokens.size()) {
        const auto size = token_size(tokens.subspan(at));
        if (!size || *size > tokens.size() - at) {
            return false;
        }
        const std::uint8_t token = tokens[at];
        if (token != 0x19 || (tokens[at + 1] & 0x10) != 0) { // control tokens but SUM
            last = token;
        }
        at += *size;
    }
    return last == 0x08 || last == 0x17;
}

struct SheetEntry
{
    std::string name;
    std::uint32_t offset = 0; // of its BOF record in the stream
};

// What the globals say: enough to decode any sheet's cells.
struct XlsBook
{
    std::string name; // the file name messages give
    ReadLimits limits;
    std::vector<std::uint8_t> stream;
    std::vector<SheetEntry> sheets;
    std::vector<std::string> shared_strings;
    std::vector<bool> date_styles; // per XF index: whether its number format shows a date
    bool date_1904 = false;
};

void read_globals(XlsBook& book)
{
    const Bytes stream = book.stream;
    RecordWalk walk(stream, 0);
    const std::optional<Record> bof = walk.next();
    if (!bof || bof->type != record_bof || bof->data.size() < 4) {
        damaged("the workbook stream does not begin with a workbook header");
    }
    if (read_u16_le(bof->data, 0) != biff8_version) {
        throw Damage{std::string(old_excel_reason), true};
    }
    std::unordered_map<std::uint16_t, std::string> format_codes;
    std::vector<std::uint16_t> xf_formats;
    std::vector<Bytes> sst;
    bool in_sst = false; // the record before was the table or one of its continuations
    while (const std::optional<Record> r = walk.next()) {
        if (r->type == record_eof) {
            break;
        }
        const Bytes data = r->data;
        switch (r->type) {
        case record_datemode:
            book.date_1904 = data.size() >= 2 && read_u16_le(data, 0) == 1;
            break;
        case record_format: {
            std::size_t at = 2;
            const auto code = data.size() >= 2 ? string_in_record(data, at, 2) : std::nullopt;
            if (!code) {
                damaged("a number format's text does not fit its record");
            }
            format_codes[read_u16_le(data, 0)] = *code;
            break;
        }
        case record_xf:
            if (data.size() < 4) {
                damaged("a cell format is truncated");
            }
            xf_formats.push_back(read_u16_le(data, 2));
            break;
        case record_boundsheet: {
            std::size_t at = 6;
            const auto name = data.size() >= 6 ? string_in_record(data, at, 1) : std::nullopt;
            if (!name) {
                damaged("a sheet entry is truncated");
            }
            book.sheets.push_back({*name, read_u32_le(data, 0)});
            break;
        }
        case record_sst:
            // Only the first table counts; a second (damage) is never referred to.
            if (sst.empty()) {
                sst.push_back(data);
                in_sst = true;
                continue;
            }
            break;
        case record_continue:
            if (in_sst) {
                sst.push_back(data);
                continue; // the table goes on while CONTINUE records follow it
            }
            break;
        default:
            break;
        }
        in_sst = false;
    }
    // Every record of the stream is checked to fit before any sheet is read, so a damaged
    // stream fails on opening, not halfway through a read.
    while (walk.next()) {
    }
    if (!sst.empty()) {
        book.shared_strings = SharedStringReader(std::move(sst), book.limits.max_text_bytes).run();
    }
    book.date_styles.reserve(xf_formats.size());
    for (const std::uint16_t id : xf_formats) {
        const auto code = format_codes.find(id);
        const std::string_view text =
            code != format_codes.end() ? std::string_view(code->second) : std::string_view();
        book.date_styles.push_back(classify_number_format(id, text) == NumberFormatKind::date);
    }
}

// Decodes one sheet's records into rows.
class SheetDecoder
{
public:
    SheetDecoder(const XlsBook& book, std::size_t sheet, std::size_t max_rows, RowCollector& out)
        : book_(book)
        , sheet_(sheet)
        , max_rows_(max_rows)
        , out_(out)
    {}

    void run()
    {
        const SheetEntry& entry = book_.sheets[sheet_];
        const Bytes stream = book_.stream;
        RecordWalk walk(stream, entry.offset);
        const std::optional<Record> bof = walk.next();
        if (!bof || bof->type != record_bof || bof->offset != entry.offset) {
            damaged("sheet \"" + entry.name + "\" does not begin where the workbook says");
        }
        int depth = 0; // embedded charts are parts of their own inside a sheet
        while (const std::optional<Record> r = walk.next()) {
            if (r->type == record_bof) {
                ++depth;
                continue;
            }
            if (r->type == record_eof) {
                if (depth == 0) {
                    break;
                }
                --depth;
                continue;
            }
            if (depth == 0) {
                record(*r);
            }
        }
    }

private:
    std::string cell_name(std::uint32_t row, std::uint32_t column) const
    {
        return "cell at sheet \"" + book_.sheets[sheet_].name + "\" row " +
               std::to_string(row + 1) + " column " + std::to_string(column + 1);
    }

    void put(std::uint32_t row, std::uint32_t column, CellValue value)
    {
        if (row >= max_rows_) {
            return;
        }
        if (column >= max_sheet_columns) {
            damaged("the " + cell_name(row, column) + " lies outside any sheet");
        }
        if (const auto* text = std::get_if<std::string>(&value)) {
            text_bytes_ += text->size();
            if (text_bytes_ > book_.limits.max_text_bytes) {
                throw Damage{"it decodes more than " +
                                 std::to_string(book_.limits.max_text_bytes >> 20) +
                                 " MiB of text in one read",
                             true};
            }
        }
        out_.put(row, column, std::move(value));
    }

    CellValue number(double value, std::uint16_t xf) const
    {
        if (!std::isfinite(value)) {
            return Missing{}; // no spreadsheet stores these; nothing a list could mean
        }
        if (xf < book_.date_styles.size() && book_.date_styles[xf]) {
            if (const auto date = serial_to_date_time(value, book_.date_1904)) {
                return *date;
            }
        }
        if (value == std::floor(value) && std::fabs(value) < 1e15) {
            return CellValue(static_cast<std::int64_t>(value));
        }
        return CellValue(value);
    }

    static CellValue text(std::string value)
    {
        if (value.empty()) {
            return Missing{}; // an empty text counts as an empty cell
        }
        return CellValue(std::move(value));
    }

    void record(const Record& r)
    {
        const Bytes data = r.data;
        if (r.type == record_string) {
            // The text result of the formula just before it.
            if (pending_text_) {
                std::size_t at = 0;
                const auto value = string_in_record(data, at, 2);
                if (!value) {
                    damaged("the text result of the " +
                            cell_name(pending_text_->first, pending_text_->second) +
                            " does not fit its record");
                }
                put(pending_text_->first, pending_text_->second, text(*value));
                pending_text_.reset();
            }
            return;
        }
        switch (r.type) {
        case record_number:
        case record_rk:
        case record_mulrk:
        case record_labelsst:
        case record_label:
        case record_boolerr:
        case record_formula:
            break;
        default:
            return; // BLANK, MULBLANK and everything that is not a cell
        }
        pending_text_.reset();
        if (data.size() < 6) {
            damaged("a cell record is truncated");
        }
        const std::uint32_t row = read_u16_le(data, 0);
        const std::uint32_t column = read_u16_le(data, 2);
        const std::uint16_t xf = read_u16_le(data, 4);
        const auto need = [&](std::size_t bytes) {
            if (data.size() < bytes) {
                damaged("the record of the " + cell_name(row, column) + " is truncated");
            }
        };
        switch (r.type) {
        case record_number:
            need(14);
            put(row, column, number(float64_at(data, 6), xf));
            return;
        case record_rk:
            need(10);
            put(row, column, number(rk_value(read_u32_le(data, 6)), xf));
            return;
        case record_mulrk: {
            // (XF, RK) pairs from the first column on, then the last column.
            need(12);
            const std::size_t pairs = (data.size() - 6) / 6;
            for (std::size_t i = 0; i < pairs; ++i) {
                const std::size_t at = 4 + 6 * i;
                put(row, column + static_cast<std::uint32_t>(i),
                    number(rk_value(read_u32_le(data, at + 2)), read_u16_le(data, at)));
            }
            return;
        }
        case record_labelsst: {
            need(10);
            const std::uint32_t index = read_u32_le(data, 6);
            if (index >= book_.shared_strings.size()) {
                damaged("the " + cell_name(row, column) + " refers to shared string " +
                        std::to_string(index) + ", but the table holds " +
                        std::to_string(book_.shared_strings.size()));
            }
            put(row, column, text(book_.shared_strings[index]));
            return;
        }
        case record_label: {
            std::size_t at = 6;
            const auto value = string_in_record(data, at, 2);
            if (!value) {
                damaged("the text of the " + cell_name(row, column) + " does not fit its record");
            }
            put(row, column, text(*value));
            return;
        }
        case record_boolerr:
            need(8);
            put(row, column,
                special(data[6], data[7] != 0 ? Special::error : Special::boolean, row, column));
            return;
        case record_formula: {
            need(22);
            if (read_u16_le(data, 12) != 0xFFFF) {
                // A formula that can only give text but stores a number stores no result (some
                // writers leave 0 there): like a formula without a stored result, it is empty.
                const std::size_t size = read_u16_le(data, 20);
                if (size <= data.size() - 22 && formula_gives_text(data.subspan(22, size))) {
                    return;
                }
                put(row, column, number(float64_at(data, 6), xf));
                return;
            }
            switch (data[6]) {
            case 0: // the text follows in a STRING record
                pending_text_.emplace(row, column);
                return;
            case 1:
            case 2:
                put(row, column,
                    special(data[8], data[6] == 1 ? Special::boolean : Special::error, row,
                            column));
                return;
            default: // 3: an empty text; anything else holds no value we know
                return;
            }
        }
        default:
            return;
        }
    }

    // What the byte of a BOOLERR record or of a FORMULA's cached result holds.
    enum class Special
    {
        boolean,
        error, // an error code (#N/A, ...)
    };

    CellValue special(std::uint8_t value,
                      Special kind,
                      std::uint32_t row,
                      std::uint32_t column) const
    {
        if (kind == Special::boolean) {
            return CellValue(value != 0);
        }
        const auto error = error_text(value);
        if (!error) {
            damaged("the " + cell_name(row, column) + " holds an unknown error code " +
                    std::to_string(value));
        }
        return CellValue(std::string(*error));
    }

    const XlsBook& book_;
    std::size_t sheet_;
    std::size_t max_rows_;
    RowCollector& out_;
    std::uint64_t text_bytes_ = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pending_text_;
};

class XlsFormat : public WorkbookFormat
{
public:
    explicit XlsFormat(XlsBook book)
        : book_(std::move(book))
    {
        names_.reserve(book_.sheets.size());
        for (const SheetEntry& sheet : book_.sheets) {
            names_.push_back(sheet.name);
        }
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    std::vector<CellRow> read_sheet(std::size_t sheet, std::size_t max_rows) const override
    {
        RowCollector rows(book_.name, book_.limits.max_cells);
        try {
            SheetDecoder(book_, sheet, max_rows, rows).run();
        } catch (const Damage& e) {
            throw as_error(book_.name, e);
        }
        return rows.take();
    }

    static Error as_error(const std::string& name, const Damage& e)
    {
        return e.limit ? workbook_error(name, e.reason)
                       : workbook_error(name, "the .xls file is damaged (" + e.reason + ")");
    }

private:
    XlsBook book_;
    std::vector<std::string> names_;
};

} // namespace

std::shared_ptr<const WorkbookFormat> open_xls_stream(const std::string& name,
                                                      std::vector<std::uint8_t> stream,
                                                      const ReadLimits& limits)
{
    XlsBook book;
    book.name = name;
    book.limits = limits;
    book.stream = std::move(stream);
    try {
        read_globals(book);
    } catch (const Damage& e) {
        throw XlsFormat::as_error(name, e);
    }
    if (book.sheets.empty()) {
        throw workbook_error(name, "the workbook has no sheets");
    }
    return std::make_shared<XlsFormat>(std::move(book));
}

std::shared_ptr<const WorkbookFormat> open_xls(const std::string& name,
                                               std::string bytes,
                                               const ReadLimits& limits)
{
    const auto damaged_container = [&](const std::string& reason) {
        return workbook_error(name, "the .xls file is damaged (" + reason + ")");
    };
    std::vector<std::uint8_t> stream;
    try {
        const CompoundFile container(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name);
        bytes = std::string();
        container.check_directory_names();
        if (const auto book = container.child(CompoundFile::root_entry, u"Workbook");
            book && container.is_stream(*book)) {
            stream = container.read_stream(*book);
        } else if (const auto old = container.child(CompoundFile::root_entry, u"Book")) {
            // Excel 5.0 and 95 named their stream so.
            throw workbook_error(name, old_excel_reason);
        } else {
            throw workbook_error(name, "the file holds no .xls workbook");
        }
    } catch (const CompoundFileError& e) {
        throw damaged_container(e.what());
    }
    return open_xls_stream(name, std::move(stream), limits);
}

} // namespace platewise::workbook
