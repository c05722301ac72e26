// EDL text: the event reader and the frame-rate and drop-frame detections.
#include "edit/edl_reader.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        // With the source ranges: the reading that does the most with the text.
        (void)platewise::edit::extract_edl_clips(text, "fuzz.edl",
                                                 platewise::edit::SourceRanges::read);
    } catch (const std::exception&) {
    }
    (void)platewise::edit::detect_edl_frame_rate_in_text(text);
    (void)platewise::edit::detect_drop_frame_in_text(text);
    return 0;
}
