// core/text.h: the product's one notion of Unicode text rules.
// "White space" everywhere means the characters with Unicode's White_Space property (one table
// here: utf8proc has no such property and iswspace misses the no-break spaces). Lower-casing is
// Unicode's simple lower-case mapping. Letters, decimal digits and "_" are word characters.
// All functions take and give UTF-8; invalid bytes never make them fail.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platewise::text {

// True for the White_Space code points: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);
bool is_letter(char32_t c);        // Unicode general category L*
bool is_decimal_digit(char32_t c); // Unicode general category Nd
bool is_word_char(char32_t c);     // letter, decimal digit or '_'

struct DecodedChar
{
    char32_t code_point; // U+FFFD for an invalid sequence
    std::size_t length;  // bytes consumed, at least 1
};

// Decodes the code point starting at byte `pos` (pos < text.size()).
DecodedChar decode_at(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t c);

// Removes white space from both ends.
std::string trim(std::string_view text);
std::string_view trim_view(std::string_view text);

// Unicode simple lower-case mapping, code point by code point.
std::string to_lower(std::string_view text);

// Number of code points (an invalid byte counts as one).
std::size_t code_point_count(std::string_view text);

// UTF-8 decoding that drops invalid bytes: the result is valid UTF-8.
std::string drop_invalid_utf8(std::string_view bytes);

// True when the text is valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

} // namespace platewise::text
