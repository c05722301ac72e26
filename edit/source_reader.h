// edit/source_reader.h: reading an export source (EDL, AAF or SubCap) by its extension, the
// one rule that the export command and `platewise-cli events` share.
#pragma once
#include "core/error.h"
#include "edit/clip.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platewise::edit {

enum class SourceKind
{
    edl,
    aaf,
    subcap,
};

// "edl", "aaf" or "subcap".
const char* to_string(SourceKind kind);

// One event's timecodes read as frame counts at the event's rate (25 without one) and the
// source's drop-frame flag, so that no later step reads the labels again.
struct EventFrames
{
    // The record in and out; none for a label that is not a timecode.
    std::optional<long long> record_in;
    std::optional<long long> record_out;
    // Why the first of the two that could not be read was not (TimecodeError's text); none
    // when both were read.
    HeapOptional<std::string> record_error;
    // The source in and out of a source range without frame positions (EDL); none without a
    // range, for a range that has its positions (AAF), or for a label that is not a timecode.
    std::optional<long long> source_in;
    std::optional<long long> source_out;

    bool operator==(const EventFrames&) const = default;
};

// The frames of one event of a source whose drop-frame flag is drop_frame. Never throws.
EventFrames read_event_frames(const Clip& clip, bool drop_frame);

struct SourceRead
{
    SourceKind reader = SourceKind::subcap; // the reader that gave the events
    edit::SourceEvents events;              // drop_frame is false for a SubCap source
    std::optional<double> frame_rate;       // detected for the whole source; none for SubCap
    std::optional<std::string> encoding;    // the detector's name, SubCap sources only
    // AAF sources: each clip's composition positions, in clip order; empty for other readers.
    std::vector<FramePositions> positions;
    // Each clip's frames, in clip order, read when the source is read and again when a rate
    // choice relabels or re-reads the events (edit/timeline_rate.h). Events put together by
    // other means have none: frames_of_event then reads them.
    std::vector<EventFrames> frames;
};

// The frames of clip `index`: those read with the source, or read now for a source without
// them.
EventFrames frames_of_event(const SourceRead& source, std::size_t index);

// Reads every clip's frames into source.frames.
void read_event_frames(SourceRead& source);

// The part of the file name from its last full stop on, lower-cased, as std::filesystem sees
// it: ".edl" for cut.EDL, "." for "cut.", empty for ".edl" and for a name without one.
std::string source_extension(const std::filesystem::path& source_file);

// The file name without its folder and its last extension (reel1.final.edl gives reel1.final).
std::string source_base_name(const std::filesystem::path& source_file);

// ".txt" reads SubCap, ".edl" EDL, ".aaf" AAF; any other extension tries EDL, then AAF, then
// SubCap. Throws platewise::Error with the description of the reader chosen by extension, or
// of the SubCap reader at the end of the chain.
// With SourceRanges::read the EDL and AAF readers give each event its source range. Every
// event's frames are read here, once.
SourceRead read_source_events(const std::filesystem::path& source_file,
                              SourceRanges ranges = SourceRanges::skip);

} // namespace platewise::edit
