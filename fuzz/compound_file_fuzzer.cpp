// The compound-file container: every entry's name, path and children, every stream's content.
#include "core/compound_file.h"

#include <exception>

// The driver opens the name check and four kinds of entry read on one container, in the order a
// reader would meet them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using platewise::CompoundFile;
    // The outer try covers construction: bytes the container cannot parse throw here and end this
    // input.
    try {
        const CompoundFile file(std::vector<std::uint8_t>(data, data + size), "fuzz.aaf");
        // A failed name check is caught by itself, so the walk over entries below still runs on
        // the same file.
        try {
            file.check_directory_names();
        } catch (const std::exception&) {
        }
        // Ids stop at 256, so one input never walks more than 256 entries however many the file
        // reports.
        for (CompoundFile::EntryId id = 0; id < file.entry_count() && id < 256; ++id) {
            // Each entry has its own try, so a bad entry does not stop the ones after it.
            try {
                (void)file.path(id);
                if (file.is_storage(id)) {
                    (void)file.children(id);
                    (void)file.child(id, u"Header");
                } else if (file.is_stream(id)) {
                    (void)file.read_stream(id);
                }
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
