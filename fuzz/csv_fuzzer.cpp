// A list saved as delimited text through the workbook reader's entry over bytes: encoding,
// delimiter choice, quoting and the bounds, as rows and as a table. The first byte picks the
// name, so both the .csv delimiter choice and the .tsv rule are reached.
#include "workbook/workbook.h"

#include <exception>
#include <string>

using namespace platewise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const char* name = (data[0] & 0x01) != 0 ? "fuzz.tsv" : "fuzz.csv";
    try {
        const workbook::Workbook book = workbook::Workbook::from_bytes(
            std::string(reinterpret_cast<const char*>(data) + 1, size - 1), name);
        (void)book.read_rows(0, 64);
        (void)book.read_table(0, 1);
    } catch (const std::exception&) {
    }
    return 0;
}
