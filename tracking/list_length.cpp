/*
 * Parses a tracking list's length cells into ListLength values and finds the column that holds
 * them. find_length_column tests each heading with is_length_heading, which folds it (trimmed,
 * lower-cased, inner white space made one space) and compares it with a fixed set of names.
 * list_length picks a parser by the cell's type: whole numbers and integral reals go to
 * counted_frames, text with a colon to the timecode parser, and other text to the digits-and-unit
 * parser.
 */
#include "tracking/list_length.h"

#include "core/text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace platewise::tracking {

namespace {

// Folded headings are compared against these, so each entry is lower-case with single spaces.
constexpr std::string_view length_headings[] = {
    "frames",     "frame count", "frame length", "cut length", "cut duration",
    "cut frames", "duration",    "length",       "dur",        "shot length",
};

// Matched whole after lower-casing: "51 Fr" passes, "51 fram" does not.
constexpr std::string_view frame_units[] = {"frames", "fr", "f"};

// The heading lower-cased with every run of white space inside it made one space.
std::string folded_heading(std::string_view heading)
{
    // Trimming first means runs are only folded between words: "  Cut \t Length " gives "cut
    // length".
    const std::string lowered = text::to_lower(text::trim(heading));
    std::string folded;
    bool in_space = false;
    for (std::size_t pos = 0; pos < lowered.size();) {
        const text::DecodedChar decoded = text::decode_at(lowered, pos);
        if (text::is_white_space(decoded.code_point)) {
            in_space = true;
        } else {
            if (in_space) {
                folded.push_back(' ');
                in_space = false;
            }
            folded.append(lowered, pos, decoded.length);
        }
        pos += decoded.length;
    }
    return folded;
}

bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<ListLength> counted_frames(long long frames)
{
    // Zero and negative counts are refused as well as anything past the ceiling.
    if (frames < 1 || frames > most_list_frames) {
        return std::nullopt;
    }
    return ListLength{frames, {}};
}

// "51", "51f", "51 fr", "51 Frames".
std::optional<ListLength> frames_of_text(std::string_view text)
{
    std::size_t pos = 0;
    long long value = 0;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        if (value > most_list_frames) {
            return std::nullopt; // also keeps a long run of digits from overflowing
        }
        ++pos;
    }
    // No leading digit, as in "f51" or an empty cell, means no count.
    if (pos == 0) {
        return std::nullopt;
    }
    // Space between digits and unit is allowed: "51 Frames" leaves the unit "Frames".
    std::string_view unit = text::trim_view(text.substr(pos));
    if (!unit.empty()) {
        const std::string lowered = text::to_lower(unit);
        bool known = false;
        for (std::string_view frame_unit : frame_units) {
            known = known || lowered == frame_unit;
        }
        if (!known) {
            return std::nullopt;
        }
    }
    return counted_frames(value);
}

// "00:00:02:03" or "0:00:02;03": four fields of one or two ASCII digits.
std::optional<ListLength> duration_of_text(std::string_view text)
{
    std::array<int, 4> fields{};
    std::size_t field = 0;
    std::size_t digits = 0;
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        const bool end = pos == text.size();
        const char c = end ? '\0' : text[pos];
        if (!end && is_ascii_digit(c)) {
            // A third digit in any field refuses the text, so hours can be at most 99.
            if (++digits > 2) {
                return std::nullopt;
            }
            fields[field] = fields[field] * 10 + (c - '0');
            continue;
        }
        // Drop-frame lists write ";" before the frames: only there.
        const bool separator = c == ':' || (c == ';' && field == 2);
        // Refuses an empty field ("1::2:3"), any other character, a fifth field, and an end
        // reached before exactly four fields; "0:00:02;03" reads as {0, 0, 2, 3}.
        if (digits == 0 || (!end && (!separator || field == 3)) || (end && field != 3)) {
            return std::nullopt;
        }
        ++field;
        digits = 0;
    }
    if (fields[1] >= 60 || fields[2] >= 60) {
        return std::nullopt;
    }
    // Padding makes "0:0:2:3" and "00:00:02:03" equal as ListLength values.
    char canonical[16];
    std::snprintf(canonical, sizeof canonical, "%02d:%02d:%02d:%02d", fields[0], fields[1],
                  fields[2], fields[3]);
    return ListLength{0, canonical};
}

} // namespace

bool is_length_heading(std::string_view heading)
{
    const std::string folded = folded_heading(heading);
    for (std::string_view name : length_headings) {
        if (folded == name) {
            return true;
        }
    }
    return false;
}

std::optional<std::size_t> find_length_column(const std::vector<std::string>& columns)
{
    // The first match wins: {"Shot", "Duration", "Frames"} gives 1.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (is_length_heading(columns[i])) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<ListLength> list_length(const CellValue& value)
{
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        return counted_frames(*whole);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        // A whole number stored as a real (51.0) is a count; 50.5 frames is no length.
        if (!std::isfinite(*real) || *real != std::trunc(*real) || std::fabs(*real) > 1e9) {
            return std::nullopt;
        }
        return counted_frames(static_cast<long long>(*real));
    }
    if (const auto* text_value = std::get_if<std::string>(&value)) {
        const std::string_view trimmed = text::trim_view(*text_value);
        // Any colon routes to the timecode parser, so "51:" is refused rather than read as 51
        // frames.
        if (trimmed.find(':') != std::string_view::npos) {
            return duration_of_text(trimmed);
        }
        return frames_of_text(trimmed);
    }
    return std::nullopt; // missing, date-times, booleans
}

} // namespace platewise::tracking
