// edit/timecode.h: frame counts <-> "HH:MM:SS:FF" text.
// Every function here counts with the nominal rate, the frame rate rounded to a whole number
// (23.976 -> 24, 29.97 -> 30), because that is how editing applications label frames: frame
// 86400 of a 23.976 timeline is 01:00:00:00, although it is shown 3603.6 seconds after frame 0.
// Labels are never clock time.
//
// Drop-frame labels (SMPTE) apply only when asked for and only at nominal 30, 60 and 120:
// n / 15 frame numbers (2 at 30) are skipped at the start of every minute except each tenth,
// so 00:00:59:29 at 29.97 drop-frame is followed by 00:01:00:02. Other rates ignore the flag.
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

// The label of frame `frames` (a count from 00:00:00:00) at the nominal rate; drop-frame
// labels when drop_frame is set, the nominal rate is 30, 60 or 120 and the count is not
// negative. A count with a fraction is first rounded to the nearest frame, ties to even.
// Hours are not wrapped; a negative count gives a negative hours field and non-negative
// minutes, seconds and frames (-1 at 25 is -1:59:59:24). An absent or zero rate means 25.0.
// "Unknown" for an absent or non-finite count, a rate whose nominal rate is not a positive
// whole number, or a count beyond 2^126 frames; never throws.
std::string frames_to_timecode(std::optional<double> frames,
                               std::optional<double> frame_rate = 25.0,
                               bool drop_frame = false);

// The frame count of a label at the nominal rate: FF + n * (SS + 60 * (MM + 60 * HH)), fields
// not range-checked. With drop_frame at nominal 30, 60 or 120 the label is read as a drop-frame
// label: n / 15 frames fewer for every minute since 00:00 that is not a tenth minute.
// Throws TimecodeError unless the text is four whole numbers joined by colons, or when the
// nominal rate is not finite.
long long timecode_to_frames(std::string_view timecode, double frame_rate, bool drop_frame = false);

// The middle frame, rounded down, so a one-frame event keeps its marker on it. With
// drop_frame, in and out are read and the middle is written as drop-frame labels, so a marker
// never lands on a label that drop-frame counting skips.
// Throws TimecodeError when either timecode cannot be read or the nominal rate is 0.
std::string compute_mid_timecode(std::string_view in_tc,
                                 std::string_view out_tc,
                                 double frame_rate = 25.0,
                                 bool drop_frame = false);

// The same middle for frame counts already read at frame_rate and drop_frame, for callers
// that hold them (the pairing reads every event's timecodes once).
// Throws TimecodeError when the nominal rate is 0.
std::string mid_timecode_of_frames(long long in,
                                   long long out,
                                   double frame_rate = 25.0,
                                   bool drop_frame = false);

} // namespace platewise::edit
