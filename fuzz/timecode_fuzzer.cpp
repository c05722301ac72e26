// Timecode text: the input is "IN|OUT|RATE", split on the first two bars.
#include "edit/timecode.h"

#include <charconv>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platewise::edit;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t first = text.find('|');
    // Without a first bar there is no second one, and the search starts past the first bar so it
    // cannot find the same bar twice.
    const std::size_t second = first == std::string_view::npos ? first : text.find('|', first + 1);
    const std::string_view in_tc = text.substr(0, first);
    // With no bar the whole text is both in and out; with one bar, second is npos and the huge
    // count substr gets is cut to the rest, so "A|B" gives out "B".
    const std::string_view out_tc =
        first == std::string_view::npos ? text : text.substr(first + 1, second - first - 1);
    // Stays 25 when there is no rate part or from_chars parses nothing, since it leaves the value
    // unchanged on failure.
    double rate = 25.0;
    if (second != std::string_view::npos) {
        const std::string_view rate_text = text.substr(second + 1);
        std::from_chars(rate_text.data(), rate_text.data() + rate_text.size(), rate);
    }
    // A separate try for each call, so a throw from the first still lets the mid-timecode run.
    try {
        (void)timecode_to_frames(in_tc, rate);
    } catch (const std::exception&) {
    }
    try {
        (void)compute_mid_timecode(in_tc, out_tc, rate);
    } catch (const std::exception&) {
    }
    (void)frames_to_timecode(static_cast<double>(size) * 1000.5, rate);
    return 0;
}
