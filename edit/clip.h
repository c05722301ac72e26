// edit/clip.h: one event of an edit, as every source reader gives it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platewise::edit {

// Where a text that may hold a VFX shot code stood in the source, in the order the pairing
// by code looks at them: a marker names its shot most surely, a reel name least.
enum class CodeKind : std::uint8_t
{
    loc, // a marker: an EDL "* LOC:" line's text, an AAF marker's comment
    // a marker of a marker file beside the edit (edit/marker_file.h), placed on the event by
    // its timecode: after the edit's own markers, which were set in the cut itself
    marker_file,
    clip,    // a clip name: EDL "* TO CLIP NAME:" / "* FROM CLIP NAME:", AAF mob and clip names
    comment, // any other comment line of an EDL event ("* SOURCE FILE: ...", "*079_XY_0010")
    reel,    // the EDL reel field
    cue,     // a text line of a SubCap cue
};

inline constexpr CodeKind code_kinds[] = {CodeKind::loc,     CodeKind::marker_file, CodeKind::clip,
                                          CodeKind::comment, CodeKind::reel,        CodeKind::cue};

// "loc", "marker_file", "clip", "comment", "reel", "cue": the command line's JSON values.
inline const char* to_string(CodeKind kind)
{
    switch (kind) {
    case CodeKind::loc:
        return "loc";
    case CodeKind::marker_file:
        return "marker_file";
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
    // Markers only: where the marker sits, as the EDL writes it ("1:00:01:00"), as the AAF
    // reader labels its position or as the marker file gives it; empty for other kinds.
    std::string timecode;
    std::string colour; // EDL markers: the colour word as written; empty when the line has none

    bool operator==(const CodeText&) const = default;
};

// Where an event sits in its composition, in frames at the composition's edit rate (AAF only).
// Its labels are these positions counted at a rate, so a chosen rate relabels the event.
struct FramePositions
{
    std::int64_t start_frame = 0;
    std::int64_t end_frame = 0;

    bool operator==(const FramePositions&) const = default;
};

// The stretch of source media an event plays: what the editing application shows as the
// event's source in and out, and which clip they belong to.
struct SourceRange
{
    // EDL: the reel field. AAF: the name of the mob whose timecode the range is counted on
    // (the tape or file the clip was captured from); empty when it has none.
    std::string reel;
    // EDL: the clip name of the event's comments ("* FROM CLIP NAME:", for a transition the
    // incoming clip's). AAF: the name of the master clip the event references.
    std::optional<std::string> clip_name;
    std::string in_tc;  // "HH:MM:SS:FF": source in, as the file holds it or written at the rate
    std::string out_tc; // source out, exclusive like the record out
    // AAF: the range in frames on its source's timecode, from which the labels are written (a
    // chosen rate relabels them); none for EDL, whose labels are read at the rate in use.
    std::optional<FramePositions> frames;

    // The clip as people name it: the clip name when there is one, else the reel.
    const std::string& display_name() const { return clip_name ? *clip_name : reel; }

    bool operator==(const SourceRange&) const = default;
};

// An optional value kept on the heap, so that an event without one costs one pointer: source
// ranges are read only to compare two cuts, and a list of a hundred thousand events would
// otherwise carry their room unused through every read. Copies copy the value; two are equal
// when both are empty or both values are equal.
template <typename T> class HeapOptional
{
public:
    HeapOptional() = default;
    HeapOptional(const HeapOptional& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr)
    {}
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other)
    {
        if (this != &other) {
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        }
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(std::optional<T> value)
    {
        value_ = value ? std::make_unique<T>(std::move(*value)) : nullptr;
        return *this;
    }

    T& emplace() { return *(value_ = std::make_unique<T>()); }
    void reset() { value_.reset(); }
    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

    bool operator==(const HeapOptional& other) const
    {
        return value_ && other.value_ ? *value_ == *other.value_ : value_ == other.value_;
    }

private:
    std::unique_ptr<T> value_;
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
    // The source media the event plays; none where the file does not say (SubCap cues, AAF
    // clips without a source timecode).
    // Read only when asked for (SourceRanges::read).
    HeapOptional<SourceRange> source{};

    bool operator==(const Clip&) const = default;
};

// Whether a reader gives each event its source range. Only the comparison of two cuts needs them,
// and following every AAF clip to its source media or keeping every EDL event's reel and clip
// name costs a list of a hundred thousand events about as much again as the rest of the read.
enum class SourceRanges
{
    skip,
    read,
};

// One picture event line of an EDL whose record frame field the rate of all the other lines
// cannot hold (frame 26 among lines that never pass 23): a typing slip, so it does not set the
// rate. Its event is counted from 0 in the event list.
struct RateSlip
{
    std::size_t event = 0;
    int frame = 0;

    bool operator==(const RateSlip&) const = default;
};

// What a reader gives for one source: its events in order and one drop-frame flag.
struct SourceEvents
{
    std::vector<Clip> clips;
    bool drop_frame = false;
    // EDL only: the slip the rate detection passed over, if any. That event's frame stays as
    // written, so the pairing marks it "frame beyond the rate".
    std::optional<RateSlip> rate_slip;
};

inline constexpr double standard_frame_rates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
inline constexpr double default_frame_rate = 25.0;
inline constexpr double frame_rate_tolerance = 0.02;

} // namespace platewise::edit
