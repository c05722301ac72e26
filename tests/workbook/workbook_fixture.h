// tests/workbook/workbook_fixture.h: workbooks made inside the tests.
// write_workbook (fixtures/workbook_writer.h) uses libxlsxwriter; write_xlsx_parts
// assembles a package from hand-written XML so a test can show one odd construct (inline
// strings, missing references, the 1904 system, damage) without anything else around it.
#pragma once
#include "fixtures/workbook_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platewise::testing {

// A zip of the given members, exactly as given.
void write_zip(const std::filesystem::path& path,
               const std::vector<std::pair<std::string, std::string>>& members);

struct XlsxParts
{
    std::string sheet_data;     // the inside of <sheetData>
    std::string shared_strings; // the inside of <sst>, or empty for no part
    std::string cell_formats;   // the inside of <cellXfs>, or empty for no styles part
    std::string number_formats; // the inside of <numFmts>
    bool date_1904 = false;
};

// A one-sheet package ("Sheet1") from the given XML pieces.
std::vector<std::pair<std::string, std::string>> xlsx_members(const XlsxParts& parts);

void write_xlsx_parts(const std::filesystem::path& path, const XlsxParts& parts);

} // namespace platewise::testing

namespace platewise::testing {

struct XlsCell
{
    std::uint32_t row; // from 0
    std::uint16_t col;
    std::variant<std::string, double> value;
    bool date = false; // a number shown with the built-in date format
};

// A legacy BIFF8 .xls workbook with one sheet, just enough for a reader: compound file header,
// one FAT sector, a directory and the Workbook stream.
void write_minimal_xls(const std::filesystem::path& path,
                       const std::string& sheet_name,
                       const std::vector<XlsCell>& cells);

// The same workbook (under 4096 bytes) written by libgsf, which keeps so small a stream in the
// container's mini stream, as writers of real files do.
void write_small_xls(const std::filesystem::path& path,
                     const std::string& sheet_name,
                     const std::vector<XlsCell>& cells);

} // namespace platewise::testing
