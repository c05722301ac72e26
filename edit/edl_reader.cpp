// The edit decision lists read here look like this (CMX 3600 and its many dialects):
//
//   TITLE: SQ0002_A2
//   FCM: NON-DROP FRAME                      <- "FCM: DROP FRAME" sets the drop-frame flag
//   001  SC00.JPG V     C        01:00:00:00 01:00:06:11 00:00:00:00 00:00:06:11
//   |    |        |     |        source in   source out  record in   record out
//   |    reel     track edit type                        ^ kept      ^ kept
//   event number
//   * FROM CLIP NAME:  sq001_s001 (25FPS)    <- comments may mention a rate
//   002  AX       V     D    030 01:00:01:00 ...         <- a duration before the timecodes:
//                                                           not an event line
//
// Only the record in and out of each event line are kept. The rate comes from the whole text:
// rate mentions anywhere, the highest frame field of any timecode, the drop-frame mark.
//
// Everything here is a hand-written forward scan: each byte is looked at a bounded number of
// times, so a file of one endless line or of binary junk costs no more than a tidy one.
#include "edit/edl_reader.h"

#include "app/core/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace platewise::edit {

namespace {

// ---------------------------------------------------------------------------------------------
// Text

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

bool is_all_ascii(std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            return false;
        }
        p += 8;
        n -= 8;
    }
    for (; n > 0; ++p, --n) {
        if (static_cast<unsigned char>(*p) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The text all three steps see. A byte-order mark at the very start is removed first: kept, it
// would stick to the first line and hide an event written there. Valid UTF-8 (nearly every
// EDL) is used where it lies; only a file with invalid bytes is copied without them.
class DecodedText
{
public:
    explicit DecodedText(std::string_view bytes)
    {
        if (bytes.substr(0, utf8_bom.size()) == utf8_bom) {
            bytes.remove_prefix(utf8_bom.size());
        }
        if (is_all_ascii(bytes) || text::is_valid_utf8(bytes)) {
            text_ = bytes;
        } else {
            storage_ = text::drop_invalid_utf8(bytes);
            text_ = storage_;
        }
    }
    DecodedText(const DecodedText&) = delete; // text_ may point into storage_
    DecodedText& operator=(const DecodedText&) = delete;

    std::string_view text() const { return text_; }

private:
    std::string storage_;
    std::string_view text_;
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Length of the white-space character at `pos`, or 0 when there is none. Text is valid UTF-8.
std::size_t white_space_at(std::string_view text, std::size_t pos)
{
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        return (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) ? 1 : 0;
    }
    const text::DecodedChar d = text::decode_at(text, pos);
    return text::is_white_space(d.code_point) ? d.length : 0;
}

std::size_t skip_white_space(std::string_view text, std::size_t pos)
{
    while (pos < text.size()) {
        const std::size_t length = white_space_at(text, pos);
        if (length == 0) {
            break;
        }
        pos += length;
    }
    return pos;
}

// Position after one or more white-space characters at `pos`, or npos when there is none.
std::size_t white_space_run(std::string_view text, std::size_t pos)
{
    const std::size_t end = skip_white_space(text, pos);
    return end == pos ? std::string_view::npos : end;
}

// Position after one or more characters that are not white space, or npos.
std::size_t non_white_space_run(std::string_view text, std::size_t pos)
{
    const std::size_t start = pos;
    while (pos < text.size() && white_space_at(text, pos) == 0) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        pos += byte < 0x80 ? 1 : text::decode_at(text, pos).length;
    }
    return pos == start ? std::string_view::npos : pos;
}

std::size_t digits_end(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && is_digit(text[pos])) {
        ++pos;
    }
    return pos;
}

// `keyword` is lower case; the text matches it in either case (ASCII letters only).
bool matches_keyword_at(std::string_view text, std::size_t pos, std::string_view keyword)
{
    if (text.size() - pos < keyword.size()) {
        return false;
    }
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (ascii_lower(text[pos + i]) != keyword[i]) {
            return false;
        }
    }
    return true;
}

// HH:MM:SS:FF, exactly two ASCII digits per field.
inline bool is_timecode_at(std::string_view text, std::size_t pos)
{
    if (text.size() - pos < 11) {
        return false;
    }
    const char* p = text.data() + pos;
    return is_digit(p[0]) && is_digit(p[1]) && p[2] == ':' && is_digit(p[3]) && is_digit(p[4]) &&
           p[5] == ':' && is_digit(p[6]) && is_digit(p[7]) && p[8] == ':' && is_digit(p[9]) &&
           is_digit(p[10]);
}

// Finds the next position of either of two bytes at memchr speed: each byte is searched for
// separately and the found position kept until the scan passes it.
class TwoByteFinder
{
public:
    TwoByteFinder(std::string_view text, char a, char b)
        : text_(text)
        , a_(a)
        , b_(b)
        , next_a_(find(a, 0))
        , next_b_(find(b, 0))
    {}

    // The first position at or after `from` holding either byte, or npos.
    std::size_t next(std::size_t from)
    {
        if (next_a_ != std::string_view::npos && next_a_ < from) {
            next_a_ = find(a_, from);
        }
        if (next_b_ != std::string_view::npos && next_b_ < from) {
            next_b_ = find(b_, from);
        }
        return std::min(next_a_, next_b_);
    }

private:
    std::size_t find(char c, std::size_t from) const
    {
        if (from >= text_.size()) {
            return std::string_view::npos;
        }
        const void* hit = std::memchr(text_.data() + from, c, text_.size() - from);
        return hit == nullptr
                   ? std::string_view::npos
                   : static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
    }

    std::string_view text_;
    char a_;
    char b_;
    std::size_t next_a_;
    std::size_t next_b_;
};

// Calls `on_line` for each line; a line ends at LF, CR or CR LF.
template <typename OnLine> void for_each_line(std::string_view text, OnLine on_line)
{
    TwoByteFinder finder(text, '\n', '\r');
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = finder.next(start);
        if (end == std::string_view::npos) {
            on_line(text.substr(start));
            return;
        }
        on_line(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Event lines

struct RecordTimes
{
    std::string_view in_tc;
    std::string_view out_tc;
};

// An event line, after leading white space: event number (ASCII digits), reel (anything but
// white space), track (V, A and C only, so "A2" and "V1" are not events), edit type (capital
// letters; a transition's duration field after it breaks the match, which keeps only the cut
// that opens the pair), then source in, source out, record in and record out. Anything may
// follow the record out.
std::optional<RecordTimes> match_event_line(std::string_view line)
{
    constexpr std::size_t npos = std::string_view::npos;
    std::size_t pos = skip_white_space(line, 0);
    if (pos == line.size() || !is_digit(line[pos])) {
        return std::nullopt; // titles, FCM lines, comments, blank lines: the common case
    }
    pos = white_space_run(line, digits_end(line, pos));
    if (pos == npos) {
        return std::nullopt;
    }
    pos = non_white_space_run(line, pos); // reel
    if (pos == npos || (pos = white_space_run(line, pos)) == npos) {
        return std::nullopt;
    }
    const std::size_t track_start = pos;
    while (pos < line.size() && (line[pos] == 'V' || line[pos] == 'A' || line[pos] == 'C')) {
        ++pos;
    }
    if (pos == track_start || (pos = white_space_run(line, pos)) == npos) {
        return std::nullopt;
    }
    const std::size_t edit_start = pos;
    while (pos < line.size() && line[pos] >= 'A' && line[pos] <= 'Z') {
        ++pos;
    }
    if (pos == edit_start || (pos = white_space_run(line, pos)) == npos) {
        return std::nullopt;
    }
    std::size_t timecode_at[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (pos = white_space_run(line, pos)) == npos) {
            return std::nullopt;
        }
        if (!is_timecode_at(line, pos)) {
            return std::nullopt;
        }
        timecode_at[i] = pos;
        pos += 11;
    }
    return RecordTimes{line.substr(timecode_at[2], 11), line.substr(timecode_at[3], 11)};
}

std::vector<Clip> scan_events(std::string_view text, double frame_rate)
{
    // Positions first, clips after: the small vector grows cheaply and the clips are built once
    // in a vector of the right size, which matters for lists of a hundred thousand events.
    std::vector<std::pair<std::size_t, std::size_t>> record_positions;
    for_each_line(text, [&](std::string_view line) {
        if (const std::optional<RecordTimes> times = match_event_line(line)) {
            record_positions.emplace_back(
                static_cast<std::size_t>(times->in_tc.data() - text.data()),
                static_cast<std::size_t>(times->out_tc.data() - text.data()));
        }
    });
    std::vector<Clip> clips;
    clips.reserve(record_positions.size());
    for (const auto& [in_at, out_at] : record_positions) {
        clips.push_back(Clip{std::string(text.substr(in_at, 11)),
                             std::string(text.substr(out_at, 11)), frame_rate});
    }
    return clips;
}

// ---------------------------------------------------------------------------------------------
// Frame rate

constexpr std::string_view drop_frame_mark = "FCM: DROP FRAME";

bool has_drop_frame_mark(std::string_view text)
{
    return text.find(drop_frame_mark) != std::string_view::npos;
}

// End of a number at `pos`: ASCII digits, then "." and digits when there are any.
// `pos` must hold a digit.
std::size_t number_end(std::string_view text, std::size_t pos)
{
    pos = digits_end(text, pos);
    if (pos + 1 < text.size() && text[pos] == '.' && is_digit(text[pos + 1])) {
        pos = digits_end(text, pos + 1);
    }
    return pos;
}

void add_rate_candidate(std::vector<double>& candidates, std::string_view number)
{
    // A number too large for a double is far above 240 anyway; from_chars then leaves 0.
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    if (value >= 1.0 && value <= 240.0) {
        candidates.push_back(value);
    }
}

// After a number and its optional white space: "fps" or "Hz". End of the mention, or npos.
std::size_t fps_suffix_end(std::string_view text, std::size_t pos)
{
    if (matches_keyword_at(text, pos, "fps")) {
        return pos + 3;
    }
    if (matches_keyword_at(text, pos, "hz")) {
        return pos + 2;
    }
    return std::string_view::npos;
}

// After a number and its optional white space: "frame" or "frames", "per", then "second" or
// "sec", with optional white space between the words. End of the mention, or npos.
std::size_t per_second_suffix_end(std::string_view text, std::size_t pos)
{
    if (!matches_keyword_at(text, pos, "frame")) {
        return std::string_view::npos;
    }
    pos += 5;
    if (pos < text.size() && ascii_lower(text[pos]) == 's') {
        ++pos;
    }
    pos = skip_white_space(text, pos);
    if (!matches_keyword_at(text, pos, "per")) {
        return std::string_view::npos;
    }
    pos = skip_white_space(text, pos + 3);
    if (matches_keyword_at(text, pos, "second")) {
        return pos + 6;
    }
    if (matches_keyword_at(text, pos, "sec")) {
        return pos + 3;
    }
    return std::string_view::npos;
}

// What one walk over the digit runs of the text finds: the "25fps" / "50 Hz" mentions, the
// "23.976 frames per second" mentions and the largest frame field of any HH:MM:SS:FF. Each of
// the three keeps the order and the non-overlap of its own left-to-right search.
struct NumberFirstFindings
{
    std::vector<double> fps;
    std::vector<double> per_second;
    int highest_frame_field = -1; // -1: no timecode anywhere
};

NumberFirstFindings find_number_first_patterns(std::string_view text)
{
    NumberFirstFindings found;
    std::size_t fps_resume = 0;
    std::size_t per_second_resume = 0;
    std::size_t timecode_resume = 0;
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (pos < size) {
        while (pos < size && !is_digit(text[pos])) {
            ++pos;
        }
        if (pos == size) {
            break;
        }
        // `pos` starts a run of digits. A start further inside the run would see the same
        // text after it, so a mention could not match there where the run's start did not.
        const std::size_t int_end = digits_end(text, pos);
        if (int_end < size && text[int_end] == ':') {
            // No mention continues with a colon. A timecode has a digit run ending at its
            // first colon, so every timecode is met here; it may start inside the run
            // ("123:45:67:89" holds 23:45:67:89).
            if (int_end >= 2 && int_end - 2 >= timecode_resume &&
                is_timecode_at(text, int_end - 2)) {
                const std::size_t frame_at = int_end + 7;
                found.highest_frame_field =
                    std::max(found.highest_frame_field,
                             (text[frame_at] - '0') * 10 + (text[frame_at + 1] - '0'));
                timecode_resume = int_end + 9;
                pos = frame_at; // the frame digits may still start a mention ("00:25fps")
            } else {
                pos = int_end + 1;
            }
            continue;
        }
        std::size_t end = int_end;
        if (end + 1 < size && text[end] == '.' && is_digit(text[end + 1])) {
            end = digits_end(text, end + 1);
        }
        // Both kinds go on with optional white space and then "f" or "h" (any case): most
        // numbers, event numbers among them, are ruled out by that one letter.
        const std::size_t word = skip_white_space(text, end);
        const char letter = word < size ? ascii_lower(text[word]) : '\0';
        if (letter != 'f' && letter != 'h') {
            pos = int_end;
            continue;
        }
        if (pos >= fps_resume) {
            const std::size_t mention_end = fps_suffix_end(text, word);
            if (mention_end != std::string_view::npos) {
                add_rate_candidate(found.fps, text.substr(pos, end - pos));
                fps_resume = mention_end;
            }
        }
        if (pos >= per_second_resume) {
            const std::size_t mention_end = per_second_suffix_end(text, word);
            if (mention_end != std::string_view::npos) {
                add_rate_candidate(found.per_second, text.substr(pos, end - pos));
                per_second_resume = mention_end;
            }
        }
        // The digits after a point are a run of their own ("12.34.5fps" mentions 34.5).
        pos = int_end;
    }
    return found;
}

// "FRAME RATE: 23.98", "frame rate 25", "Framerate:: 30".
std::vector<double> find_frame_rate_mentions(std::string_view text)
{
    std::vector<double> candidates;
    TwoByteFinder finder(text, 'f', 'F');
    std::size_t pos = finder.next(0);
    while (pos != std::string_view::npos) {
        std::size_t next_from = pos + 1;
        if (matches_keyword_at(text, pos, "frame")) {
            std::size_t at = skip_white_space(text, pos + 5);
            if (matches_keyword_at(text, at, "rate")) {
                at += 4;
                const std::size_t separators_start = at;
                while (at < text.size()) {
                    if (text[at] == ':') {
                        ++at;
                    } else if (const std::size_t length = white_space_at(text, at)) {
                        at += length;
                    } else {
                        break;
                    }
                }
                if (at > separators_start && at < text.size() && is_digit(text[at])) {
                    const std::size_t end = number_end(text, at);
                    add_rate_candidate(candidates, text.substr(at, end - at));
                    next_from = end;
                }
            }
        }
        pos = finder.next(next_from);
    }
    return candidates;
}

void add_frame_field_candidates(int highest, std::vector<double>& candidates)
{
    if (highest < 0) {
        return;
    }
    // Material at 24 frames never shows a frame field above 23, at 30 never above 29, and so
    // on; the lower rate of each pair wins the choice below unless a mention says otherwise.
    if (highest >= 59) {
        candidates.insert(candidates.end(), {60.0, 59.94});
    } else if (highest >= 49) {
        candidates.push_back(50.0);
    } else if (highest >= 29) {
        candidates.insert(candidates.end(), {30.0, 29.97});
    } else if (highest >= 24) {
        candidates.push_back(25.0);
    } else if (highest == 23) {
        candidates.insert(candidates.end(), {24.0, 23.976});
    } else {
        candidates.insert(candidates.end(), {25.0, 24.0});
    }
}

double choose_frame_rate(const std::vector<double>& candidates)
{
    if (candidates.empty()) {
        return default_frame_rate;
    }
    // The first standard rate, in ascending order, that any candidate supports; how often and
    // where a candidate occurred play no part.
    for (const double standard : standard_frame_rates) {
        for (const double candidate : candidates) {
            if (std::fabs(candidate - standard) < frame_rate_tolerance) {
                return standard;
            }
        }
    }
    // Only mentions of unusual rates: the most frequent one (the earliest among equals), moved
    // to a standard rate less than 0.5 away (the earlier one on equal distance). Counted on a
    // sorted copy, so a file full of mentions costs n log n, not n squared.
    std::vector<double> sorted = candidates;
    std::sort(sorted.begin(), sorted.end());
    std::size_t best_count = 0;
    std::vector<double> most_frequent; // ascending
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) {
            ++j;
        }
        if (j - i > best_count) {
            best_count = j - i;
            most_frequent.clear();
        }
        if (j - i == best_count) {
            most_frequent.push_back(sorted[i]);
        }
        i = j;
    }
    double most_common = most_frequent.front();
    for (const double candidate : candidates) {
        if (std::binary_search(most_frequent.begin(), most_frequent.end(), candidate)) {
            most_common = candidate;
            break;
        }
    }
    double nearest = standard_frame_rates[0];
    for (const double standard : standard_frame_rates) {
        if (std::fabs(standard - most_common) < std::fabs(nearest - most_common)) {
            nearest = standard;
        }
    }
    return std::fabs(nearest - most_common) < 0.5 ? nearest : most_common;
}

double frame_rate_of_text(std::string_view text)
{
    // Candidates in their order: "fps"/"Hz" mentions, "frame rate" mentions, "frames per
    // second" mentions, the frame-field pair, the drop-frame pair. Only the fallback for
    // unusual rates looks at the order.
    NumberFirstFindings number_first = find_number_first_patterns(text);
    const std::vector<double> frame_rate_mentions = find_frame_rate_mentions(text);
    std::vector<double> candidates = std::move(number_first.fps);
    candidates.insert(candidates.end(), frame_rate_mentions.begin(), frame_rate_mentions.end());
    candidates.insert(candidates.end(), number_first.per_second.begin(),
                      number_first.per_second.end());
    add_frame_field_candidates(number_first.highest_frame_field, candidates);
    if (has_drop_frame_mark(text)) {
        candidates.insert(candidates.end(), {29.97, 59.94});
    }
    return choose_frame_rate(candidates);
}

// Best effort by design: a rate that cannot be detected is 25.0, whatever went wrong.
double frame_rate_or_default(std::string_view text) noexcept
{
    try {
        return frame_rate_of_text(text);
    } catch (const std::exception&) {
        return default_frame_rate;
    }
}

std::string too_large_message(std::string_view display_name)
{
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string here.
    std::string message = "\"";
    message.append(display_name);
    message.append("\" is larger than ");
    message.append(std::to_string(max_edl_file_size / (1024 * 1024)));
    message.append(" MiB, too large for an EDL file");
    return message;
}

[[noreturn]] void throw_parse_error(std::string_view detail)
{
    throw Error(std::string(edl_error_prefix) + std::string(detail));
}

} // namespace

SourceEvents extract_edl_clips(std::string_view bytes, std::string_view display_name)
{
    if (bytes.size() > max_edl_file_size) {
        throw_parse_error(too_large_message(display_name));
    }
    // The file's steps in their order: drop-frame flag, frame rate, then the events.
    const DecodedText decoded(bytes);
    const std::string_view text = decoded.text();
    SourceEvents result;
    result.drop_frame = has_drop_frame_mark(text);
    const double frame_rate = frame_rate_or_default(text);
    result.clips = scan_events(text, frame_rate);
    if (result.clips.empty()) {
        throw_parse_error(no_valid_clips_message);
    }
    return result;
}

SourceEvents extract_edl_clips(const std::filesystem::path& path)
{
    std::string bytes;
    try {
        bytes = read_edl_file(path);
    } catch (const Error& e) {
        throw_parse_error(e.what());
    }
    return extract_edl_clips(bytes, path.string());
}

double detect_edl_frame_rate_in_text(std::string_view bytes)
{
    // Best effort by design: any failure, even of the decoding, gives 25.0.
    try {
        return frame_rate_of_text(DecodedText(bytes).text());
    } catch (const std::exception&) {
        return default_frame_rate;
    }
}

double detect_edl_frame_rate(const std::filesystem::path& path)
{
    // Best effort by design: an unreadable file gives 25.0.
    try {
        return detect_edl_frame_rate_in_text(read_edl_file(path));
    } catch (const std::exception&) {
        return default_frame_rate;
    }
}

bool detect_drop_frame_in_text(std::string_view bytes)
{
    // Decoded like the rest: an invalid byte inside the mark is dropped and the mark counts.
    try {
        return has_drop_frame_mark(DecodedText(bytes).text());
    } catch (const std::exception&) {
        return false; // best effort by design
    }
}

bool detect_drop_frame(const std::filesystem::path& path)
{
    // Best effort by design: an unreadable file gives false.
    try {
        return detect_drop_frame_in_text(read_edl_file(path));
    } catch (const std::exception&) {
        return false;
    }
}

std::string read_edl_file(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    const std::string name = path.string();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        throw Error("Cannot open \"" + name +
                    "\": " + (ec ? ec.message() : std::string("no such file")));
    }
    if (fs::is_directory(status)) {
        throw Error("Cannot open \"" + name + "\": it is a folder, not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error("Cannot open \"" + name + "\": " + std::strerror(errno));
    }
    std::string bytes;
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec && size > max_edl_file_size) {
            throw Error(too_large_message(name));
        }
        if (!ec) {
            bytes.resize(static_cast<std::size_t>(size));
            in.read(bytes.data(), static_cast<std::streamsize>(size));
            bytes.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    // The rest in blocks up to the bound: a file that grows while we read, or a device that
    // never ends, stops at the bound instead of filling the memory.
    std::array<char, 1 << 16> block{};
    while (in) {
        in.read(block.data(), block.size());
        const auto got = static_cast<std::size_t>(in.gcount());
        if (bytes.size() + got > max_edl_file_size) {
            throw Error(too_large_message(name));
        }
        bytes.append(block.data(), got);
    }
    if (in.bad()) {
        throw Error("Cannot read \"" + name + "\"");
    }
    return bytes;
}

} // namespace platewise::edit
