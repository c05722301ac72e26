// A whole workbook file (.xlsx or .xls, chosen by content) through the reader and the tracking
// list loader, as the application opens a chosen list.
#include "scratch_file.h"
#include "tracking/handle_detection.h"
#include "tracking/prefix_detection.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"

#include <exception>

using namespace platewise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzzing::scratch_file(PW_FUZZ_EXTENSION, data, size);
    try {
        const workbook::Workbook book = workbook::Workbook::open(path);
        for (std::size_t i = 0; i < book.sheet_names().size() && i < 4; ++i) {
            (void)book.read_rows(i, 64);
        }
        (void)tracking::load_tracking_dataframe(path, std::nullopt);
    } catch (const std::exception&) {
    }
    try {
        (void)tracking::detect_prefix(path);
        (void)tracking::detect_handles(path);
    } catch (const std::exception&) {
    }
    return 0;
}
