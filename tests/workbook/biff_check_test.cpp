/*
 * Builds BIFF workbook streams byte by byte and checks check_biff_stream against them. Well-formed
 * streams must pass, the shapes the tests name as mishandled by FreeXL must be refused with a
 * stated reason, and bytes that are no workbook must be refused. One test also checks the cells
 * listed for each sheet. Small helpers each encode one record as a little-endian type, length and
 * body. Stream assembles globals, sheet directory, shared strings and sheets into one buffer, and
 * each case edits a default Stream before build. problem turns a thrown BiffProblem into its
 * message and limit flag.
 */
#include "workbook/biff_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platewise::workbook {
namespace {

// Appends the low 16 bits of v, low byte first; any higher bits are dropped.
void put16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Writes the low half and then the high half, giving a little-endian 32-bit word.
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Every record is a 16-bit type, then a 16-bit body length, then the body; put16 keeps only the
// low 16 bits of the length.
std::string record(std::uint16_t type, const std::string& body)
{
    std::string out;
    put16(out, type);
    put16(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// The version word and the substream kind, padded with twelve zero bytes; build passes one kind
// for the globals and another for each sheet.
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

// The second word is the number-format id, and zeros fill the rest of the 20-byte body.
std::string xf(std::uint16_t format)
{
    std::string body;
    put16(body, 0);
    put16(body, format);
    body.append(16, '\0');
    return record(0x00E0, body);
}

// Binds a custom format id to its code, stored as 8-bit characters after a zero option byte; the
// count written is the byte length of the text.
std::string format(std::uint16_t id, const std::string& text)
{
    std::string body;
    put16(body, id);
    put16(body, static_cast<std::uint32_t>(text.size()));
    body.push_back('\0');
    return record(0x041E, body + text);
}

// Row bounds are 32-bit words and column bounds 16-bit, each starting at zero, so the second value
// of each pair acts as a count and dimensions(2, 3) declares 6 cells.
std::string dimensions(std::uint32_t rows, std::uint16_t columns)
{
    std::string body;
    put32(body, 0);
    put32(body, rows);
    put16(body, 0);
    put16(body, columns);
    put16(body, 0);
    return record(0x0200, body);
}

// Row, column and XF index, the common start of every cell record.
std::string cell_head(std::uint16_t row, std::uint16_t column, std::uint16_t xf_index)
{
    std::string body;
    put16(body, row);
    put16(body, column);
    put16(body, xf_index);
    return body;
}

// A text cell that points at a shared string by index and uses XF 16.
std::string label_sst(std::uint16_t row, std::uint16_t column, std::uint32_t index)
{
    std::string body = cell_head(row, column, 16);
    put32(body, index);
    return record(0x00FD, body);
}

std::string number(std::uint16_t row, std::uint16_t column, std::uint16_t xf_index, double value)
{
    std::string body = cell_head(row, column, xf_index);
    std::uint64_t bits = 0;
    // Copies the double's bit pattern so it can be written as two words, low word first, as the
    // 8-byte little-endian float the record carries.
    std::memcpy(&bits, &value, sizeof bits);
    put32(body, static_cast<std::uint32_t>(bits));
    put32(body, static_cast<std::uint32_t>(bits >> 32));
    return record(0x0203, body);
}

// An RK cell holding a whole number.
std::string rk(std::uint16_t row, std::uint16_t column, std::uint16_t xf_index, std::int32_t value)
{
    std::string body = cell_head(row, column, xf_index);
    // The value moves past the two flag bits and the integer flag is set, so 46000 is stored as
    // 184002.
    put32(body, static_cast<std::uint32_t>(value) << 2 | 0x02);
    return record(0x027E, body);
}

std::string label(std::uint16_t row,
                  std::uint16_t column,
                  std::uint16_t claimed,
                  const std::string& text)
{
    // Writes the claimed character count and a zero option byte before the inline text; claimed
    // may exceed the text to build a record that overstates its length.
    std::string body = cell_head(row, column, 16);
    put16(body, claimed);
    body.push_back('\0');
    return record(0x0204, body + text);
}

// One shared string, compressed characters; `claimed` may exceed the text.
std::string sst_string(const std::string& text, std::uint16_t claimed)
{
    std::string out;
    put16(out, claimed);
    out.push_back('\0');
    return out + text;
}

// Writes unique into both count words, followed by strings that are already encoded.
std::string sst(std::uint32_t unique, const std::string& strings)
{
    std::string body;
    put32(body, unique);
    put32(body, unique);
    return record(0x00FC, body + strings);
}

struct SheetPart
{
    std::vector<std::string> records; // after the sheet's BOF
};

// A workbook stream: globals (BOF, 16 style XFs, XF 16 general, XF 17 built-in date, XF 18
// number format 164, extra records, one BOUNDSHEET per sheet, the shared strings, EOF), then
// each sheet (BOF, its records, EOF).
struct Stream
{
    std::vector<std::string> globals;
    // One shared string, abc, and one sheet with a single cell referring to it, so an untouched
    // Stream passes.
    std::string shared = sst(1, sst_string("abc", 3));
    std::vector<SheetPart> sheets = {{{dimensions(1, 1), label_sst(0, 0, 0)}}};

    // The sheet directory entries sit between the globals and the shared strings, and each holds
    // the absolute offset of its sheet's BOF. Each offset is therefore the size of everything that
    // comes before that sheet.
    std::vector<std::uint8_t> build() const
    {
        std::string head = bof(0x0005);
        for (int i = 0; i < 16; ++i) {
            head += xf(0);
        }
        head += xf(0) + xf(14) + xf(164);
        for (const std::string& r : globals) {
            head += r;
        }
        std::string tail = shared + eof();
        // The 15-byte body is the 4-byte offset plus the 11 bytes of flags, name header and the
        // six-character name.
        const std::size_t entry_bytes = 4 + 15; // record header, offset, flags, name
        // The first sheet starts after the globals, all entries and the shared strings: for one
        // sheet, head.size() + 19 + tail.size().
        std::size_t offset = head.size() + entry_bytes * sheets.size() + tail.size();
        std::string entries;
        std::string body_of_sheets;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            std::string entry;
            put32(entry, static_cast<std::uint32_t>(offset));
            entry += std::string("\0\0\x06\0Sheet", 10);
            // Names each sheet by its one-based position: Sheet1, Sheet2 and so on.
            entry.push_back(static_cast<char>('1' + i));
            entries += record(0x0085, entry);
            std::string part = bof(0x0010);
            for (const std::string& r : sheets[i].records) {
                part += r;
            }
            part += eof();
            // Advancing by the finished part makes the next entry point at the following sheet's
            // BOF.
            offset += part.size();
            body_of_sheets += part;
        }
        const std::string all = head + entries + tail + body_of_sheets;
        return {all.begin(), all.end()};
    }
};

// The reason check_biff_stream gives, or "" when the stream passes.
std::string problem(const Stream& stream,
                    std::uint64_t max_cells = 5'000'000,
                    bool* limit = nullptr)
{
    const std::vector<std::uint8_t> bytes = stream.build();
    // Only BiffProblem is caught; the returned cell list is discarded, and any other exception
    // escapes and fails the test.
    try {
        (void)check_biff_stream(bytes, max_cells);
    } catch (const BiffProblem& e) {
        // Copies the problem's limit flag, which the refusal cases compare; it is true for the
        // cases that exceed a count.
        if (limit != nullptr) {
            *limit = e.limit;
        }
        return e.what();
    }
    return "";
}

TEST(BiffCheck, WellFormedStreamsPass)
{
    struct Case
    {
        const char* what;
        std::function<void(Stream&)> make;
    };
    // Every case runs with a limit of 10 cells; the two-sheet case declares 4 plus 6, exactly 10,
    // and still passes.
    const Case cases[] = {
        {"one sheet, one shared string", [](Stream&) {}},
        {"dates of this century, in a built-in and a custom date format",
         [](Stream& s) {
             s.globals.push_back(format(164, "dd/mm/yyyy"));
             // Serials 45000 and 46000 sit in the date formats of XF 17 and 18, while 3e9 and
             // 500000000 use XF 16, so their size is never judged as a date.
             s.sheets[0].records = {dimensions(2, 2), number(0, 0, 17, 45'000.0),
                                    rk(0, 1, 18, 46'000), number(1, 0, 16, 3e9),
                                    rk(1, 1, 16, 500'000'000)};
         }},
        // A date typed without separators shows as ##### in a date column; a few of them
        // must not cost the user the whole list.
        {"a few serials far past any real date",
         [](Stream& s) {
             // Four far-future serials in a date format pass; contrast them with the six RK date
             // cells refused below.
             s.sheets[0].records = {dimensions(4, 1)};
             for (std::uint16_t r = 0; r < 4; ++r) {
                 s.sheets[0].records.push_back(number(r, 0, 17, 20'240'514.0));
             }
         }},
        {"a shared string split by a CONTINUE record",
         [](Stream& s) {
             // The second string claims 6 characters but only defg fits in the table record; the
             // CONTINUE record adds the last two after its option byte.
             s.shared = sst(2, sst_string("abc", 3) + sst_string("defg", 6)) +
                        record(0x003C, std::string("\0hi", 3));
         }},
        {"rich-text runs carried into the next record",
         [](Stream& s) {
             // One run is claimed. Its four bytes begin with xy here and end with zw at the start
             // of the CONTINUE record, after which the string def follows.
             std::string first;
             put16(first, 3);
             first.push_back('\x08'); // runs follow
             put16(first, 1);
             first += "abc";
             first += "xy"; // two of the run's four bytes
             std::string next("zw", 2);
             next += sst_string("def", 3);
             s.shared = sst(2, first) + record(0x003C, next);
         }},
        {"cells before the sheet's dimensions, which FreeXL skips",
         [](Stream& s) {
             // The cell at row 5 column 5 lies outside the one-cell dimensions, yet it passes
             // because it comes before them.
             s.sheets[0].records = {label_sst(5, 5, 0), dimensions(1, 1)};
         }},
        {"two sheets within the cell limit together",
         [](Stream& s) {
             s.sheets = {{{dimensions(2, 2)}}, {{dimensions(3, 2)}}};
         }},
        {"a text cell that fits its record",
         [](Stream& s) {
             // The claimed count of 3 matches the three bytes given, unlike the 60000 claimed in a
             // refusal case below.
             s.sheets[0].records = {dimensions(1, 1), label(0, 0, 3, "abc")};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s;
        c.make(s);
        EXPECT_EQ(problem(s, 10), "");
    }
}

TEST(BiffCheck, RefusesWhatFreexlWouldMishandle)
{
    struct Case
    {
        const char* what;
        std::function<void(Stream&)> make;
        const char* expected;
        bool limit = false;
    };
    // 9000 bytes is more than the 8224-byte limit named in the expected message.
    const std::string long_record(9000, 'x');
    // Messages count rows and columns from 1, so the cell stored at row 0 column 1 is reported as
    // row 1 column 2.
    const Case cases[] = {
        {"a second dimensions record (FreeXL leaks the first)",
         [](Stream& s) {
             // Inserting ahead of the default records leaves two dimensions records in one sheet.
             s.sheets[0].records.insert(s.sheets[0].records.begin(), dimensions(1, 1));
         },
         "sheet 1 declares its dimensions twice"},
        {"a sheet without dimensions", [](Stream& s) { s.sheets[0].records = {}; },
         "sheet 1 has no dimensions record"},
        {"a sheet larger than a list may be",
         [](Stream& s) { s.sheets[0].records = {dimensions(65536, 256)}; },
         "sheet 1 declares 65536 rows by 256 columns, more than the 10 cells a list may have",
         true},
        {"sheets larger together than a list may be",
         [](Stream& s) {
             // 2 by 3 plus 3 by 2 makes 12 cells, two over the limit of 10, though each sheet
             // alone fits.
             s.sheets = {{{dimensions(2, 3)}}, {{dimensions(3, 2)}}};
         },
         "its sheets declare 12 cells together, more than the 10 cells a list may have", true},
        {"a cell outside the dimensions",
         [](Stream& s) {
             s.sheets[0].records = {dimensions(1, 1), label_sst(0, 1, 0)};
         },
         "the cell at sheet 1 row 1 column 2 lies outside the sheet's dimensions"},
        {"a cell given two values (FreeXL leaks the first)",
         [](Stream& s) { s.sheets[0].records.push_back(number(0, 0, 17, 45'000.0)); },
         "the cell at sheet 1 row 1 column 1 is given two values"},
        {"a text cell claiming more characters than its record holds",
         [](Stream& s) {
             s.sheets[0].records = {dimensions(1, 1), label(0, 0, 60'000, "ab")};
         },
         "the text of the cell at sheet 1 row 1 column 1 does not fit its record"},
        {"a cell in the workbook's globals",
         [](Stream& s) { s.globals.push_back(label_sst(0, 0, 0)); },
         "a cell lies outside every sheet"},
        {"a record longer than FreeXL's buffer",
         [&](Stream& s) { s.sheets[0].records.push_back(record(0x0293, long_record)); },
         "a record is longer than the 8224 bytes the format allows"},
        {"records after a sheet's end without a new header",
         [](Stream& s) { s.sheets[0].records.push_back(eof() + record(0x0293, "x")); },
         "records follow the end of a sheet without a new sheet header"},
        // FreeXL counts the days one by one: seconds for each such cell.
        {"date serials far past any real date",
         [](Stream& s) {
             s.globals.push_back(format(164, "yyyy-mm-dd"));
             s.sheets[0].records = {dimensions(6, 1)};
             for (std::uint16_t r = 0; r < 6; ++r) {
                 s.sheets[0].records.push_back(rk(r, 0, 18, 20'240'514));
             }
         },
         "its date cells hold serial numbers far past the year 2200"},
        {"a split shared string longer than the record that finishes it",
         [](Stream& s) {
             // 600 characters are claimed, but abc and the two in the CONTINUE record make only
             // five.
             s.shared = sst(1, sst_string("abc", 600)) + record(0x003C, std::string("\0de", 3));
         },
         "shared string 0 claims 600 characters but its record holds fewer"},
        {"a split shared string never finished",
         [](Stream& s) { s.shared = sst(1, sst_string("abc", 65535)); },
         "shared string 0 claims 65535 characters but its record holds fewer"},
        {"a shared string whose header is cut by the record's end",
         [](Stream& s) { s.shared = sst(2, sst_string("abc", 3) + std::string("\x02", 1)); },
         "shared string 1 begins too near the end of its record"},
        {"trailing bytes carried past the whole next record",
         [](Stream& s) {
             // 100 bytes of extended data run past the whole 10-byte CONTINUE record, so no room
             // is left where the second string should begin.
             std::string first;
             put16(first, 3);
             first.push_back('\x04'); // extended data follows
             put32(first, 100);
             first += "abc";
             s.shared = sst(2, first) + record(0x003C, std::string(10, 'z'));
         },
         "shared string 1 begins too near the end of its record"},
        {"more shared strings than FreeXL holds",
         [](Stream& s) { s.shared = sst(2'000'000, sst_string("abc", 3)); },
         "its shared-string table declares 2000000 strings, more than the 1048576 it may have",
         true},
        {"more cell formats than FreeXL's table", [](Stream& s) { s.globals.assign(8192, xf(0)); },
         "it declares more than 8192 cell formats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s;
        c.make(s);
        // Starts opposite to the expected value, so the check proves that problem actually wrote
        // the flag.
        bool limit = !c.limit;
        EXPECT_EQ(problem(s, 10, &limit), c.expected);
        EXPECT_EQ(limit, c.limit);
    }
}

// FreeXL hands out the whole declared grid; the reader asks only for these cells.
TEST(BiffCheck, ListsTheCellsFreexlKeepsForEachSheet)
{
    Stream s;
    // The MULRK body starts with only row and column, hence the first four bytes of the cell head.
    // Each pair that follows is an XF index and an RK number, and the closing word is the last
    // column, 2.
    std::string mulrk = cell_head(2, 1, 16).substr(0, 4);
    for (const std::int32_t v : {7, 8}) {
        put16(mulrk, 16);
        put32(mulrk, static_cast<std::uint32_t>(v) << 2 | 0x02);
    }
    put16(mulrk, 2);
    s.sheets = {{{label_sst(9, 9, 0), dimensions(2000, 200), record(0x00BD, mulrk),
                  label_sst(1, 150, 0), number(0, 3, 16, 1.5)}},
                {{dimensions(10, 10)}}};
    const std::vector<std::uint8_t> bytes = s.build();
    // Cells come sorted by row and column. The label at 9,9 before the dimensions is dropped, and
    // the MULRK gives columns 1 and 2 of row 2. The second sheet has no cell records, so its list
    // is empty; 400100 declared cells stay under the limit.
    const std::vector<std::vector<BiffCell>> expected = {{{0, 3}, {1, 150}, {2, 1}, {2, 2}}, {}};
    EXPECT_EQ(check_biff_stream(bytes, 1'000'000), expected);
}

TEST(BiffCheck, RefusesAStreamThatIsNoWorkbook)
{
    // An empty buffer and five bytes of text both fail the first check, the workbook header.
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    for (const auto& bytes : {empty, text}) {
        try {
            (void)check_biff_stream(bytes, 10);
            ADD_FAILURE() << "accepted";
        } catch (const BiffProblem& e) {
            EXPECT_STREQ(e.what(), "the workbook stream does not begin with a workbook header");
        }
    }
}

} // namespace
} // namespace platewise::workbook
