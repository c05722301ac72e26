// edit/marker_placement.h: which event a marker belongs to, by where it sits in the timeline.
// Shared by the EDL reader ("* LOC:" lines) and the AAF reader (markers on event slots).
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace platewise::edit {

// An event's frames in the timeline: in <= frame < out.
struct FrameRange
{
    long long in = 0;
    long long out = 0;

    bool holds(long long frame) const { return in <= frame && frame < out; }
};

inline constexpr std::size_t no_range = static_cast<std::size_t>(-1);

// For each frame, the index of the first range in list order that holds it, or no_range. None
// (an event whose timecodes cannot be read) and empty ranges hold nothing. Costs n log n in
// ranges and frames together, however they lie: a list of a hundred thousand events with a
// marker on each costs no search of the whole list per marker.
std::vector<std::size_t> first_ranges_holding(std::span<const std::optional<FrameRange>> ranges,
                                              std::span<const long long> frames);

} // namespace platewise::edit
