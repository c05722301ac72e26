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

struct SourceRead
{
    SourceKind reader = SourceKind::subcap; // the reader that gave the events
    edit::SourceEvents events;              // drop_frame is false for a SubCap source
    std::optional<double> frame_rate;       // detected for the whole source; none for SubCap
    std::optional<std::string> encoding;    // the detector's name, SubCap sources only
    // AAF sources: each clip's composition positions, in clip order; empty for other readers.
    std::vector<FramePositions> positions;
};

// The part of the file name from its last full stop on, lower-cased, as std::filesystem sees
// it: ".edl" for cut.EDL, "." for "cut.", empty for ".edl" and for a name without one.
std::string source_extension(const std::filesystem::path& source_file);

// The file name without its folder and its last extension (reel1.final.edl gives reel1.final).
std::string source_base_name(const std::filesystem::path& source_file);

// ".txt" reads SubCap, ".edl" EDL, ".aaf" AAF; any other extension tries EDL, then AAF, then
// SubCap. Throws platewise::Error with the description of the reader chosen by extension, or
// of the SubCap reader at the end of the chain.
// With SourceRanges::read the EDL and AAF readers give each event its source range.
SourceRead read_source_events(const std::filesystem::path& source_file,
                              SourceRanges ranges = SourceRanges::skip);

} // namespace platewise::edit
