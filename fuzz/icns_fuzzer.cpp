// The icon file: its entries and the PNG sizes inside them.
#include "help/icns.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platewise::help;
    try {
        const std::vector<IcnsEntry> entries =
            parse_icns(std::string_view(reinterpret_cast<const char*>(data), size), "icon.icns");
        (void)largest_png_entry(entries);
    } catch (const std::exception&) {
    }
    (void)png_size(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
