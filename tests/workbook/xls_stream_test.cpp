// The .xls reader past the container: Workbook streams built record by record, each showing
// one record kind, one date rule or one kind of damage.
#include "workbook/workbook_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platewise::workbook {
namespace {

// Writes the low 16 bits of v little-endian; any higher bits are dropped.
void put16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Writes 32 bits little-endian, low half first.
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BIFF record: its type and its body length as two 16-bit fields, followed by the body.
std::string record(std::uint16_t type, const std::string& body)
{
    std::string out;
    put16(out, type);
    put16(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// Unlike the fixture's BOF, every field after the kind is zero. Stream::build overwrites the
// version bytes afterward.
std::string bof(std::uint16_t kind)
{
    std::string body;
    put16(body, 0x0600);
    put16(body, kind);
    body.append(12, '\0');
    return record(0x0809, body);
}

std::string eof()
{
    return record(0x000A, "");
}

// A 20-byte XF body with font 0 and the given number format; every other field is zero.
std::string xf(std::uint16_t format)
{
    std::string body;
    put16(body, 0);
    put16(body, format);
    body.append(16, '\0');
    return record(0x00E0, body);
}

// The format id, the character count and a 0 flag byte for one-byte characters, followed by the
// text.
std::string format(std::uint16_t id, const std::string& text)
{
    std::string body;
    put16(body, id);
    put16(body, static_cast<std::uint32_t>(text.size()));
    body.push_back('\0');
    return record(0x041E, body + text);
}

// The six-byte head shared by cell records: row, column and XF index, 16 bits each.
std::string cell_head(std::uint16_t row, std::uint16_t column, std::uint16_t xf_index)
{
    std::string body;
    put16(body, row);
    put16(body, column);
    put16(body, xf_index);
    return body;
}

std::string label_sst(std::uint16_t row, std::uint16_t column, std::uint32_t index)
{
    // Uses XF 16, the general format, so the cell is read as plain text.
    std::string body = cell_head(row, column, 16);
    put32(body, index);
    return record(0x00FD, body);
}

// The eight bytes of a double as NUMBER and FORMULA records hold them, with the low 32 bits first.
std::string float_bits(double value)
{
    std::string out;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, static_cast<std::uint32_t>(bits));
    put32(out, static_cast<std::uint32_t>(bits >> 32));
    return out;
}

std::string number(std::uint16_t row, std::uint16_t column, std::uint16_t xf_index, double value)
{
    return record(0x0203, cell_head(row, column, xf_index) + float_bits(value));
}

std::string rk(std::uint16_t row, std::uint16_t column, std::uint16_t xf_index, std::uint32_t bits)
{
    std::string body = cell_head(row, column, xf_index);
    put32(body, bits);
    return record(0x027E, body);
}

// RK bits of a whole number.
std::uint32_t rk_int(std::int32_t value)
{
    // Moves the value to bit 2 and up and sets bit 1, marking a whole number: rk_int(7) is 0x1E.
    // Also setting bit 0 divides by 100, as the hundredths case shows with 1234 read as 12.34.
    return static_cast<std::uint32_t>(value) << 2 | 0x02;
}

// Writes the row, the first column, then an XF index (always 16) and an RK value per cell, then
// the last column. mulrk(5, 1, {a, b}) covers columns 1 and 2.
std::string mulrk(std::uint16_t row, std::uint16_t first, const std::vector<std::uint32_t>& values)
{
    std::string body;
    put16(body, row);
    put16(body, first);
    for (const std::uint32_t v : values) {
        put16(body, 16);
        put32(body, v);
    }
    put16(body, static_cast<std::uint32_t>(first + values.size() - 1));
    return record(0x00BD, body);
}

std::string label(std::uint16_t row, std::uint16_t column, const std::string& text)
{
    // Inline text: the character count and a 0 flag byte for one-byte characters.
    std::string body = cell_head(row, column, 16);
    put16(body, static_cast<std::uint32_t>(text.size()));
    body.push_back('\0');
    return record(0x0204, body + text);
}

std::string boolerr(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool error)
{
    std::string body = cell_head(row, column, 16);
    // The value byte comes first, then the flag byte. When the flag is set, the value is an error
    // code; otherwise it is a boolean.
    body.push_back(static_cast<char>(value));
    body.push_back(error ? '\1' : '\0');
    return record(0x0205, body);
}

// A FORMULA record: the 8 result bytes, then flags, the reserved field and the tokens.
std::string formula(std::uint16_t row,
                    std::uint16_t column,
                    std::uint16_t xf_index,
                    const std::string& result,
                    const std::string& tokens = std::string("\x1E\x01\x00", 3))
{
    // The result bytes go straight after the cell head; nothing here checks that there are exactly
    // 8.
    std::string body = cell_head(row, column, xf_index) + result;
    // Writes the flags (0), the 4 reserved bytes (0), then the token length.
    put16(body, 0);
    put32(body, 0);
    put16(body, static_cast<std::uint32_t>(tokens.size()));
    return record(0x0006, body + tokens);
}

// A FORMULA result that is no number: kind 0 text (a STRING record follows), 1 boolean,
// 2 error, 3 empty text.
std::string special_result(std::uint8_t kind, std::uint8_t value)
{
    // Byte 0 is the kind and byte 2 the value; the last two bytes are 0xFF.
    return std::string{
        static_cast<char>(kind), '\0', static_cast<char>(value), '\0', '\0', '\0', '\xFF', '\xFF'};
}

std::string string_record(const std::string& text)
{
    std::string body;
    put16(body, static_cast<std::uint32_t>(text.size()));
    body.push_back('\0');
    return record(0x0207, body + text);
}

std::string blank(std::uint16_t row, std::uint16_t column)
{
    return record(0x0201, cell_head(row, column, 16));
}

// One shared string, compressed characters; `claimed` may exceed the text.
std::string sst_string(const std::string& text, std::uint16_t claimed)
{
    std::string out;
    // The written count may exceed text.size(); the damage tests use this to claim characters that
    // are not there.
    put16(out, claimed);
    out.push_back('\0');
    return out + text;
}

std::string sst(std::uint32_t unique, const std::string& strings)
{
    std::string body;
    // The total and unique counts both take `unique`, so one argument sets how many strings the
    // table claims.
    put32(body, unique);
    put32(body, unique);
    return record(0x00FC, body + strings);
}

// A BIFF8 workbook stream: globals (BOF, 16 style XFs, XF 16 general, XF 17 built-in date, XF 18
// number format 164, extra records, one BOUNDSHEET per sheet, the shared strings, EOF), then
// each sheet (BOF, its records, EOF).
struct Stream
{
    // Tests lower this to check that an older BIFF version is refused.
    std::uint16_t version = 0x0600;
    std::vector<std::string> globals;
    // By default the stream holds one shared string "abc" and one sheet whose A1 cell points at
    // it. Each test replaces only the part it varies.
    std::string shared = sst(1, sst_string("abc", 3));
    std::vector<std::vector<std::string>> sheets = {{label_sst(0, 0, 0)}};

    std::vector<std::uint8_t> build() const
    {
        std::string head = bof(0x0005);
        // Bytes 4 and 5 are the version field of the BOF body, right after the 4-byte record
        // header.
        head[4] = static_cast<char>(version & 0xFF);
        head[5] = static_cast<char>(version >> 8);
        for (int i = 0; i < 16; ++i) {
            head += xf(0);
        }
        // These become XFs 16, 17 and 18, with formats general, 14 and 164. A FORMAT record for
        // 164 can come in through globals.
        head += xf(0) + xf(14) + xf(164);
        for (const std::string& r : globals) {
            head += r;
        }
        std::string tail = shared + eof();
        // Each BOUNDSHEET body is 14 bytes: offset 4, flags 2, name length 1, character flag 1 and
        // a six-character name.
        const std::size_t entry_bytes = 4 + 14; // record header, offset, flags, name
        // The first sheet's BOF lies past the head, every BOUNDSHEET and the shared strings with
        // EOF. That is why the size of the entries is counted before they are built.
        std::size_t offset = head.size() + entry_bytes * sheets.size() + tail.size();
        std::string entries;
        std::string body_of_sheets;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            std::string entry;
            put32(entry, static_cast<std::uint32_t>(offset));
            // Writes flags 0, name length 6 and one-byte characters, then "Sheet"; the digit is
            // appended next.
            entry += std::string("\0\0\x06\0Sheet", 9);
            entry.push_back(static_cast<char>('1' + i));
            entries += record(0x0085, entry);
            std::string part = bof(0x0010);
            for (const std::string& r : sheets[i]) {
                part += r;
            }
            part += eof();
            // Each later sheet starts where the previous one ends.
            offset += part.size();
            body_of_sheets += part;
        }
        // Joined in the same order the offsets were computed in: head, entries, tail, sheets.
        const std::string all = head + entries + tail + body_of_sheets;
        return {all.begin(), all.end()};
    }
};

std::vector<CellRow> first_sheet(const Stream& stream)
{
    // Reads up to 1000 rows of the first sheet with default limits.
    return open_xls_stream("t.xls", stream.build(), ReadLimits{})->read_sheet(0, 1000);
}

std::string error_text(const Stream& stream)
{
    // Returns the Error's text, or "(no error)" so that the caller's message checks fail and print
    // it.
    try {
        (void)first_sheet(stream);
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// The missing-cell value used in expected rows.
const CellValue m = Missing{};

TEST(XlsStream, DecodesEveryKindOfCell)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> records; // the sheet's, after a shared-string cell at A1
        std::vector<std::string> globals;
        CellValue expected; // of B1
    };
    // The formula tokens of the case that expects a concatenation; that case pairs them with a
    // stored result of 0.
    const std::string text_formula = std::string("\x17\x02\x00"
                                                 "ab"
                                                 "\x17\x01\x00"
                                                 "c"
                                                 "\x08",
                                                 9);
    // Worked numbers for these cases: 0x40210000 is the top half of the double 8.5, whose low 32
    // bits are zero. 45446 is 2024-06-03 in the 1900 system and 43984 is the same day in the 1904
    // system, 1462 days apart. 45446.75 adds 18 hours.
    const Case cases[] = {
        {"NUMBER, whole", {number(0, 1, 16, 1001.0)}, {}, std::int64_t{1001}},
        {"NUMBER, fraction", {number(0, 1, 16, 8.5)}, {}, 8.5},
        {"RK, whole", {rk(0, 1, 16, rk_int(-12))}, {}, std::int64_t{-12}},
        {"RK, hundredths", {rk(0, 1, 16, rk_int(1234) | 0x01)}, {}, 12.34},
        {"RK, float bits", {rk(0, 1, 16, 0x40210000)}, {}, 8.5},
        {"MULRK", {mulrk(0, 1, {rk_int(7), rk_int(9)})}, {}, std::int64_t{7}},
        {"LABEL", {label(0, 1, "ab_010")}, {}, std::string("ab_010")},
        {"LABEL, empty text is missing", {label(0, 1, "")}, {}, m},
        {"BOOLERR, boolean", {boolerr(0, 1, 1, false)}, {}, true},
        {"BOOLERR, #N/A", {boolerr(0, 1, 0x2A, true)}, {}, std::string("#N/A")},
        {"BOOLERR, #DIV/0!", {boolerr(0, 1, 0x07, true)}, {}, std::string("#DIV/0!")},
        {"FORMULA, number", {formula(0, 1, 16, float_bits(8.0))}, {}, std::int64_t{8}},
        {"FORMULA, text in the STRING record",
         {formula(0, 1, 16, special_result(0, 0)), string_record("lf_010")},
         {},
         std::string("lf_010")},
        {"FORMULA, text after a shared-formula record",
         {formula(0, 1, 16, special_result(0, 0)), record(0x04BC, std::string(8, '\0')),
          string_record("lf_010")},
         {},
         std::string("lf_010")},
        {"FORMULA, boolean", {formula(0, 1, 16, special_result(1, 1))}, {}, true},
        {"FORMULA, error", {formula(0, 1, 16, special_result(2, 0x2A))}, {}, std::string("#N/A")},
        {"FORMULA, empty text", {formula(0, 1, 16, special_result(3, 0))}, {}, m},
        // A text formula whose writer stored 0 instead of its text: no stored result.
        {"FORMULA, concatenation storing a number",
         {formula(0, 1, 16, float_bits(0.0), text_formula)},
         {},
         m},
        {"FORMULA, text without its STRING record",
         {formula(0, 1, 16, special_result(0, 0))},
         {},
         m},
        {"BLANK", {blank(0, 1)}, {}, m},
        {"a later value replaces an earlier",
         {number(0, 1, 16, 1.0), label(0, 1, "x")},
         {},
         std::string("x")},
        {"built-in date format", {number(0, 1, 17, 45446.0)}, {}, DateTime{2024, 6, 3}},
        {"date and time", {number(0, 1, 17, 45446.75)}, {}, DateTime{2024, 6, 3, 18}},
        {"custom date format",
         {number(0, 1, 18, 45446.0)},
         {format(164, "dd/mm/yyyy")},
         DateTime{2024, 6, 3}},
        {"RK in a date format", {rk(0, 1, 17, rk_int(45446))}, {}, DateTime{2024, 6, 3}},
        {"FORMULA in a date format",
         {formula(0, 1, 17, float_bits(45446.0))},
         {},
         DateTime{2024, 6, 3}},
        {"1904 date system",
         {number(0, 1, 17, 43984.0)},
         {record(0x0022, std::string("\1\0", 2))},
         DateTime{2024, 6, 3}},
        // Day, month and year codes count only outside quotes and brackets.
        {"custom duration", {number(0, 1, 18, 1.5)}, {format(164, "[h]:mm")}, 1.5},
        {"custom format with a quoted d",
         {number(0, 1, 18, 7.0)},
         {format(164, "0\" d\"")},
         std::int64_t{7}},
        {"custom time of day", {number(0, 1, 18, 0.5)}, {format(164, "hh:mm")}, 0.5},
        {"XF index past the table", {number(0, 1, 900, 45446.0)}, {}, std::int64_t{45446}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream stream;
        // Global records go after the XFs and before the BOUNDSHEETs, which is where a FORMAT or
        // date-system record must sit.
        stream.globals = c.globals;
        // Each case's records follow the default A1 cell, so B1 is the cell under test.
        stream.sheets[0].insert(stream.sheets[0].end(), c.records.begin(), c.records.end());
        const std::vector<CellRow> rows = first_sheet(stream);
        ASSERT_FALSE(rows.empty());
        const CellRow& row = rows[0];
        EXPECT_EQ(row[0], CellValue(std::string("abc")));
        // A row holding only A1 has size 1, and its absent B1 compares as missing.
        EXPECT_EQ(row.size() > 1 ? row[1] : m, c.expected);
    }
}

TEST(XlsStream, ReadsSharedStringsAcrossContinueRecords)
{
    struct Case
    {
        const char* what;
        std::string shared; // the SST record and what follows it
        std::vector<std::string> expected;
    };
    // "abcdef": three characters in the SST, three in the CONTINUE after a new flags byte.
    std::string split_head;
    // The header claims 6 characters with flag 0 but carries only "abc"; the other three must come
    // from the CONTINUE record.
    put16(split_head, 6);
    split_head += std::string("\0abc", 4);
    // A CONTINUE starting with flag 1 switches the rest to two-byte characters: "d", "e" and
    // U+00E9, which is expected back as UTF-8.
    std::string wide_tail = std::string("\x01", 1) + std::string("d\0e\0\xE9\0", 6);
    std::string rich; // two rich-text runs, the runs themselves in the next record
    put16(rich, 2);
    // A flags byte 0x08 followed by a 16-bit run count of 2. The 8 zero bytes at the start of the
    // next record are those two 4-byte runs, and "z" begins after them.
    rich += std::string("\x08\x02\x00", 3) + "xy";
    const Case cases[] = {
        {"a string split into a CONTINUE record",
         sst(2, split_head) + record(0x003C, std::string("\0def", 4) + sst_string("g", 1)),
         {"abcdef", "g"}},
        {"the rest in two-byte characters",
         sst(1, split_head) + record(0x003C, wide_tail),
         {"abcde\xC3\xA9"}},
        {"rich-text runs carried into the next record",
         sst(2, rich) + record(0x003C, std::string(8, '\0') + sst_string("z", 1)),
         {"xy", "z"}},
        {"a table declaring more strings than it holds", sst(5, sst_string("only", 4)), {"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream stream;
        stream.shared = c.shared;
        // The default A1 cell is dropped; expected string i gets a LABELSST at row i pointing at
        // index i.
        stream.sheets[0].clear();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            stream.sheets[0].push_back(
                label_sst(static_cast<std::uint16_t>(i), 0, static_cast<std::uint32_t>(i)));
        }
        const std::vector<CellRow> rows = first_sheet(stream);
        ASSERT_EQ(rows.size(), c.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].at(0), CellValue(c.expected[i]));
        }
    }
}

TEST(XlsStream, ReadsTheSheetsByTheirOffsetsAndOnlyTheRowsAskedFor)
{
    Stream stream;
    stream.sheets = {
        {label_sst(0, 0, 0)},
        {number(0, 0, 16, 1.0), mulrk(5, 1, {rk_int(2), rk_int(3)}), number(9, 0, 16, 4.0)}};
    const auto format = open_xls_stream("t.xls", stream.build(), ReadLimits{});
    EXPECT_EQ(format->sheet_names(), (std::vector<std::string>{"Sheet1", "Sheet2"}));
    // Asking for 6 rows leaves out row 9. Row 5 comes back with column 0 missing and the MULRK
    // values in columns 1 and 2.
    const std::vector<CellRow> rows = format->read_sheet(1, 6);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], CellRow{std::int64_t{1}});
    EXPECT_EQ(rows[5], (CellRow{m, std::int64_t{2}, std::int64_t{3}}));
}

TEST(XlsStream, DamageEndsInItsOwnMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(Stream&)> damage;
        const char* expected;
    };
    // 8225 bytes is one past the 8224-byte limit named in the message.
    const Case cases[] = {
        {"a record longer than the format allows",
         [](Stream& s) { s.globals.push_back(record(0x0099, std::string(8225, '\0'))); },
         "the .xls file is damaged (a record is longer than the 8224 bytes the format allows)"},
        {"a shared string longer than its records",
         [](Stream& s) { s.shared = sst(1, sst_string("abc", 65535)); },
         "the .xls file is damaged (shared string 0 claims 65535 characters but its record "
         "holds fewer)"},
        {"a shared string cut in its header",
         [](Stream& s) { s.shared = sst(2, sst_string("abc", 3) + std::string("\x01", 1)); },
         "shared string 1 runs past the end of the shared-string table"},
        {"a cell naming a shared string past the table",
         [](Stream& s) { s.sheets[0] = {label_sst(0, 0, 7)}; },
         "refers to shared string 7, but the table holds 1"},
        {"a truncated number",
         [](Stream& s) { s.sheets[0] = {record(0x0203, cell_head(2, 1, 16) + "ab")}; },
         "the record of the cell at sheet \"Sheet1\" row 3 column 2 is truncated"},
        {"a text cell claiming more than its record holds",
         [](Stream& s) {
             std::string body = cell_head(0, 0, 16);
             // Claims 200 characters while only the flag byte and "abc" follow.
             put16(body, 200);
             s.sheets[0] = {record(0x0204, body + std::string("\0abc", 4))};
         },
         "the text of the cell at sheet \"Sheet1\" row 1 column 1 does not fit its record"},
        {"an unknown error code", [](Stream& s) { s.sheets[0] = {boolerr(0, 0, 0x63, true)}; },
         "holds an unknown error code 99"},
        {"a cell past the widest sheet",
         [](Stream& s) { s.sheets[0] = {number(0, 20000, 16, 1.0)}; },
         "the cell at sheet \"Sheet1\" row 1 column 20001 lies outside any sheet"},
        {"a workbook without sheets", [](Stream& s) { s.sheets.clear(); },
         "the workbook has no sheets"},
        {"Excel 5.0 / 95", [](Stream& s) { s.version = 0x0500; },
         "older than Excel 97, which is not read here; open it in a spreadsheet program and save "
         "it as .xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream stream;
        c.damage(stream);
        const std::string message = error_text(stream);
        // Every message starts with the workbook's name, then carries the case's own text.
        EXPECT_EQ(message.rfind("Cannot read the workbook \"t.xls\": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

TEST(XlsStream, ASheetWhoseOffsetMissesItsHeaderFails)
{
    std::vector<std::uint8_t> bytes = Stream().build();
    // The BOUNDSHEET's offset field: 4 bytes after its record header.
    const std::uint8_t boundsheet[] = {0x85, 0x00, 0x0E, 0x00};
    // Finds the first BOUNDSHEET header: record type 0x0085 with a body length of 14.
    const auto at =
        std::search(bytes.begin(), bytes.end(), std::begin(boundsheet), std::end(boundsheet));
    ASSERT_NE(at, bytes.end());
    // at[4] is the low byte of the offset; adding 1 points one byte into the sheet's BOF.
    at[4] = static_cast<std::uint8_t>(at[4] + 1);
    // Opening still succeeds; the bad offset shows only when the sheet is read.
    const auto format = open_xls_stream("t.xls", bytes, ReadLimits{});
    try {
        (void)format->read_sheet(0, 10);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("sheet \"Sheet1\" does not begin where the workbook "
                                             "says"),
                  std::string::npos)
            << e.what();
    }
}

TEST(XlsStream, TextIsBoundedPerRead)
{
    Stream stream;
    stream.sheets[0].clear();
    for (std::uint16_t row = 0; row < 40; ++row) {
        stream.sheets[0].push_back(label_sst(row, 0, 0));
    }
    // Default limits apart from the text budget set next.
    ReadLimits limits;
    limits.max_text_bytes = 100; // 40 copies of "abc" are 120 bytes
    const auto format = open_xls_stream("t.xls", stream.build(), limits);
    try {
        (void)format->read_sheet(0, 1000);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("MiB of text in one read"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace platewise::workbook
