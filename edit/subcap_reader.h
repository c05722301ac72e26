// edit/subcap_reader.h: SubCap subtitle files read as a source: one event per cue line
// "{in_tc} {out_tc}", with the text lines below it (down to the empty line that ends the cue)
// kept as the event's cue texts; every other line is passed over. The text's encoding is
// detected first.
#pragma once
#include "core/error.h"
#include "edit/clip.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::edit {

// No real subtitle file comes near this; it bounds what a wrong or hostile source can cost.
inline constexpr std::size_t max_subcap_file_size = 256ULL * 1024 * 1024;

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
std::vector<Clip> parse_subcap_text(std::string_view text, const std::string& display_name);

struct SubcapSource
{
    std::vector<Clip> clips;
    std::optional<std::string> encoding; // the detector's name; none when it named none
};

// Reads a SubCap file: detects its encoding (UTF-8 when none is named), decodes it strictly
// and parses the cues. Throws platewise::Error for an unreadable file, an undecodable text or a
// bad cue line.
SubcapSource read_subcap_file(const std::filesystem::path& file_path);

// The clips of read_subcap_file.
std::vector<Clip> parse_subcap_file(const std::filesystem::path& file_path);

} // namespace platewise::edit
