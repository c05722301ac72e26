// export/subcap.h: the SubCap subtitle text format, written as the main output and read back as
// a source. One cue per edit event: "{in_tc} {out_tc}", the cue text, an empty line.
#pragma once
#include "app/core/error.h"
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
// No real subtitle file comes near this; it bounds what a wrong or hostile source can cost.
inline constexpr std::size_t max_subcap_file_size = 256ULL * 1024 * 1024;

// shot name -> handle text, in insertion order.
using HandleData = std::vector<std::pair<std::string, std::string>>;

// The whole file as text: cue i carries shotnames[i] (empty beyond the names), followed by
// " (handles: {handle})" when add_handle_suffix is set and the name is a key of handle_data.
// Timecodes are written exactly as the clips hold them.
std::string subcap_text(const std::vector<edit::Clip>& clips,
                        const std::vector<std::string>& shotnames,
                        bool add_handle_suffix,
                        const HandleData& handle_data);

// Writes subcap_text to output_path whole (temporary file, then rename). Throws platewise::Error
// naming the file when it cannot be written; an existing file is then left as it was.
void generate_subcap_file(const std::filesystem::path& output_path,
                          const std::vector<edit::Clip>& clips,
                          const std::vector<std::string>& shotnames,
                          bool add_handle_suffix,
                          const HandleData& handle_data);

// The encoding detector's name for the first 10,000 bytes, or none when it names none (as for
// an empty sample). Never throws.
std::optional<std::string> detect_encoding(std::string_view bytes);

// detect_encoding of the file's first 10,000 bytes. Throws platewise::Error when the file
// cannot be read.
std::optional<std::string> detect_file_encoding(const std::filesystem::path& file_path);

// Decodes bytes strictly into UTF-8. Throws platewise::Error naming `display_name` for a byte
// sequence that is invalid in the encoding, or an encoding the decoder does not know.
std::string decode_strictly(std::string_view bytes,
                            const std::string& encoding,
                            const std::string& display_name);

// The cues of already decoded SubCap text, in order. A byte-order mark at its start is
// dropped. Throws platewise::Error for a cue line that does not split into exactly two words.
std::vector<edit::Clip> parse_subcap_text(std::string_view text, const std::string& display_name);

struct SubcapSource
{
    std::vector<edit::Clip> clips;
    std::optional<std::string> encoding; // the detector's name; none when it named none
};

// Reads a SubCap file: detects its encoding (UTF-8 when none is named), decodes it strictly
// and parses the cues. Throws platewise::Error for an unreadable file, an undecodable text or a
// bad cue line.
SubcapSource read_subcap_file(const std::filesystem::path& file_path);

// The clips of read_subcap_file.
std::vector<edit::Clip> parse_subcap_file(const std::filesystem::path& file_path);

} // namespace platewise::exporting
