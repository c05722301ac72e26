#include "tracking/word_scan.h"

#include "core/text.h"

namespace platewise::tracking {

std::u32string decode_code_points(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const text::DecodedChar decoded = text::decode_at(text, pos);
        out.push_back(decoded.code_point);
        pos += decoded.length;
    }
    return out;
}

namespace {

// Length matched by the phrase at `start`, or npos; no boundary checks here.
std::size_t match_parts_at(std::u32string_view text,
                           std::size_t start,
                           std::initializer_list<std::u32string_view> parts)
{
    std::size_t pos = start;
    bool first = true;
    for (std::u32string_view part : parts) {
        if (!first) {
            while (pos < text.size() && text::is_white_space(text[pos])) {
                ++pos;
            }
        }
        first = false;
        if (text.substr(pos, part.size()) != part) {
            return std::u32string_view::npos;
        }
        pos += part.size();
    }
    return pos - start;
}

} // namespace

bool contains_whole_phrase(std::u32string_view text,
                           std::initializer_list<std::u32string_view> parts)
{
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (start > 0 && text::is_word_char(text[start - 1])) {
            continue;
        }
        const std::size_t length = match_parts_at(text, start, parts);
        if (length == std::u32string_view::npos) {
            continue;
        }
        // White space between the parts is greedy, and the part after it starts with a letter,
        // so no shorter match could end at a different boundary: one try per start suffices.
        const std::size_t end = start + length;
        if (end == text.size() || !text::is_word_char(text[end])) {
            return true;
        }
    }
    return false;
}

bool contains_shot_word(std::u32string_view lowered, bool include_pull_id)
{
    return contains_whole_phrase(lowered, {U"plate", U"id"}) ||
           contains_whole_phrase(lowered, {U"shot", U"name"}) ||
           contains_whole_phrase(lowered, {U"shot"}) ||
           (include_pull_id && contains_whole_phrase(lowered, {U"pull", U"id"}));
}

} // namespace platewise::tracking
