// SubCap files, as this program writes them and reads them back:
//
//   @ This file is written with Platewise      <- header, passed over on reading
//                                              <- empty line
//   <begin subtitles>
//   01:00:00:00 01:00:05:00                    <- cue line: in_tc, one space, out_tc
//   ABC_010_0010 (handles: 8)                  <- cue text: shot name, optional handle suffix
//                                              <- empty line after every cue
//   <end subtitles>
//
// On reading, the cue lines make the events; the text lines below each cue line, up to the
// first empty line, are kept as the event's cue texts (where a shot code may stand). Every other
// line is passed over.
#include "edit/subcap_reader.h"

#include "core/file_read.h"
#include "core/text.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>

namespace platewise::edit {

namespace {

constexpr std::size_t detection_sample_size = 10'000;
constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

// "HH:MM:SS:FF" with exactly two ASCII digits per field, starting at text[pos].
bool two_digit_timecode_at(std::string_view text, std::size_t pos)
{
    if (text.size() < pos + 11) {
        return false;
    }
    for (std::size_t i = 0; i < 11; ++i) {
        const char c = text[pos + i];
        const bool colon_place = (i % 3) == 2;
        if (colon_place ? c != ':' : !is_ascii_digit(c)) {
            return false;
        }
    }
    return true;
}

// Two timecodes joined by exactly one space at the start of a trimmed line.
bool is_cue_line(std::string_view line)
{
    return two_digit_timecode_at(line, 0) && line.size() >= 23 && line[11] == ' ' &&
           two_digit_timecode_at(line, 12);
}

// Words separated by runs of Unicode white space.
std::vector<std::string> split_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const text::DecodedChar decoded = text::decode_at(text, pos);
        if (text::is_white_space(decoded.code_point)) {
            if (!current.empty()) {
                words.push_back(std::move(current));
                current.clear();
            }
        } else {
            current.append(text.substr(pos, decoded.length));
        }
        pos += decoded.length;
    }
    if (!current.empty()) {
        words.push_back(std::move(current));
    }
    return words;
}

// Reads the whole file, or its first `limit` bytes. Only a regular file is read: a folder, a
// pipe or a device is refused at once, and a file larger than max_subcap_file_size stops at the
// bound with its own message instead of filling the memory.
std::string read_bytes(const std::filesystem::path& file_path, std::optional<std::size_t> limit)
{
    try {
        const RegularFile file = RegularFile::open(file_path);
        return limit ? file.read_head(*limit) : file.read_all(max_subcap_file_size);
    } catch (const FileReadError& e) {
        switch (e.kind) {
        case FileReadError::Kind::too_large:
            throw Error("The source file " + file_path.string() + " is larger than " +
                        std::to_string(max_subcap_file_size / (1024 * 1024)) +
                        " MiB, too large for a SubCap file");
        case FileReadError::Kind::cannot_read:
            throw Error("Cannot read the source file " + file_path.string() + ": " + e.what());
        default:
            throw Error("Cannot open the source file " + file_path.string() + ": " + e.what());
        }
    }
}

struct IconvCloser
{
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

} // namespace

std::optional<std::string> detect_encoding(std::string_view bytes)
{
    const std::string_view sample = bytes.substr(0, detection_sample_size);
    uchardet_t detector = uchardet_new();
    if (detector == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> name;
    if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        if (charset != nullptr && *charset != '\0') {
            name = charset;
        }
    }
    uchardet_delete(detector);
    return name;
}

std::optional<std::string> detect_file_encoding(const std::filesystem::path& file_path)
{
    return detect_encoding(read_bytes(file_path, detection_sample_size));
}

std::string decode_strictly(std::string_view bytes,
                            const std::string& encoding,
                            const std::string& display_name)
{
    const iconv_t raw = iconv_open("UTF-8", encoding.c_str());
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        throw Error(display_name + ": the text encoding " + encoding +
                    " named by the encoding detector cannot be decoded");
    }
    const std::unique_ptr<void, IconvCloser> handle(raw);

    std::string out;
    out.resize(bytes.size() * 2 + 16);
    // iconv takes a non-const input pointer but never writes through it.
    char* in_ptr = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    std::size_t out_used = 0;
    while (in_left > 0) {
        char* out_ptr = out.data() + out_used;
        std::size_t out_left = out.size() - out_used;
        const std::size_t result = iconv(raw, &in_ptr, &in_left, &out_ptr, &out_left);
        out_used = out.size() - out_left;
        if (result != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        const std::size_t offset = bytes.size() - in_left;
        if (errno == EINVAL) {
            throw Error(display_name + ": the text ends inside a character of the encoding " +
                        encoding + " (byte " + std::to_string(offset) + ")");
        }
        throw Error(display_name + ": byte " + std::to_string(offset) +
                    " is not valid in the text encoding " + encoding);
    }
    out.resize(out_used);
    return out;
}

std::vector<Clip> parse_subcap_text(std::string_view text, const std::string& display_name)
{
    // A byte-order mark would otherwise sit in front of a cue on the first line and hide it.
    if (text.substr(0, utf8_bom.size()) == utf8_bom) {
        text.remove_prefix(utf8_bom.size());
    }
    constexpr std::string_view end_marker = "<end subtitles>";
    std::vector<Clip> clips;
    bool in_cue_text = false; // below a cue line, before the empty line that ends its text
    std::size_t line_number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at "\n", "\r\n" or a lone "\r".
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
            ++end;
        }
        const std::string_view raw_line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) {
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        }
        ++line_number;

        const std::string_view line = text::trim_view(raw_line);
        if (!is_cue_line(line)) {
            if (line.empty() || line == end_marker) {
                in_cue_text = false;
            } else if (in_cue_text) {
                clips.back().codes.push_back({CodeKind::cue, std::string(line), {}, {}});
            }
            continue;
        }
        std::vector<std::string> words = split_words(line);
        if (words.size() != 2) {
            throw Error(display_name + ": line " + std::to_string(line_number) +
                        ": a cue line must hold exactly two timecodes: \"" + std::string(line) +
                        "\"");
        }
        clips.push_back({std::move(words[0]), std::move(words[1]), std::nullopt});
        in_cue_text = true;
    }
    return clips;
}

SubcapSource read_subcap_file(const std::filesystem::path& file_path)
{
    const std::string bytes = read_bytes(file_path, std::nullopt);
    SubcapSource source;
    source.encoding = detect_encoding(bytes);
    const std::string display_name = file_path.string();
    const std::string text =
        decode_strictly(bytes, source.encoding.value_or("UTF-8"), display_name);
    source.clips = parse_subcap_text(text, display_name);
    return source;
}

std::vector<Clip> parse_subcap_file(const std::filesystem::path& file_path)
{
    return read_subcap_file(file_path).clips;
}

} // namespace platewise::edit
