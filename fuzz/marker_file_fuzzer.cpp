// Marker file bytes (Avid text or XML, Resolve marker EDL, Premiere export): decoding, the choice
// of format by content and the reader it picks, as a marker file beside an edit is read.
#include "edit/marker_file.h"

#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platewise::edit;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        (void)read_marker_text(bytes, "fuzz.txt");
    } catch (const std::exception&) {
    }
    return 0;
}
