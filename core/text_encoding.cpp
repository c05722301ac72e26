/*
 * Turns bytes in an unknown encoding into UTF-8. detect_encoding passes the first
 * encoding_sample_size bytes to uchardet and returns the charset name it reports. decode_strictly
 * converts the whole input with iconv, enlarging its output buffer until all input is consumed. At
 * the first invalid or truncated sequence it throws Error with the byte offset. The two functions
 * share no state; the error text assumes the detector's name is what gets passed as `encoding`.
 */
#include "core/text_encoding.h"

#include "core/error.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <memory>

namespace platewise {

namespace {

// Lets a unique_ptr close the iconv handle on every exit from decode_strictly, including the
// throws inside the conversion loop.
struct IconvCloser
{
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

} // namespace

std::optional<std::string> detect_encoding(std::string_view bytes)
{
    const std::string_view sample = bytes.substr(0, encoding_sample_size);
    uchardet_t detector = uchardet_new();
    if (detector == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> name;
    // A nonzero return from uchardet_handle_data leaves `name` empty, and the detector is still
    // deleted below.
    if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        if (charset != nullptr && *charset != '\0') {
            name = charset;
        }
    }
    uchardet_delete(detector);
    return name;
}

std::string decode_strictly(std::string_view bytes,
                            const std::string& encoding,
                            const std::string& display_name)
{
    const iconv_t raw = iconv_open("UTF-8", encoding.c_str());
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        throw Error(display_name + ": the text encoding " + encoding +
                    " named by the encoding detector cannot be decoded");
    }
    const std::unique_ptr<void, IconvCloser> handle(raw);

    std::string out;
    // This is only a first guess at the output size; E2BIG below doubles the buffer, so the guess
    // only changes how many resizes happen.
    out.resize(bytes.size() * 2 + 16);
    // iconv takes a non-const input pointer but never writes through it.
    char* in_ptr = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    std::size_t out_used = 0;
    while (in_left > 0) {
        char* out_ptr = out.data() + out_used;
        std::size_t out_left = out.size() - out_used;
        const std::size_t result = iconv(raw, &in_ptr, &in_left, &out_ptr, &out_left);
        // iconv moves out_ptr forward, so the used count is recomputed after each call; out_ptr is
        // rebuilt from out.data() on each pass because a resize may move the buffer.
        out_used = out.size() - out_left;
        if (result != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // This is the count of bytes consumed before the failing sequence. For example, 10 input
        // bytes with 3 left gives byte 7.
        const std::size_t offset = bytes.size() - in_left;
        if (errno == EINVAL) {
            throw Error(display_name + ": the text ends inside a character of the encoding " +
                        encoding + " (byte " + std::to_string(offset) + ")");
        }
        throw Error(display_name + ": byte " + std::to_string(offset) +
                    " is not valid in the text encoding " + encoding);
    }
    // Drops the unused tail left by the doubling.
    out.resize(out_used);
    return out;
}

} // namespace platewise
