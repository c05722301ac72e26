/*
 * Writes legacy .xls workbooks for tests. minimal_workbook_stream builds the BIFF8 Workbook stream
 * record by record: globals with fonts, XFs, one BOUNDSHEET and the shared strings, then the
 * single sheet whose cells refer to those XFs and strings by index. The BOUNDSHEET's sheet offset
 * is known only once the globals are complete, so it is patched in at the end. write_minimal_xls
 * pads the stream past the mini-stream cutoff and wraps it in a hand-built compound file with one
 * FAT sector and one directory sector. write_small_xls instead hands a stream under 4096 bytes to
 * write_workbook_stream.
 */
#include "fixtures/xls_writer.h"
#include "tests/workbook/workbook_fixture.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace platewise::testing {

namespace {

using fixtures::xls_detail::put16;
using fixtures::xls_detail::put32;
using fixtures::xls_detail::record;

// A BOF body of 16 bytes: version, then kind, then the remaining fields as fixed numbers.
std::string bof(std::uint16_t kind)
{
    std::string body;
    put16(body, 0x0600); // BIFF8
    put16(body, kind);   // 0x0005 workbook globals, 0x0010 worksheet
    put16(body, 0x0DBB);
    put16(body, 0x07CC);
    put32(body, 0);
    put32(body, 0x06);
    return body;
}

// An XF record: font 0, the given number format, cell style.
std::string xf(std::uint16_t format)
{
    std::string body;
    put16(body, 0);
    put16(body, format);
    put16(body, 0x0001);
    // Zero-fills the rest of the 20-byte XF body.
    body.append(14, '\0');
    return body;
}

constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
constexpr std::uint32_t free_sector = 0xFFFFFFFF;
constexpr std::uint32_t fat_sector = 0xFFFFFFFD;
constexpr std::uint32_t no_stream = 0xFFFFFFFF;

// Builds one 128-byte directory entry. It holds the UTF-16 name padded to 64 bytes, the name's
// byte length, type and color, no siblings, the given child, then start sector and size.
std::string directory_entry(const std::u16string& name,
                            std::uint8_t type,
                            std::uint32_t child,
                            std::uint32_t start,
                            std::uint32_t size)
{
    std::string entry;
    for (char16_t c : name) {
        put16(entry, static_cast<std::uint16_t>(c));
    }
    entry.resize(64, '\0');
    // The length counts bytes including the two-byte terminator: "Workbook" has 8 characters and
    // gives 18. An empty name gives 0.
    put16(entry, name.empty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
    entry.push_back(static_cast<char>(type));
    entry.push_back(static_cast<char>(type == 0 ? 0 : 1)); // black
    put32(entry, no_stream);
    put32(entry, no_stream);
    put32(entry, child);
    // Zero-fills from byte 80 up to byte 116.
    entry.resize(116, '\0'); // class id, state bits, times
    put32(entry, start);
    put32(entry, size);
    put32(entry, 0);
    return entry;
}

} // namespace

namespace {

// The Workbook stream of a one-sheet BIFF8 workbook.
std::string minimal_workbook_stream(const std::string& sheet_name,
                                    const std::vector<XlsCell>& cells)
{
    // Workbook globals: BOF, date system, fonts and formats enough for a reader, the sheet list,
    // the shared strings, EOF; then the sheet: BOF, dimensions, cells, EOF.
    std::vector<std::string> strings;
    // Text cells are collected in cell order, and the LABELSST loop below numbers them in the same
    // order. So the n-th text cell points at string n, and a repeated text is stored twice.
    for (const XlsCell& cell : cells) {
        if (const auto* text = std::get_if<std::string>(&cell.value)) {
            strings.push_back(*text);
        }
    }
    std::string globals;
    record(globals, 0x0809, bof(0x0005));
    std::string date_mode;
    // Value 0 selects the 1900 date system.
    put16(date_mode, 0);
    record(globals, 0x0022, date_mode);
    for (int i = 0; i < 5; ++i) { // FONT records (index 4 is skipped by readers)
        std::string font;
        put16(font, 200);
        put16(font, 0);
        put16(font, 0x7FFF);
        put16(font, 400);
        put16(font, 0);
        font.push_back('\0');
        font.push_back('\0');
        font.push_back('\0');
        font.push_back('\0');
        font.push_back(5);    // name length
        font.push_back('\0'); // compressed characters
        font += "Arial";
        record(globals, 0x0031, font);
    }
    // XFs 0 to 15 are the style XFs; the cell XFs used below start at 16.
    for (int i = 0; i < 16; ++i) {
        record(globals, 0x00E0, xf(0)); // style XFs
    }
    record(globals, 0x00E0, xf(0));  // XF 16: general
    record(globals, 0x00E0, xf(14)); // XF 17: the built-in date format
    // This is the offset of the BOUNDSHEET record header; the offset field in its body starts 4
    // bytes later.
    const std::size_t boundsheet_at = globals.size();
    std::string sheet_entry;
    put32(sheet_entry, 0); // patched below
    sheet_entry.push_back('\0');
    sheet_entry.push_back('\0');
    // The name length is a single byte, and the next byte 0 marks one-byte characters, so the
    // name's raw bytes follow.
    sheet_entry.push_back(static_cast<char>(sheet_name.size()));
    sheet_entry.push_back('\0');
    sheet_entry += sheet_name;
    record(globals, 0x0085, sheet_entry);
    std::string sst;
    // The total and unique counts are both the number of text cells.
    put32(sst, static_cast<std::uint32_t>(strings.size()));
    put32(sst, static_cast<std::uint32_t>(strings.size()));
    for (const std::string& text : strings) {
        put16(sst, static_cast<std::uint16_t>(text.size()));
        sst.push_back('\0');
        sst += text;
    }
    record(globals, 0x00FC, sst);
    record(globals, 0x000A, "");

    std::string sheet;
    record(sheet, 0x0809, bof(0x0010));
    std::uint32_t last_row = 0;
    std::uint16_t last_col = 0;
    for (const XlsCell& cell : cells) {
        // Both bounds are one past the last used row and column: cells up to row 3 and column 2
        // give 4 and 3. With no cells, both stay 0.
        last_row = std::max<std::uint32_t>(last_row, cell.row + 1);
        last_col = std::max<std::uint16_t>(last_col, static_cast<std::uint16_t>(cell.col + 1));
    }
    std::string dimensions;
    put32(dimensions, 0);
    put32(dimensions, last_row);
    put16(dimensions, 0);
    put16(dimensions, last_col);
    put16(dimensions, 0);
    record(sheet, 0x0200, dimensions);
    std::uint32_t next_string = 0;
    for (const XlsCell& cell : cells) {
        std::string body;
        put16(body, static_cast<std::uint16_t>(cell.row));
        put16(body, static_cast<std::uint16_t>(cell.col));
        if (std::holds_alternative<std::string>(cell.value)) {
            put16(body, 16);
            put32(body, next_string++);
            record(sheet, 0x00FD, body); // LABELSST
        } else {
            const double number = std::get<double>(cell.value);
            // XF 17 carries format 14, so a number flagged as a date reads as a date.
            put16(body, cell.date ? 17 : 16);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            put32(body, static_cast<std::uint32_t>(bits & 0xFFFFFFFF));
            put32(body, static_cast<std::uint32_t>(bits >> 32));
            record(sheet, 0x0203, body); // NUMBER
        }
    }
    record(sheet, 0x000A, "");

    std::string stream = globals + sheet;
    // The sheet's BOF follows the globals directly, so its offset in the stream equals the size of
    // the globals.
    const auto sheet_offset = static_cast<std::uint32_t>(globals.size());
    for (int i = 0; i < 4; ++i) {
        stream[boundsheet_at + 4 + static_cast<std::size_t>(i)] =
            static_cast<char>((sheet_offset >> (8 * i)) & 0xFF);
    }
    return stream;
}

} // namespace

void write_minimal_xls(const std::filesystem::path& path,
                       const std::string& sheet_name,
                       const std::vector<XlsCell>& cells)
{
    std::string stream = minimal_workbook_stream(sheet_name, cells);
    // Streams under 4096 bytes would live in the mini stream; pad to stay a plain stream.
    if (stream.size() < 4096) {
        stream.resize(4096, '\0');
    }
    const auto stream_size = static_cast<std::uint32_t>(stream.size());
    // Rounds up to whole 512-byte sectors: 4096 bytes give 8 sectors, 4097 give 9. stream_size
    // keeps the length before rounding for the directory entry.
    const std::uint32_t stream_sectors = (stream_size + 511) / 512;
    stream.resize(stream_sectors * 512, '\0');

    // Compound file: header, FAT (sector 0), directory (sector 1), the stream (sectors 2...).
    std::string file;
    file += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.append(16, '\0');
    put16(file, 0x003E);
    put16(file, 0x0003);
    put16(file, 0xFFFE);
    put16(file, 9); // 512-byte sectors
    put16(file, 6); // 64-byte mini sectors
    file.append(6, '\0');
    put32(file, 0);    // directory sectors (version 3: 0)
    put32(file, 1);    // FAT sectors
    put32(file, 1);    // first directory sector
    put32(file, 0);    // transaction signature
    put32(file, 4096); // mini stream cutoff
    // The mini FAT start and count come first, then the DIFAT chain start and count: all empty.
    put32(file, end_of_chain);
    put32(file, 0);
    put32(file, end_of_chain);
    put32(file, 0);
    put32(file, 0); // DIFAT[0]: the FAT is sector 0
    // The remaining 108 header DIFAT slots are free, which brings the header to 512 bytes.
    for (int i = 1; i < 109; ++i) {
        put32(file, free_sector);
    }
    std::string fat;
    // FAT entry 0 marks the FAT's own sector, and entry 1 ends the one-sector directory chain.
    put32(fat, fat_sector);
    put32(fat, end_of_chain);
    for (std::uint32_t i = 0; i < stream_sectors; ++i) {
        // Stream sector i is sector 2+i and links to the next one. With 8 stream sectors, entries
        // 2 to 8 hold 3 to 9, and entry 9 holds end_of_chain.
        put32(fat, i + 1 < stream_sectors ? 2 + i + 1 : end_of_chain);
    }
    fat.resize(512, '\xFF');
    std::string directory;
    // The root has the Workbook entry (index 1) as its only child. Its start is end_of_chain and
    // its size 0 because there is no mini stream.
    directory += directory_entry(u"Root Entry", 5, 1, end_of_chain, 0);
    directory += directory_entry(u"Workbook", 2, no_stream, 2, stream_size);
    // Two empty entries fill the directory sector, since four 128-byte entries make 512 bytes.
    directory += directory_entry(u"", 0, no_stream, 0, 0);
    directory += directory_entry(u"", 0, no_stream, 0, 0);
    // Sector 0 sits right after the 512-byte header, so FAT, directory and stream land at sectors
    // 0, 1 and 2 onward.
    file += fat + directory + stream;
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void write_small_xls(const std::filesystem::path& path,
                     const std::string& sheet_name,
                     const std::vector<XlsCell>& cells)
{
    const std::string stream = minimal_workbook_stream(sheet_name, cells);
    // A stream of 4096 bytes or more would not be kept in the mini stream, which is what this
    // writer is for.
    if (stream.size() >= 4096) {
        throw std::runtime_error("the workbook is too large for the mini stream");
    }
    fixtures::write_workbook_stream(path, stream);
}

} // namespace platewise::testing
