// edit/clip.h: one event of an edit, as every source reader gives it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platewise::edit {

struct Clip
{
    std::string in_tc;  // "HH:MM:SS:FF" as the source holds it (an EDL's ";" and "." made ":")
    std::string out_tc; // likewise
    // The rate detected for the whole source; absent for cues read from a SubCap file
    // (consumers that need a rate then use 25.0).
    std::optional<double> frame_rate;

    bool operator==(const Clip&) const = default;
};

// What a reader gives for one source: its events in order and one drop-frame flag.
struct SourceEvents
{
    std::vector<Clip> clips;
    bool drop_frame = false;
};

// Where an event sits in its composition, in frames at the composition's edit rate (AAF only).
// Its labels are these positions counted at a rate, so a chosen rate relabels the event.
struct FramePositions
{
    std::int64_t start_frame = 0;
    std::int64_t end_frame = 0;

    bool operator==(const FramePositions&) const = default;
};

inline constexpr double standard_frame_rates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
inline constexpr double default_frame_rate = 25.0;
inline constexpr double frame_rate_tolerance = 0.02;

} // namespace platewise::edit
