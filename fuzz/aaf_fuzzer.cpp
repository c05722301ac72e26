// An AAF file through the event reader, as an earlier cut to compare with is read.
#include "edit/aaf/aaf_reader.h"
#include "scratch_file.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = platewise::fuzzing::scratch_file(".aaf", data, size);
    try {
        // With the source ranges: every clip followed down its chain of mobs.
        (void)platewise::edit::read_aaf_events(path, platewise::edit::SourceRanges::read);
    } catch (const std::exception&) {
    }
    return 0;
}
