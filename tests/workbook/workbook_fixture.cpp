/*
 * Builds zip packages for the tests. write_zip stores the named members exactly as given.
 * xlsx_members turns XlsxParts into the members of a one-sheet spreadsheet package, and
 * write_xlsx_parts chains the two. The relationship parts always point the package root at
 * xl/workbook.xml and the workbook at its sheet. The shared-string and style parts are added only
 * when their XlsxParts fields are not empty, so a test gets only the XML it wrote plus this fixed
 * frame.
 */
#include "tests/workbook/workbook_fixture.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platewise::testing {

void write_zip(const std::filesystem::path& path,
               const std::vector<std::pair<std::string, std::string>>& members)
{
    int error = 0;
    // ZIP_TRUNCATE empties any existing file at the path, so a rerun never keeps members from an
    // earlier archive.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    for (const auto& [name, content] : members) {
        // zip_close reads the buffers, so they must outlive it: copy them into libzip's care.
        void* copy = std::malloc(content.size() + 1);
        std::memcpy(copy, content.data(), content.size());
        // The last argument 1 hands the malloc'd buffer to libzip, which frees it along with the
        // source.
        zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
        // ZIP_FL_OVERWRITE means that when a name is given twice, the later content is the one
        // kept.
        if (source == nullptr ||
            zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            // zip_discard drops the partly built archive without writing anything to the path.
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name);
        }
    }
    // Members are read and compressed only at this point, which is why each buffer must last until
    // this call.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<std::pair<std::string, std::string>> xlsx_members(const XlsxParts& parts)
{
    const std::string main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel_ns =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg_rel_ns = "http://schemas.openxmlformats.org/package/2006/relationships";
    std::vector<std::pair<std::string, std::string>> members;
    // The package root relationship; readers find the workbook part through it.
    members.emplace_back("_rels/.rels",
                         "<Relationships xmlns=\"" + pkg_rel_ns +
                             "\"><Relationship Id=\"rId1\" Type=\"" + rel_ns +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The workbookPr element appears only when date_1904 is set; without it the workbook keeps the
    // 1900 date system.
    members.emplace_back("xl/workbook.xml",
                         "<workbook xmlns=\"" + main_ns + "\" xmlns:r=\"" + rel_ns + "\">" +
                             (parts.date_1904 ? "<workbookPr date1904=\"1\"/>" : "") +
                             "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                             "</sheets></workbook>");
    // Relationship ids are fixed per part: rId1 for the sheet, rId2 for shared strings and rId3
    // for styles. So the styles part is rId3 even when there is no shared-string part.
    std::string rels = "<Relationships xmlns=\"" + pkg_rel_ns +
                       "\"><Relationship Id=\"rId1\" Type=\"" + rel_ns +
                       "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!parts.shared_strings.empty()) {
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel_ns +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        members.emplace_back("xl/sharedStrings.xml",
                             "<sst xmlns=\"" + main_ns + "\">" + parts.shared_strings + "</sst>");
    }
    // Whether a styles part exists depends on cell_formats alone; number_formats is wrapped in
    // numFmts only then and is dropped otherwise.
    if (!parts.cell_formats.empty()) {
        rels += "<Relationship Id=\"rId3\" Type=\"" + rel_ns + "/styles\" Target=\"styles.xml\"/>";
        members.emplace_back("xl/styles.xml", "<styleSheet xmlns=\"" + main_ns + "\"><numFmts>" +
                                                  parts.number_formats + "</numFmts><cellXfs>" +
                                                  parts.cell_formats + "</cellXfs></styleSheet>");
    }
    rels += "</Relationships>";
    // Added after the optional parts so that it lists every relationship appended above.
    members.emplace_back("xl/_rels/workbook.xml.rels", rels);
    members.emplace_back("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main_ns +
                                                         "\"><sheetData>" + parts.sheet_data +
                                                         "</sheetData></worksheet>");
    return members;
}

void write_xlsx_parts(const std::filesystem::path& path, const XlsxParts& parts)
{
    write_zip(path, xlsx_members(parts));
}

} // namespace platewise::testing
