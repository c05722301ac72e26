#include "edit/timecode.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace platewise::edit {

namespace {

constexpr const char* unknown_timecode = "Unknown";

// Rounds to the nearest whole number, ties to even (23.976 -> 24, 24.5 -> 24, 25.5 -> 26).
// std::nearbyint follows the current rounding mode, which nothing in this program changes from
// round-to-nearest-even; std::round would send ties away from zero.
double round_half_even(double value)
{
    return std::nearbyint(value);
}

long long nominal_rate(double frame_rate)
{
    const double rounded = round_half_even(frame_rate);
    // 2^62 keeps every later product checkable without overflowing the check itself.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 0x1p62) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", frame_rate);
        throw TimecodeError(std::string("Invalid frame rate: ") + buffer);
    }
    return static_cast<long long>(rounded);
}

[[noreturn]] void throw_bad_timecode(std::string_view timecode)
{
    throw TimecodeError("Invalid timecode \"" + std::string(timecode) +
                        "\": expected four whole numbers joined by colons");
}

[[noreturn]] void throw_too_large(std::string_view timecode)
{
    throw TimecodeError("Timecode \"" + std::string(timecode) + "\" is too large to count");
}

// One field: an optional "-" and one or more ASCII digits, nothing else.
long long parse_field(std::string_view field, std::string_view timecode)
{
    std::size_t pos = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (negative) {
        pos = 1;
    }
    if (pos == field.size()) {
        throw_bad_timecode(timecode);
    }
    long long value = 0;
    for (; pos < field.size(); ++pos) {
        const char c = field[pos];
        if (c < '0' || c > '9') {
            throw_bad_timecode(timecode);
        }
        if (__builtin_mul_overflow(value, 10LL, &value) ||
            __builtin_sub_overflow(value, static_cast<long long>(c - '0'), &value)) {
            throw_too_large(timecode);
        }
    }
    // Accumulated as a negative number so that the most negative value parses too.
    if (!negative && __builtin_mul_overflow(value, -1LL, &value)) {
        throw_too_large(timecode);
    }
    return value;
}

// Division rounding toward minus infinity and the matching remainder, whose sign follows the
// divisor (never negative for a positive rate). Done in 128 bits: every operand here is a
// 64-bit count or a product of one with 3600, so nothing can overflow.
// __extension__ keeps -Wpedantic quiet about the GCC/Clang type.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UnsignedWide;

Wide floor_div(Wide a, Wide b)
{
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

Wide floor_mod(Wide a, Wide b)
{
    Wide r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) {
        r += b;
    }
    return r;
}

// A whole number of up to 39 digits in decimal, at least two characters, zero-padded on the
// left after the sign: 5 -> "05", -1 -> "-1", 100 -> "100".
void append_field(std::string& out, Wide value)
{
    char digits[48];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = value < 0;
    // Digits from the magnitude as an unsigned number: the most negative value has none.
    UnsignedWide magnitude = negative ? UnsignedWide{0} - static_cast<UnsignedWide>(value)
                                      : static_cast<UnsignedWide>(value);
    do {
        *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        *--p = '-';
    } else if (end - p < 2) {
        *--p = '0';
    }
    out.append(p, static_cast<std::size_t>(end - p));
}

std::string join_fields(Wide hours, Wide minutes, Wide seconds, Wide frames)
{
    std::string text;
    append_field(text, hours);
    text.push_back(':');
    append_field(text, minutes);
    text.push_back(':');
    append_field(text, seconds);
    text.push_back(':');
    append_field(text, frames);
    return text;
}

// Frames skipped at the start of each minute (except every tenth) in drop-frame counting at
// this nominal rate, or 0 where drop-frame counting does not exist. 29.97 drops 2 labels a
// minute, so that ten minutes of labels (18000 at 30) match the 17982 frames that 29.97 shows
// in ten minutes; 59.94 and 119.88 drop 4 and 8 for the same reason.
long long dropped_per_minute(long long nominal, bool drop_frame)
{
    if (!drop_frame || (nominal != 30 && nominal != 60 && nominal != 120)) {
        return 0;
    }
    return nominal / 15;
}

// The label of frame `count` at a non-zero nominal rate n: HH, MM, SS and FF, each division
// rounding down. With drop-frame counting (dropped > 0, count not negative) the count is first
// moved past the labels skipped so far, then labelled like any other.
std::string label_of(Wide count, long long n, long long dropped)
{
    if (dropped > 0 && count >= 0) {
        const Wide per_ten_minutes = Wide{600} * n - 9 * dropped; // only the first minute full
        const Wide per_minute = Wide{60} * n - dropped;
        const Wide tens = count / per_ten_minutes;
        const Wide into_ten = count % per_ten_minutes;
        Wide skipped = 9 * dropped * tens;
        if (into_ten >= dropped) {
            skipped += dropped * ((into_ten - dropped) / per_minute);
        }
        count += skipped;
    }
    const Wide ff = floor_mod(count, n);
    const Wide ss = floor_mod(floor_div(count, n), 60);
    const Wide mm = floor_mod(floor_div(count, Wide{60} * n), 60);
    const Wide hh = floor_div(count, Wide{3600} * n);
    return join_fields(hh, mm, ss, ff);
}

} // namespace

std::string frames_to_timecode(std::optional<double> frames,
                               std::optional<double> frame_rate,
                               bool drop_frame)
{
    if (!frames || !std::isfinite(*frames)) {
        return unknown_timecode;
    }
    const double r = (!frame_rate || *frame_rate == 0.0) ? 25.0 : *frame_rate;
    const double rounded_rate = round_half_even(r);
    if (!std::isfinite(rounded_rate) || rounded_rate == 0.0 || std::fabs(rounded_rate) > 0x1p62) {
        return unknown_timecode;
    }
    const auto n = static_cast<long long>(rounded_rate);
    // A count between frames is taken to the nearest frame (12.5 -> 12, 13.5 -> 14). Beyond
    // 2^126 frames (10^29 years at 25) the count leaves the exact 128-bit arithmetic.
    const double count = round_half_even(*frames);
    if (std::fabs(count) > 0x1p126) {
        return unknown_timecode;
    }
    return label_of(static_cast<Wide>(count), n, dropped_per_minute(n, drop_frame));
}

long long timecode_to_frames(std::string_view timecode, double frame_rate, bool drop_frame)
{
    const long long n = nominal_rate(frame_rate);
    // A fifth field is enough to know the text is not a timecode; no allocation, as a long
    // source reads two timecodes per event.
    std::array<std::string_view, 5> parts;
    std::size_t count_of_parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = timecode.find(':', start);
        parts[count_of_parts++] = timecode.substr(
            start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (colon == std::string_view::npos || count_of_parts > 4) {
            break;
        }
        start = colon + 1;
    }
    if (count_of_parts != 4) {
        throw_bad_timecode(timecode);
    }
    const long long hh = parse_field(parts[0], timecode);
    const long long mm = parse_field(parts[1], timecode);
    const long long ss = parse_field(parts[2], timecode);
    const long long ff = parse_field(parts[3], timecode);
    // FF + n * (SS + 60 * (MM + 60 * HH)); fields are not range-checked on purpose: a frame
    // field of n or more simply adds its value.
    long long minutes = 0;
    long long count = 0;
    if (__builtin_mul_overflow(hh, 60LL, &minutes) ||
        __builtin_add_overflow(minutes, mm, &minutes) ||
        __builtin_mul_overflow(minutes, 60LL, &count) ||
        __builtin_add_overflow(count, ss, &count) || __builtin_mul_overflow(count, n, &count) ||
        __builtin_add_overflow(count, ff, &count)) {
        throw_too_large(timecode);
    }
    // Drop-frame labels: every minute since 00:00 that is not a tenth minute skipped n / 15
    // labels at its start.
    if (const long long dropped = dropped_per_minute(n, drop_frame)) {
        const auto skipped = static_cast<long long>(dropped * (minutes - floor_div(minutes, 10)));
        if (__builtin_sub_overflow(count, skipped, &count)) {
            throw_too_large(timecode);
        }
    }
    return count;
}

std::string compute_mid_timecode(std::string_view in_tc,
                                 std::string_view out_tc,
                                 double frame_rate,
                                 bool drop_frame)
{
    const long long in = timecode_to_frames(in_tc, frame_rate, drop_frame);
    const long long out = timecode_to_frames(out_tc, frame_rate, drop_frame);
    return mid_timecode_of_frames(in, out, frame_rate, drop_frame);
}

std::string mid_timecode_of_frames(long long in, long long out, double frame_rate, bool drop_frame)
{
    const long long n = nominal_rate(frame_rate);
    if (n == 0) {
        throw TimecodeError("Invalid frame rate: its nominal rate is 0");
    }
    // The middle, rounded down; the sum of two 64-bit counts fits in 128 bits.
    const Wide mid = floor_div(Wide{in} + Wide{out}, 2);
    return label_of(mid, n, dropped_per_minute(n, drop_frame));
}

} // namespace platewise::edit
