/*
 * Classifies, decodes, trims, lowercases, counts and cleans UTF-8 text with utf8proc. decode_at is
 * the shared step: it turns the bytes at a position into one code point and its byte length. For
 * an invalid or cut-off sequence it gives U+FFFD with length 1, so each loop built on it advances
 * at least one byte. Letters and digits are judged by Unicode general category, white space by a
 * fixed list of code points.
 */
#include "core/text.h"

#include <utf8proc.h>

namespace platewise::text {

bool is_white_space(char32_t c)
{
    // Unicode's White_Space property, complete as of Unicode 15.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

namespace {

utf8proc_category_t category_of(char32_t c)
{
    // Values above U+10FFFF are not code points; treating them as unassigned (Cn) keeps them away
    // from utf8proc and makes the letter and digit tests answer false.
    if (c > 0x10FFFF) {
        return UTF8PROC_CATEGORY_CN;
    }
    return utf8proc_category(static_cast<utf8proc_int32_t>(c));
}

} // namespace

bool is_letter(char32_t c)
{
    switch (category_of(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
        return true;
    default:
        return false;
    }
}

bool is_decimal_digit(char32_t c)
{
    return category_of(c) == UTF8PROC_CATEGORY_ND;
}

bool is_word_char(char32_t c)
{
    return c == U'_' || is_letter(c) || is_decimal_digit(c);
}

// Callers keep pos below text.size(); every loop in this file checks that before decoding.
DecodedChar decode_at(std::string_view text, std::size_t pos)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos);
    utf8proc_int32_t cp = 0;
    const auto remaining = static_cast<utf8proc_ssize_t>(text.size() - pos);
    const utf8proc_ssize_t n = utf8proc_iterate(bytes, remaining, &cp);
    // Any decode error is reported as U+FFFD of length 1, so the caller steps over just one bad
    // byte and resynchronises on the next.
    if (n <= 0) {
        return {0xFFFD, 1};
    }
    return {static_cast<char32_t>(cp), static_cast<std::size_t>(n)};
}

void append_utf8(std::string& out, char32_t c)
{
    // Four bytes hold the longest UTF-8 sequence.
    utf8proc_uint8_t buffer[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

std::string_view trim_view(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const DecodedChar d = decode_at(text, begin);
        if (!is_white_space(d.code_point)) {
            break;
        }
        begin += d.length;
    }
    // end marks the byte after the last non-white-space character. Starting it at begin makes an
    // all-white-space text give an empty view. Example: " a " gives begin 1 and end 2, so the view
    // is "a".
    std::size_t end = begin;
    std::size_t pos = begin;
    while (pos < text.size()) {
        const DecodedChar d = decode_at(text, pos);
        pos += d.length;
        if (!is_white_space(d.code_point)) {
            end = pos;
        }
    }
    return text.substr(begin, end - begin);
}

std::string trim(std::string_view text)
{
    return std::string(trim_view(text));
}

std::string to_lower(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            // ASCII fast path: the simple mapping of ASCII is ASCII.
            out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32)
                                                     : static_cast<char>(byte));
            ++pos;
            continue;
        }
        const DecodedChar d = decode_at(text, pos);
        // Only a decode failure has length 1 here: a real U+FFFD takes three bytes and goes
        // through the case mapping like any other character.
        if (d.code_point == 0xFFFD && d.length == 1) {
            out.push_back(text[pos]); // keep an invalid byte as it was
        } else {
            append_utf8(out, static_cast<char32_t>(
                                 utf8proc_tolower(static_cast<utf8proc_int32_t>(d.code_point))));
        }
        pos += d.length;
    }
    return out;
}

std::size_t code_point_count(std::string_view text)
{
    std::size_t count = 0;
    // An invalid byte counts as one code point, because decode_at steps over it with length 1.
    for (std::size_t pos = 0; pos < text.size(); pos += decode_at(text, pos).length) {
        ++count;
    }
    return count;
}

std::string drop_invalid_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const unsigned char byte = static_cast<unsigned char>(bytes[pos]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++pos;
            continue;
        }
        const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data() + pos);
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n =
            utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(bytes.size() - pos), &cp);
        if (n <= 0) {
            ++pos; // drop one invalid byte and resynchronise on the next
            continue;
        }
        // A valid sequence is copied byte for byte, not re-encoded.
        out.append(bytes.substr(pos, static_cast<std::size_t>(n)));
        pos += static_cast<std::size_t>(n);
    }
    return out;
}

// Unlike drop_invalid_utf8, this answers false at the first invalid sequence. ASCII bytes skip the
// decoder.
bool is_valid_utf8(std::string_view bytes)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data() + pos);
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n =
            utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(bytes.size() - pos), &cp);
        if (n <= 0) {
            return false;
        }
        pos += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platewise::text
