// One part of an otherwise well-formed .xlsx package (PW_FUZZ_PART names it), so that the
// fuzzer's mutations land in that part's parser instead of in the zip container.
#include "scratch_file.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"

#include <zip.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

using namespace platewise;

namespace {

// A package the reader can open: one sheet with "Shot" (shared string) and "Pull Date" (inline
// string) over a row holding a shared-string name and a number styled with a dd-mm-yyyy format.
// Only the part whose name equals PW_FUZZ_PART is replaced by the input; if no name matches, the
// input is never used.
const std::vector<std::pair<std::string, std::string>> base_parts = {
    {"[Content_Types].xml",
     R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
    {"_rels/.rels",
     R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
    {"xl/workbook.xml",
     R"(<workbook xmlns:r="r"><workbookPr/><sheets><sheet name="Sheet1" r:id="rId1"/></sheets></workbook>)"},
    {"xl/_rels/workbook.xml.rels",
     R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
    {"xl/styles.xml",
     R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd-mm-yyyy"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)"},
    {"xl/sharedStrings.xml", R"(<sst><si><t>Shot</t></si><si><t>ab_010</t></si></sst>)"},
    {"xl/worksheets/sheet1.xml",
     R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>Pull Date</t></is></c></row><row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="1"><v>45000</v></c></row></sheetData></worksheet>)"},
};

// Rebuilds the whole package at path for every input; a failure to open or write the archive ends
// the process with std::terminate.
void write_package(const std::filesystem::path& path, const std::string& fuzzed)
{
    // ZIP_TRUNCATE empties the archive left by the previous input, so no part carries over between
    // runs.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (archive == nullptr) {
        std::terminate();
    }
    for (const auto& [name, content] : base_parts) {
        // Exactly one part, at most, takes the fuzzed bytes; the others keep their fixed text.
        const std::string& bytes = name == PW_FUZZ_PART ? fuzzed : content;
        // With 0 as the last argument libzip does not free the buffer, and the data is read only
        // at zip_close, so both strings must outlive that call: base_parts is static and fuzzed
        // belongs to the caller.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        // Stored without compression, so the input bytes sit in the archive as they are and
        // mutations reach the part's parser rather than the deflate stream.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The entries are only written at zip_close, so this is where a failed write shows.
    if (zip_close(archive) != 0) {
        std::terminate();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One package path per fuzzing process, rewritten for each input.
    const auto path = fuzzing::scratch_folder() / "part.xlsx";
    write_package(path, std::string(reinterpret_cast<const char*>(data), size));
    // The package is read twice, as a plain grid and through the tracking list loader, so the
    // fuzzed part reaches both.
    try {
        const workbook::Workbook book = workbook::Workbook::open(path);
        (void)book.read_rows(0, 64);
        (void)tracking::load_tracking_dataframe(path, std::nullopt);
    } catch (const std::exception&) {
    }
    return 0;
}
