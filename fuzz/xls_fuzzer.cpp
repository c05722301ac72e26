// A legacy .xls file through the workbook reader's entry over bytes: the compound-file
// container, the BIFF8 records of the globals, then every sheet's cells, as rows and as a table.
#include "workbook/workbook.h"

#include <exception>
#include <string>

using namespace platewise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const workbook::Workbook book = workbook::Workbook::from_bytes(
            std::string(reinterpret_cast<const char*>(data), size), "fuzz.xls");
        for (std::size_t i = 0; i < book.sheet_names().size() && i < 4; ++i) {
            try {
                (void)book.read_rows(i, 64);
                (void)book.read_table(i, 1);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
