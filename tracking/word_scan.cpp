/*
 * Decodes UTF-8 text into code points and scans it for whole-word phrases over already lower-cased
 * text. contains_whole_phrase tries each start that sits on a word boundary, lets match_parts_at
 * match the parts with greedy white space between them, then checks the end boundary; the handle,
 * deadline and shot-word tests are built on it. is_shot_heading works differently: it consumes
 * words from the front and requires what remains to be exactly one allowed ending.
 */
#include "tracking/word_scan.h"

#include "core/text.h"

#include <algorithm>
#include <iterator>

namespace platewise::tracking {

std::u32string decode_code_points(std::string_view text)
{
    std::u32string out;
    // Each decoded code point consumes at least one byte, so the byte count bounds the output size
    // and one reservation suffices.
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
    // White space is skipped only before the second and later parts. For example, "plate  id" with
    // {"plate", "id"} goes 0 to 5, skips two spaces to 7, matches "id" to 9 and returns 9.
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
        // A start preceded by a word character is not a word start, so "update" never yields
        // "date" at position 2.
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
        // The end must also be a boundary: "dates" matches "date" up to the "s", a word character,
        // so it does not count.
        if (end == text.size() || !text::is_word_char(text[end])) {
            return true;
        }
    }
    return false;
}

bool is_shot_heading(std::u32string_view lowered)
{
    // Each word is taken with the white space after it; the rest must then be exactly one of
    // the words that may end the heading.
    const auto take = [&lowered](std::u32string_view word) {
        if (!lowered.starts_with(word)) {
            return false;
        }
        lowered.remove_prefix(word.size());
        while (!lowered.empty() && text::is_white_space(lowered.front())) {
            lowered.remove_prefix(1);
        }
        return true;
    };
    // A failed take leaves `lowered` untouched, so "vfx" is optional and "plate" is tried from the
    // same place after "shot" fails. For example, "vfx shot no." becomes "shot no.", then "no.",
    // which is in the endings.
    const bool vfx = take(U"vfx");
    if (take(U"shot")) {
        constexpr std::u32string_view endings[] = {U"",  U"name", U"code", U"id",
                                                   U"#", U"no",   U"no."};
        return std::find(std::begin(endings), std::end(endings), lowered) != std::end(endings);
    }
    if (take(U"plate")) {
        return lowered == U"id";
    }
    // Without "vfx", a bare "id" is not a shot heading.
    return vfx && lowered == U"id";
}

bool is_handle_heading(std::u32string_view lowered)
{
    return contains_whole_phrase(lowered, {U"handle"}) ||
           contains_whole_phrase(lowered, {U"handles"}) ||
           contains_whole_phrase(lowered, {U"hdl"}) || contains_whole_phrase(lowered, {U"hdls"}) ||
           contains_whole_phrase(lowered, {U"head", U"/", U"tail"}) ||
           contains_whole_phrase(lowered, {U"head", U"+", U"tail"}) || lowered == U"hl";
}

bool names_deadline_or_estimate(std::u32string_view lowered)
{
    constexpr std::u32string_view words[] = {
        U"eta",        U"etas",      U"due",     U"deadline", U"deadlines", U"delivery",
        U"deliveries", U"target",    U"targets", U"bid",      U"bids",      U"estimate",
        U"estimates",  U"estimated", U"est",     U"md",       U"mds",
    };
    for (const std::u32string_view word : words) {
        if (contains_whole_phrase(lowered, {word})) {
            return true;
        }
    }
    return false;
}

bool contains_shot_word(std::u32string_view lowered, bool include_pull_id)
{
    // "shot" alone already covers "shot name"; "pull id" is added only on request.
    return contains_whole_phrase(lowered, {U"plate", U"id"}) ||
           contains_whole_phrase(lowered, {U"shot", U"name"}) ||
           contains_whole_phrase(lowered, {U"shot"}) ||
           (include_pull_id && contains_whole_phrase(lowered, {U"pull", U"id"}));
}

} // namespace platewise::tracking
