// export/subcap.h: the SubCap subtitle text format, written as the main output and read back as
// a source. One cue per edit event: "{in_tc} {out_tc}", the cue text, an empty line.
#pragma once
#include "core/error.h"
#include "core/ordered_map.h"
#include "edit/clip.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
};

// The text of a cue paired with shot_name: the name, followed by " (handles: {handle})" when
// add_handle_suffix is set and the name has an entry in handle_data. An empty name stays empty.
std::string cue_text(std::string_view shot_name,
                     bool add_handle_suffix,
                     const OrderedMapIndex& handle_data);
// " (handles: {handle})", what cue_text appends for a shot with handles.
std::string handle_suffix(std::string_view handle);

// The whole file as text, one cue after another in the given order.
std::string subcap_text(const std::vector<Cue>& cues);

// The whole file as text: cue i carries shotnames[i] (empty beyond the names), followed by
// " (handles: {handle})" when add_handle_suffix is set and the name is a key of handle_data.
// Timecodes are written exactly as the clips hold them.
std::string subcap_text(const std::vector<edit::Clip>& clips,
                        const std::vector<std::string>& shotnames,
                        bool add_handle_suffix,
                        const OrderedMap& handle_data);

// Writes subcap_text(cues) to output_path whole, as below.
void generate_subcap_file(const std::filesystem::path& output_path, const std::vector<Cue>& cues);

// Writes subcap_text to output_path whole (temporary file, then rename). Throws platewise::Error
// naming the file when it cannot be written; an existing file is then left as it was.
void generate_subcap_file(const std::filesystem::path& output_path,
                          const std::vector<edit::Clip>& clips,
                          const std::vector<std::string>& shotnames,
                          bool add_handle_suffix,
                          const OrderedMap& handle_data);

} // namespace platewise::exporting
