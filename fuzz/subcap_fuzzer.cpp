// SubCap bytes: encoding detection, strict decoding and the cue parser, as a source is read.
#include "core/text_encoding.h"
#include "edit/subcap_reader.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platewise;
    using namespace platewise::edit;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::optional<std::string> encoding = detect_encoding(bytes);
        const std::string text = decode_strictly(bytes, encoding.value_or("UTF-8"), "fuzz.sub");
        (void)parse_subcap_text(text, "fuzz.sub");
    } catch (const std::exception&) {
    }
    return 0;
}
