// core/text_encoding.h: text files in whatever encoding their writer used, as UTF-8. The
// encoding detector names the encoding of bytes without a byte-order mark (spreadsheet programs
// and subtitle tools on Windows write Windows-1252); the decoder refuses what is invalid in it
// instead of guessing.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platewise {

// How many bytes from the start the detector looks at.
inline constexpr std::size_t encoding_sample_size = 10'000;

// The encoding detector's name for the first encoding_sample_size bytes, or none when it names
// none (as for an empty sample). Never throws.
std::optional<std::string> detect_encoding(std::string_view bytes);

// Decodes bytes strictly into UTF-8. Throws platewise::Error naming `display_name` for a byte
// sequence that is invalid in the encoding, or an encoding the decoder does not know.
std::string decode_strictly(std::string_view bytes,
                            const std::string& encoding,
                            const std::string& display_name);

} // namespace platewise
