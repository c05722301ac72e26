// edit/clip.h: one event of an edit, as every source reader gives it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platewise::edit {

// Where a text that may hold a VFX shot code stood in the source, in the order the pairing
// by code looks at them: a marker names its shot most surely, a reel name least.
enum class CodeKind : std::uint8_t
{
    loc,     // a marker: an EDL "* LOC:" line's text, an AAF marker's comment
    clip,    // a clip name: EDL "* TO CLIP NAME:" / "* FROM CLIP NAME:", AAF mob and clip names
    comment, // any other comment line of an EDL event ("* SOURCE FILE: ...", "*079_XY_0010")
    reel,    // the EDL reel field
    cue,     // a text line of a SubCap cue
};

inline constexpr CodeKind code_kinds[] = {CodeKind::loc, CodeKind::clip, CodeKind::comment,
                                          CodeKind::reel, CodeKind::cue};

// "loc", "clip", "comment", "reel", "cue": the command line's JSON values.
inline const char* to_string(CodeKind kind)
{
    switch (kind) {
    case CodeKind::loc:
        return "loc";
    case CodeKind::clip:
        return "clip";
    case CodeKind::comment:
        return "comment";
    case CodeKind::reel:
        return "reel";
    case CodeKind::cue:
        return "cue";
    }
    return "";
}

// One text of an event where a shot code may stand.
struct CodeText
{
    CodeKind kind = CodeKind::comment;
    std::string text; // trimmed; for a marker its text after the timecode and colour
    // Markers only: where the marker sits, as the EDL writes it ("1:00:01:00") or as the AAF
    // reader labels its position; empty for other kinds.
    std::string timecode;
    std::string colour; // EDL markers: the colour word as written; empty when the line has none

    bool operator==(const CodeText&) const = default;
};

struct Clip
{
    std::string in_tc;  // "HH:MM:SS:FF" as the source holds it (an EDL's ";" and "." made ":")
    std::string out_tc; // likewise
    // The rate detected for the whole source; absent for cues read from a SubCap file
    // (consumers that need a rate then use 25.0).
    std::optional<double> frame_rate;
    // The event's texts where a shot code may stand, in the order of code_kinds and, within a
    // kind, in the order the source gives them. Readers only add these; the event list, its
    // rates and labels do not depend on them.
    std::vector<CodeText> codes{};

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
