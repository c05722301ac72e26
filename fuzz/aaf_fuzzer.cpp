// An AAF file through the event reader, as a chosen source is read.
#include "edit/aaf/aaf_reader.h"
#include "fuzz/scratch_file.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = platewise::fuzzing::scratch_file(".aaf", data, size);
    try {
        (void)platewise::edit::read_aaf_events(path);
    } catch (const std::exception&) {
    }
    return 0;
}
