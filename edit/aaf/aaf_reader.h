// edit/aaf/aaf_reader.h: the picture events of an AAF file's first top-level composition.
//
// Clip positions are frame counts inside the composition, placed on the composition's start
// timecode and written with frames_to_timecode at the detected rate, as drop-frame labels when
// the composition's own timecode says drop-frame. The file is opened, read lazily and closed
// within each call.
//
// Each clip also carries the texts where a shot code may stand (Clip::codes): the comments of
// the markers on the composition's event slots that fall within it (the first clip in order that
// holds a marker's position takes it), then the name of the mob its SourceClip references and
// the SourceClip's own name where the file gives one. Markers and names that cannot be read are
// passed over.
#pragma once
#include "edit/aaf/aaf_file.h"
#include "edit/clip.h"

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace platewise::edit {

// What one AAF source gives: its events and drop-frame flag, and the rate detected for its
// first top-level composition (none when the file has none; the clip list is then empty).
struct AafReadResult
{
    SourceEvents events;
    std::optional<double> frame_rate;
    // One entry per clip, in clip order: the frame positions its labels were written from.
    std::vector<FramePositions> positions;
};

// Throws Error when the file cannot be opened or its structure cannot be read; every such
// message begins with AAF file "name".
AafReadResult read_aaf_events(const std::filesystem::path& source_file);

// The events alone, as the export command pairs them with shot names.
SourceEvents extract_aaf_clips(const std::filesystem::path& source_file);

// The composition's frame rate: the edit rate of its first picture slot that has one between 1
// and 240, snapped to a standard rate less than 0.02 away. Without one, a vote over the rate
// values of its picture slots, their segments' components and the mobs those reference; 25.0
// when none is usable. A damaged file never makes it throw.
double detect_frame_rate(const aaf::AafFile& file, const aaf::AafObject& composition);

// The composition's start position in frames: the Start of the first Timecode found, searching
// slot by slot; 0 when none. Other failures inside a segment's search make that segment yield
// nothing; throws only when the slots themselves cannot be listed or read, or when components
// nest deeper than 1,000 levels.
long long find_start_timecode(const aaf::AafFile& file, const aaf::AafObject& composition);

// The vote over kept rate values (each already rounded to six places): every value rounded to
// three places, the most frequent wins, ties go to the one closest to 24, then to the first;
// the winner snaps to a standard rate less than 0.02 away. 25.0 for no values.
double vote_frame_rate(std::span<const double> values);

// x rounded to the given number of decimal places, ties to even, judged on the exact binary
// value of x (0.0005 is a little above or below the decimal tie and rounds accordingly).
double round_decimal(double x, int places);

// Whether a media kind names picture data.
bool is_picture_kind(std::string_view kind);

} // namespace platewise::edit
