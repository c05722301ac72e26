#include "edit/timecode.h"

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

// A whole-valued double written in decimal with at least two characters, zero-padded on the
// left after the sign: 5 -> "05", -1 -> "-1", 100 -> "100". "%.0f" prints the exact value of
// the double, so hours far beyond the range of a 64-bit integer still come out digit for digit.
void append_field(std::string& out, double value)
{
    value += 0.0; // -0.0 + 0.0 is +0.0: a negative zero is written as "00"
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, "%02.0f", value);
    out.append(buffer, static_cast<std::size_t>(n));
}

void append_field(std::string& out, long long value)
{
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%02lld", value);
    out.append(buffer, static_cast<std::size_t>(n));
}

template <typename T> std::string join_fields(T hours, T minutes, T seconds, T frames)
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
// divisor (never negative for a positive rate).
long long floor_div(long long a, long long b)
{
    if (b == -1 && a == std::numeric_limits<long long>::min()) {
        throw TimecodeError("Timecode is too large to count");
    }
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

long long floor_mod(long long a, long long b)
{
    if (b == -1) {
        return 0; // and a % -1 would overflow for the most negative a
    }
    long long r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) {
        r += b;
    }
    return r;
}

} // namespace

std::string frames_to_timecode(std::optional<double> frames, std::optional<double> frame_rate)
{
    if (!frames) {
        return unknown_timecode;
    }
    // Every step is plain IEEE double arithmetic in this order; results for 23.976, 29.97 and
    // 59.94 depend on it (1800 frames at 29.97 give 00:01:00:02, not 00:01:00:00).
    const double r = (!frame_rate || *frame_rate == 0.0) ? 25.0 : *frame_rate;
    double t = *frames / r;
    if (!std::isfinite(t) || !std::isfinite(r)) {
        return unknown_timecode;
    }
    double hours = std::floor(t / 3600);
    t = t - hours * 3600;
    double minutes = std::floor(t / 60);
    t = t - minutes * 60;
    double seconds = std::trunc(t);
    const double fraction = t - seconds;
    double frame = round_half_even(fraction * r);
    if (!std::isfinite(t) || !std::isfinite(frame)) {
        return unknown_timecode;
    }
    // A fraction just under a whole second rounds up to a full second's worth of frames: carry
    // it rather than write a frame field equal to the rate (538/539 frames at 29.97).
    if (frame >= round_half_even(r)) {
        frame = 0;
        seconds += 1;
        if (seconds >= 60) {
            seconds = 0;
            minutes += 1;
            if (minutes >= 60) {
                minutes = 0;
                hours += 1;
            }
        }
    }
    return join_fields(hours, minutes, seconds, frame);
}

long long timecode_to_frames(std::string_view timecode, double frame_rate)
{
    const long long n = nominal_rate(frame_rate);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = timecode.find(':', start);
        parts.push_back(timecode.substr(
            start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos || parts.size() > 4) {
            break;
        }
        start = colon + 1;
    }
    if (parts.size() != 4) {
        throw_bad_timecode(timecode);
    }
    const long long hh = parse_field(parts[0], timecode);
    const long long mm = parse_field(parts[1], timecode);
    const long long ss = parse_field(parts[2], timecode);
    const long long ff = parse_field(parts[3], timecode);
    // FF + n * (SS + 60 * (MM + 60 * HH)); fields are not range-checked on purpose: a frame
    // field of n or more simply adds its value.
    long long count = 0;
    if (__builtin_mul_overflow(hh, 60LL, &count) || __builtin_add_overflow(count, mm, &count) ||
        __builtin_mul_overflow(count, 60LL, &count) || __builtin_add_overflow(count, ss, &count) ||
        __builtin_mul_overflow(count, n, &count) || __builtin_add_overflow(count, ff, &count)) {
        throw_too_large(timecode);
    }
    return count;
}

std::string compute_mid_timecode(std::string_view in_tc, std::string_view out_tc, double frame_rate)
{
    const long long n = nominal_rate(frame_rate);
    const long long in = timecode_to_frames(in_tc, frame_rate);
    const long long out = timecode_to_frames(out_tc, frame_rate);
    if (n == 0) {
        throw TimecodeError("Invalid frame rate: its nominal rate is 0");
    }
    // floor((in + out) / 2) without overflowing the sum.
    const long long mid =
        floor_div(in, 2) + floor_div(out, 2) + (floor_mod(in, 2) + floor_mod(out, 2)) / 2;
    long long per_minute = 0;
    long long per_hour = 0;
    if (__builtin_mul_overflow(n, 60LL, &per_minute) ||
        __builtin_mul_overflow(n, 3600LL, &per_hour)) {
        throw TimecodeError("Invalid frame rate: too large");
    }
    const long long ff = floor_mod(mid, n);
    const long long ss = floor_mod(floor_div(mid, n), 60);
    const long long mm = floor_mod(floor_div(mid, per_minute), 60);
    const long long hh = floor_div(mid, per_hour);
    return join_fields(hh, mm, ss, ff);
}

} // namespace platewise::edit
