// Writes the large tracking lists that bench/large_lists.sh times platewise-cli on:
//
//   list_100000.xlsx      100,000 plates x 12 columns under a header, as a spreadsheet program
//                         writes it (shared strings, date cells, a dimension record)
//   list_1000000x3.xlsx   1,000,000 plates x 3 columns (shot, pull date, handles) and no
//                         dimension record, so nothing tells the reader the size before the rows
//   wide_900mb.xlsx       300,000 plates whose sheet inflates to about 900 MB, well within the
//                         ratio bound: every row carries a long stored formula beside its values
//   cut.edl               a 24 fps cut of 200 events naming the first plates, for `export`
//
// Usage: large_lists DIR
#include "fixtures/workbook_writer.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds every row in memory before one write_workbook call, so the whole 100,000-row list is held
// at once; title, subtitle and a blank row come first, putting the header on row 4 and the first
// plate on row 5.
void write_list_100000(const fs::path& path)
{
    using platewise::fixtures::cell;
    using platewise::fixtures::DateCell;
    using platewise::fixtures::WorkbookRow;
    const char* headings[] = {"Shot Name",  "Pull Date", "Handles", "Frame Count",
                              "Cut In",     "Cut Out",   "Vendor",  "Status",
                              "Shoot Date", "Notes",     "Version", "Description"};
    const char* handles[] = {"8+8", "12", "l8 r8", "16f", "10 frames"};
    const char* vendors[] = {"North", "South", "East", "West", "In-house"};
    const char* statuses[] = {"pulled", "sent", "in progress", "final"};
    std::vector<WorkbookRow> rows;
    rows.push_back({cell("Show: Benchmark Feature")});
    rows.push_back({cell("VFX pulls, all vendors")});
    rows.push_back({});
    WorkbookRow header;
    for (const char* heading : headings) {
        header.push_back(cell(heading));
    }
    rows.push_back(std::move(header));
    // Shot names step 50 per prefix: i = 0 gives bm_100_10, i = 49 gives bm_100_500, i = 50 gives
    // bm_101_10.
    for (int i = 0; i < 100'000; ++i) {
        const std::string shot =
            "bm_" + std::to_string(100 + i / 50) + "_" + std::to_string(10 * (i % 50) + 10);
        // The pull-date month advances every 3,000 rows and the day stays within 1 to 28, so every
        // date exists; Cut Out is Cut In plus the frame count, e.g. row 0 runs 1001 to 1041.
        rows.push_back({shot, DateCell{2024, 1 + (i / 3000) % 12, 1 + i % 28}, cell(handles[i % 5]),
                        cell(40 + i % 300), cell(1001 + i * 7), cell(1001 + i * 7 + 40 + i % 300),
                        cell(vendors[i % 5]), cell(statuses[i % 4]),
                        DateCell{2023, 1 + i % 12, 1 + i % 28}, "note " + std::to_string(i % 1000),
                        cell(1 + i % 9), "Comp " + shot + " plate clean-up"});
    }
    platewise::fixtures::write_workbook(path, {{"Tracking", rows}}, true);
}

const char* content_types =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
const char* root_rels =
    R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* workbook_xml =
    R"(<workbook xmlns:r="r"><sheets><sheet name="Pulls" r:id="rId1"/></sheets></workbook>)";
const char* workbook_rels =
    R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
// Style 1 shows a date.
const char* styles_xml =
    R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="dd-mm-yyyy"/></numFmts>)"
    R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)";

// A one-sheet package of the given sheet and shared-string parts, deflated.
void write_package(const fs::path& path, const std::string& sheet, const std::string& strings)
{
    // Abort rather than return: a generator that silently wrote nothing would leave the timed run
    // without its input.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (archive == nullptr) {
        std::abort();
    }
    // The fixed parts are copied into strings that live until zip_close, because zip_source_buffer
    // with a zero free flag keeps only a pointer and libzip reads the bytes when the archive is
    // closed; sheet and strings stay alive for the same reason.
    const std::pair<const char*, std::string> parts[] = {
        {"[Content_Types].xml", content_types}, {"_rels/.rels", root_rels},
        {"xl/workbook.xml", workbook_xml},      {"xl/_rels/workbook.xml.rels", workbook_rels},
        {"xl/styles.xml", styles_xml},
    };
    for (const auto& [name, content] : parts) {
        zip_file_add(archive, name, zip_source_buffer(archive, content.data(), content.size(), 0),
                     0);
    }
    zip_file_add(archive, "xl/worksheets/sheet1.xml",
                 zip_source_buffer(archive, sheet.data(), sheet.size(), 0), 0);
    zip_file_add(archive, "xl/sharedStrings.xml",
                 zip_source_buffer(archive, strings.data(), strings.size(), 0), 0);
    if (zip_close(archive) != 0) {
        std::abort();
    }
}

// The serial day of a date in 2024 (1 January 2024 is day 45292).
int serial_2024(int day_of_year)
{
    // Day 0 is 1 January 2024 in spreadsheet serial numbering, so 7 * (i % 5) gives 0, 7, 14, 21,
    // 28: the 1st, 8th, 15th, 22nd and 29th of January.
    return 45292 + day_of_year;
}

// Shot names are shared strings 0 to plates - 1, the five handle texts follow them.
std::string shared_strings(int plates)
{
    const char* handles[] = {"8+8", "12", "10", "16", "8"};
    std::string sst = "<sst>";
    // Names step 100 per prefix: i = 0 gives ab_1000_10, i = 99 gives ab_1000_1000, i = 100 gives
    // ab_1001_10.
    for (int i = 0; i < plates; ++i) {
        sst += "<si><t>ab_" + std::to_string(1000 + i / 100) + "_" +
               std::to_string(10 * (i % 100) + 10) + "</t></si>";
    }
    // These five land at indices plates to plates + 4, which the handle cells of the million-row
    // list address directly.
    for (const char* handle : handles) {
        sst += std::string("<si><t>") + handle + "</t></si>";
    }
    return sst + "</sst>";
}

std::string header_row()
{
    // The header uses inline strings, so it takes no shared-string index and shot i stays at index
    // i.
    return R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Shot Name</t></is></c>)"
           R"(<c r="B1" t="inlineStr"><is><t>Pull Date</t></is></c>)"
           R"(<c r="C1" t="inlineStr"><is><t>Handles</t></is></c></row>)";
}

void write_list_1000000x3(const fs::path& path)
{
    constexpr int plates = 1'000'000;
    // No <dimension>: the rows alone say how large the sheet is.
    std::string sheet = "<worksheet><sheetData>" + header_row();
    for (int i = 0; i < plates; ++i) {
        // Row numbers start at 2 because the header is row 1; cell A points at shared string i,
        // and style 1 makes B a date.
        const std::string r = std::to_string(i + 2);
        // The handle index plates + (i / 3) % 5 changes every three rows: rows 0 to 2 read 8+8,
        // rows 3 to 5 read 12, and after 15 rows the cycle repeats.
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(i) +
                 "</v></c><c r=\"B" + r + "\" s=\"1\"><v>" +
                 std::to_string(serial_2024(7 * (i % 5))) + "</v></c><c r=\"C" + r +
                 "\" t=\"s\"><v>" + std::to_string(plates + (i / 3) % 5) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    write_package(path, sheet, shared_strings(plates));
}

void write_wide_900mb(const fs::path& path)
{
    constexpr int plates = 300'000;
    constexpr std::size_t formula_bytes = 2'900;
    // The dimension ref ends at row 300001: one header row plus 300,000 plate rows.
    std::string sheet = "<worksheet><dimension ref=\"A1:C300001\"/><sheetData>" + header_row();
    // Reserving about 930 MB up front keeps the string from regrowing and copying itself while it
    // fills.
    sheet.reserve(std::size_t{plates} * (formula_bytes + 200));
    unsigned state = 12345;
    std::string formula;
    for (int i = 0; i < plates; ++i) {
        // A formula as a lookup-heavy list carries it: some fresh digits in every row keep the
        // part compressible but far from a bomb's ratio.
        formula.clear();
        while (formula.size() < formula_bytes) {
            // Unsigned arithmetic wraps modulo 2^32, so the same seed gives the same file every
            // run; the digits vary the text enough to limit how far it deflates.
            state = state * 1103515245u + 12345u;
            // Chunks are appended until the formula reaches at least 2,900 bytes, so each row's
            // formula ends a little past that length.
            formula +=
                "IF(ISNA(VLOOKUP(A" + std::to_string(state % 99991) + ",Sheet2!A:B,2,FALSE)),0,";
        }
        const std::string r = std::to_string(i + 2);
        // Column C carries the formula with a cached value of 8, so a reader that ignores formulas
        // still sees a handle number.
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(i) +
                 "</v></c><c r=\"B" + r + "\" s=\"1\"><v>" +
                 std::to_string(serial_2024(7 * (i % 5))) + "</v></c><c r=\"C" + r + "\"><f>" +
                 formula + "</f><v>8</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    // Shifting by 20 reports the size in whole MiB, rounded down.
    std::cout << "wide_900mb.xlsx: sheet part of " << (sheet.size() >> 20) << " MiB\n";
    write_package(path, sheet, shared_strings(plates));
}

void write_cut(const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "TITLE: LARGE LIST CUT\r\nFCM: NON-DROP FRAME\r\n\r\n";
    // The buffer has room for four 64-bit fields, so snprintf never cuts a field.
    const auto timecode = [](long long frames) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld:%02lld", frames / (3600 * 24),
                      frames / (60 * 24) % 60, frames / 24 % 60, frames % 24);
        return std::string(buffer);
    };
    // Record time starts at 01:00:00:00 (86,400 frames at 24 fps) and advances 48 frames per
    // event, so the events sit back to back with no gaps.
    long long record = 3600LL * 24;
    for (int i = 1; i <= 200; ++i) {
        const long long source = 3600LL * 24 + i * 100;
        char line[256];
        // Source starts one hour in and moves 100 frames per event; the reel is A plus i % 100 and
        // C plus i, e.g. event 150 reads A050C150.
        std::snprintf(line, sizeof line, "%06d  A%03dC%03d  V     C        %s %s %s %s\r\n", i,
                      i % 100, i, timecode(source).c_str(), timecode(source + 48).c_str(),
                      timecode(record).c_str(), timecode(record + 48).c_str());
        out << line;
        record += 48;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 marks wrong usage, apart from the zero a completed run returns.
    if (argc != 2) {
        std::cerr << "usage: large_lists DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    // create_directories accepts an existing folder and throws on failure, so the writers below
    // always have a folder to write into.
    fs::create_directories(dir);
    write_list_100000(dir / "list_100000.xlsx");
    write_list_1000000x3(dir / "list_1000000x3.xlsx");
    write_wide_900mb(dir / "wide_900mb.xlsx");
    write_cut(dir / "cut.edl");
    return 0;
}
