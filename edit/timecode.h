// edit/timecode.h: frame counts <-> "HH:MM:SS:FF" text.
// frames_to_timecode divides by the real rate; timecode_to_frames and compute_mid_timecode
// count with the nominal (rounded) rate. At 29.97 the two disagree on purpose: keep both.
#pragma once
#include "core/error.h"

#include <optional>
#include <string>
#include <string_view>

namespace platewise::edit {

struct TimecodeError : Error
{
    using Error::Error;
};

// "Unknown" for an absent count or when no timecode can be computed; never throws.
// An absent or zero rate means 25.0.
std::string frames_to_timecode(std::optional<double> frames,
                               std::optional<double> frame_rate = 25.0);

// Throws TimecodeError unless the text is four whole numbers joined by colons.
long long timecode_to_frames(std::string_view timecode, double frame_rate);

// The middle frame, rounded down, so a one-frame event keeps its marker on it.
// Throws TimecodeError when either timecode cannot be read.
std::string compute_mid_timecode(std::string_view in_tc,
                                 std::string_view out_tc,
                                 double frame_rate = 25.0);

} // namespace platewise::edit
