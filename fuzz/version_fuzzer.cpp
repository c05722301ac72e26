// The version record (a property list) read for the About window.
#include "help/version.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        (void)platewise::help::version_from_property_list(
            std::string_view(reinterpret_cast<const char*>(data), size), "Info.plist");
    } catch (const std::exception&) {
    }
    return 0;
}
