// export/subcap.h: the SubCap subtitle text format, written as the main output and read back as
// a source. One cue per edit event: "{in_tc} {out_tc}", the cue text, an empty line.
//
// The writer takes cues already worded; it knows nothing of clips, shot names or handle
// lengths, and writes the timecodes exactly as the cues hold them.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platewise::exporting {

inline constexpr const char* subcap_header_line = "@ This file is written with Platewise";
inline constexpr const char* subcap_begin_line = "<begin subtitles>";
inline constexpr const char* subcap_end_line = "<end subtitles>";

// One cue as the file holds it.
struct Cue
{
    std::string in_tc;
    std::string out_tc;
    std::string text;

    bool operator==(const Cue&) const = default;
};

// The whole file as text, one cue after another in the given order.
std::string subcap_text(const std::vector<Cue>& cues);

// Writes subcap_text(cues) to output_path whole (temporary file, then rename). Throws
// platewise::Error naming the file when it cannot be written; an existing file is then left as
// it was.
void generate_subcap_file(const std::filesystem::path& output_path, const std::vector<Cue>& cues);

} // namespace platewise::exporting
