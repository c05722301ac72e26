// The edit decision lists read here look like this (CMX 3600 and its many dialects):
//
//   TITLE: SQ0002_A2
//   FCM: NON-DROP FRAME                      <- "FCM: DROP FRAME" sets the drop-frame flag
//   001  SC00.JPG V     C        01:00:00:00 01:00:06:11 00:00:00:00 00:00:06:11
//   |    |        |     |        source in   source out  record in   record out
//   |    reel     track edit type                        ^ kept      ^ kept
//   event number
//   * FROM CLIP NAME:  sq001_s001 (25FPS)    <- comments may mention a rate
//   002  AX       V     C        01:00:01:00 01:00:01:00 00:00:06:11 00:00:06:11
//   002  BX       V     D    030 02:00:00:00 02:00:05:00 00:00:06:11 00:00:11:11
//        ^ a dissolve: a zero-length cut line, then the incoming shot with the duration of the
//          transition before its timecodes. One edit, so one event from 00:00:06:11 to
//          00:00:11:11. Keys (K, then K B) and wipes (W001) come in pairs the same way.
//   003  AX       AA    C        ...         <- sound only (A, AA, A2): no event
//
// Only the record in and out of picture events are kept. The rate comes from the record
// timecodes' highest frame field, helped by rate mentions and the drop-frame mark.
//
// Everything here is a hand-written scan in which each byte is looked at a bounded number of
// times, so a file of one endless line or of binary junk costs no more than a tidy one.
#include "edit/edl_reader.h"

#include "core/file_read.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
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

// The fields of an event line that the reader uses.
struct EventLine
{
    std::string_view number; // the event number without its leading zeros ("" for 0)
    bool picture = false;
    std::string_view record_in;
    std::string_view record_out;
};

// A track field names picture when it holds a V (V, V1, AA/V, A2/V) or is exactly B, which
// some systems write for picture with its sound. A, AA, A2 and the like are sound only.
bool is_picture_track(std::string_view track)
{
    return track == "B" || track.find('V') != std::string_view::npos;
}

bool is_track_character(char c)
{
    return c == 'A' || c == 'B' || c == 'C' || c == 'V' || c == '/' || is_digit(c);
}

// An event line, after leading white space: event number (ASCII digits), reel (anything but
// white space), track (capitals A, B, C and V, digits and "/"), edit type (capital letters,
// then digits for a wipe or key pattern: C, D, K, W001), then one optional field (a
// transition's duration in digits, or the B of a key's background line), then source in,
// source out, record in and record out. Anything may follow the record out.
std::optional<EventLine> match_event_line(std::string_view line)
{
    constexpr std::size_t npos = std::string_view::npos;
    std::size_t pos = skip_white_space(line, 0);
    if (pos == line.size() || !is_digit(line[pos])) {
        return std::nullopt; // titles, FCM lines, comments, blank lines: the common case
    }
    EventLine event;
    const std::size_t number_start = pos;
    pos = digits_end(line, pos);
    std::size_t significant = number_start;
    while (significant < pos && line[significant] == '0') {
        ++significant;
    }
    event.number = line.substr(significant, pos - significant);
    pos = white_space_run(line, pos);
    if (pos == npos) {
        return std::nullopt;
    }
    pos = non_white_space_run(line, pos); // reel
    if (pos == npos || (pos = white_space_run(line, pos)) == npos) {
        return std::nullopt;
    }
    const std::size_t track_start = pos;
    while (pos < line.size() && is_track_character(line[pos])) {
        ++pos;
    }
    if (pos == track_start) {
        return std::nullopt;
    }
    event.picture = is_picture_track(line.substr(track_start, pos - track_start));
    if ((pos = white_space_run(line, pos)) == npos) {
        return std::nullopt;
    }
    const std::size_t edit_start = pos;
    while (pos < line.size() && line[pos] >= 'A' && line[pos] <= 'Z') {
        ++pos;
    }
    if (pos == edit_start) {
        return std::nullopt;
    }
    pos = digits_end(line, pos);
    if ((pos = white_space_run(line, pos)) == npos) {
        return std::nullopt;
    }
    if (!is_timecode_at(line, pos)) {
        // The one optional field: digits (a transition's duration: 030, 150, 000) or B.
        const std::size_t field_end =
            (pos < line.size() && line[pos] == 'B') ? pos + 1 : digits_end(line, pos);
        if (field_end == pos || (pos = white_space_run(line, field_end)) == npos) {
            return std::nullopt;
        }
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
    event.record_in = line.substr(timecode_at[2], 11);
    event.record_out = line.substr(timecode_at[3], 11);
    return event;
}

int frame_field_of(std::string_view timecode)
{
    return (timecode[9] - '0') * 10 + (timecode[10] - '0');
}

struct EventScan
{
    std::vector<Clip> clips; // frame rates not yet set
    // The largest frame field among the record timecodes of picture event lines, or -1.
    int highest_record_frame = -1;
    std::size_t sound_events = 0; // event lines on sound tracks only
};

// The picture events of the text. Consecutive picture event lines with the same event number
// (lines of other kinds between them do not count) are one edit: a dissolve's cut line and its
// D line, a key's background and foreground lines. The event spans from the earliest record in
// to the latest record out of its lines; the timecodes are of equal width, so the earliest is
// the smallest text.
EventScan scan_events(std::string_view text)
{
    EventScan scan;
    // Record timecodes as views into the text first, clips after: the small vector grows
    // cheaply and the clips are built once in a vector of the right size, which matters for
    // lists of a hundred thousand events.
    std::vector<std::pair<std::string_view, std::string_view>> events;
    std::string_view run_number;
    for_each_line(text, [&](std::string_view line) {
        const std::optional<EventLine> event = match_event_line(line);
        if (!event || !event->picture) {
            scan.sound_events += event ? 1 : 0;
            return; // sound-only lines and every other line leave a run open
        }
        scan.highest_record_frame =
            std::max({scan.highest_record_frame, frame_field_of(event->record_in),
                      frame_field_of(event->record_out)});
        if (!events.empty() && event->number == run_number) {
            auto& [in_tc, out_tc] = events.back();
            in_tc = std::min(in_tc, event->record_in);
            out_tc = std::max(out_tc, event->record_out);
            return;
        }
        run_number = event->number;
        events.emplace_back(event->record_in, event->record_out);
    });
    scan.clips.reserve(events.size());
    for (const auto& [in_tc, out_tc] : events) {
        scan.clips.push_back(Clip{std::string(in_tc), std::string(out_tc), std::nullopt});
    }
    return scan;
}

// ---------------------------------------------------------------------------------------------
// Frame rate

constexpr std::string_view drop_frame_mark = "FCM: DROP FRAME";

bool has_drop_frame_mark(std::string_view text)
{
    // Boyer-Moore-Horspool steps over most of the text 15 bytes at a time; a plain find stops
    // at every "F", and an EDL has one in each "* FROM CLIP NAME" comment.
    static const std::boyer_moore_horspool_searcher searcher(drop_frame_mark.begin(),
                                                             drop_frame_mark.end());
    return std::search(text.begin(), text.end(), searcher) != text.end();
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

// A mentioned rate counts when it lies between 1 and 240.
std::optional<double> rate_candidate(std::string_view number)
{
    // A number too large for a double is far above 240 anyway; from_chars then leaves 0.
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    if (value >= 1.0 && value <= 240.0) {
        return value;
    }
    return std::nullopt;
}

// "frame" at `pos`, optional white space, "rate", one or more colons or white space, then a
// number: where that number starts and ends, or npos and npos.
std::pair<std::size_t, std::size_t> frame_rate_number(std::string_view text, std::size_t pos)
{
    constexpr auto none = std::pair(std::string_view::npos, std::string_view::npos);
    std::size_t at = skip_white_space(text, pos + 5);
    if (!matches_keyword_at(text, at, "rate")) {
        return none;
    }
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
    if (at == separators_start || at == text.size() || !is_digit(text[at])) {
        return none;
    }
    return {at, number_end(text, at)};
}

// The next colon at or after `from`. Timecodes sit close together, so a short look ahead
// finds most colons without the cost of a library call.
std::size_t next_colon(std::string_view text, std::size_t from)
{
    const std::size_t probe_end = std::min(text.size(), from + 16);
    for (std::size_t i = from; i < probe_end; ++i) {
        if (text[i] == ':') {
            return i;
        }
    }
    return probe_end < text.size() ? text.find(':', probe_end) : std::string_view::npos;
}

// At `pos`: "frame" or "frames", "per", then "second" or "sec", with optional white space
// between the words. End of the mention, or npos.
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

// Position before the white space that ends just before `pos` (Unicode white space; the text
// is valid UTF-8, so a character is found by stepping back over continuation bytes).
std::size_t skip_white_space_backward(std::string_view text, std::size_t pos)
{
    while (pos > 0) {
        const auto byte = static_cast<unsigned char>(text[pos - 1]);
        if (byte < 0x80) {
            if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) {
                --pos;
                continue;
            }
            break;
        }
        std::size_t lead = pos - 1;
        while (lead > 0 && pos - lead < 4 &&
               (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) {
            --lead;
        }
        const text::DecodedChar d = text::decode_at(text, lead);
        if (lead + d.length != pos || !text::is_white_space(d.code_point)) {
            break;
        }
        pos = lead;
    }
    return pos;
}

std::size_t digits_start(std::string_view text, std::size_t end)
{
    while (end > 0 && is_digit(text[end - 1])) {
        --end;
    }
    return end;
}

// The number that a number-first mention ("25 fps", "23.976 frames per second") has before
// its word at `word_at`, with the optional white space between them. A search from the left
// would start it as early as it can: at the integer digits before a point when the digits
// right before the word follow "digits." ("12.34.5fps" gives 34.5). Empty when none.
std::string_view number_before(std::string_view text, std::size_t word_at)
{
    const std::size_t end = skip_white_space_backward(text, word_at);
    if (end == 0 || !is_digit(text[end - 1])) {
        return {};
    }
    std::size_t start = digits_start(text, end);
    if (start >= 2 && text[start - 1] == '.' && is_digit(text[start - 2])) {
        start = digits_start(text, start - 1);
    }
    return text.substr(start, end - start);
}

// The rate mentions in the order the detection weighs them: every "25fps" / "50 Hz", then every
// "FRAME RATE: 23.98", then every "23.976 frames per second". Each kind has a word that the
// mention cannot do without, so the text is searched for those words' first letters (f and h,
// either case) and each find is checked around: far fewer places than the digits of an EDL.
// Mentions of one kind never overlap: each ends in its word or number, and the number of the
// next one cannot reach back over letters.
std::vector<double> find_rate_mentions(std::string_view text)
{
    std::vector<std::pair<std::size_t, double>> fps; // by position: "fps" and "Hz" interleave
    std::vector<double> frame_rate;
    std::vector<double> per_second;
    const auto add_number_before = [&](std::size_t word_at, auto& list, auto make_entry) {
        const std::string_view number = number_before(text, word_at);
        if (!number.empty()) {
            if (const std::optional<double> value = rate_candidate(number)) {
                list.push_back(make_entry(*value));
            }
        }
    };

    TwoByteFinder f_finder(text, 'f', 'F');
    std::size_t frame_rate_resume = 0;
    for (std::size_t at = f_finder.next(0); at != std::string_view::npos;
         at = f_finder.next(at + 1)) {
        if (matches_keyword_at(text, at, "fps")) {
            add_number_before(at, fps, [at](double v) { return std::pair(at, v); });
            continue;
        }
        if (!matches_keyword_at(text, at, "frame")) {
            continue;
        }
        if (at >= frame_rate_resume) {
            const auto [value_at, value_end] = frame_rate_number(text, at);
            if (value_at != std::string_view::npos) {
                if (const auto value =
                        rate_candidate(text.substr(value_at, value_end - value_at))) {
                    frame_rate.push_back(*value);
                }
                frame_rate_resume = value_end;
            }
        }
        if (per_second_suffix_end(text, at) != std::string_view::npos) {
            add_number_before(at, per_second, [](double v) { return v; });
        }
    }
    TwoByteFinder h_finder(text, 'h', 'H');
    for (std::size_t at = h_finder.next(0); at != std::string_view::npos;
         at = h_finder.next(at + 1)) {
        if (matches_keyword_at(text, at, "hz")) {
            add_number_before(at, fps, [at](double v) { return std::pair(at, v); });
        }
    }

    std::sort(fps.begin(), fps.end());
    std::vector<double> candidates;
    candidates.reserve(fps.size() + frame_rate.size() + per_second.size());
    for (const auto& entry : fps) {
        candidates.push_back(entry.second);
    }
    candidates.insert(candidates.end(), frame_rate.begin(), frame_rate.end());
    candidates.insert(candidates.end(), per_second.begin(), per_second.end());
    return candidates;
}

// The largest frame field of any HH:MM:SS:FF in the text, or -1. Every timecode has a colon
// two bytes in, so only colons need a look; matches do not overlap, as in a left-to-right scan.
int highest_frame_field(std::string_view text)
{
    int highest = -1;
    std::size_t resume = 0;
    std::size_t colon = next_colon(text, 2);
    while (colon != std::string_view::npos) {
        const std::size_t start = colon - 2;
        if (start >= resume && is_timecode_at(text, start)) {
            highest = std::max(highest, (text[start + 9] - '0') * 10 + (text[start + 10] - '0'));
            resume = start + 11;
            colon = next_colon(text, resume + 2);
        } else {
            colon = next_colon(text, colon + 1);
        }
    }
    return highest;
}

void add_frame_field_candidates(int highest, std::vector<double>& candidates)
{
    if (highest < 0) {
        return;
    }
    // Material at 24 frames never shows a frame field above 23, at 30 never above 29, and so
    // on; the lower rate of each pair wins the choice below. No 25 fps timecode has a frame 25,
    // so 25 to 28 can only be 30-frame material.
    if (highest >= 59) {
        candidates.insert(candidates.end(), {60.0, 59.94});
    } else if (highest >= 49) {
        candidates.push_back(50.0);
    } else if (highest >= 25) {
        candidates.insert(candidates.end(), {30.0, 29.97});
    } else if (highest == 24) {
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

// The frame rate of a text whose picture event lines' record timecodes reach
// `highest_record_frame` (-1 without any) and which holds the drop-frame mark or not.
double frame_rate_of_text(std::string_view text, int highest_record_frame, bool has_mark)
{
    // The record timecodes are the edit's own; source timecodes belong to the source media at
    // their own rates (29.97 camera files in a 23.976 edit), and comments quote anything. So the
    // other timecodes of the text count only when the record side cannot tell 24 from 25.
    int highest = highest_record_frame;
    if (highest <= 22) {
        highest = std::max(highest, highest_frame_field(text));
    }
    if (has_mark) {
        return highest >= 30 ? 59.94 : 29.97;
    }
    std::vector<double> candidates;
    // From a frame field of 23 on, the frame fields alone support a standard rate that no
    // mention can undercut: a mention counts only when its nominal rate is above the highest
    // frame field, and every standard rate it could then match lies above the frame fields'
    // own. Only lower fields, or none, leave room for a mention (FRAME RATE: 23.98 over fields
    // that never pass 22), so only then is the text searched for them.
    if (highest <= 22) {
        for (const double mention : find_rate_mentions(text)) {
            // A clip name saying 25FPS cannot make a list whose frames reach 29 a 25 fps list.
            if (std::nearbyint(mention) > highest) {
                candidates.push_back(mention);
            }
        }
    }
    add_frame_field_candidates(highest, candidates);
    return choose_frame_rate(candidates);
}

// Best effort by design: a rate that cannot be detected is 25.0, whatever went wrong.
double frame_rate_or_default(std::string_view text,
                             int highest_record_frame,
                             bool has_mark) noexcept
{
    try {
        return frame_rate_of_text(text, highest_record_frame, has_mark);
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
    EventScan scan = scan_events(text);
    if (scan.clips.empty() && scan.sound_events > 0) {
        // The sound EDL of a turnover sits beside the picture one and is easily chosen
        // instead: say which file it is and what to choose.
        throw_parse_error("\"" + std::filesystem::path(display_name).filename().string() + "\"" +
                          std::string(sound_only_message));
    }
    if (scan.clips.empty()) {
        throw_parse_error(no_valid_clips_message);
    }
    const double frame_rate =
        frame_rate_or_default(text, scan.highest_record_frame, result.drop_frame);
    for (Clip& clip : scan.clips) {
        clip.frame_rate = frame_rate;
    }
    result.clips = std::move(scan.clips);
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
        const DecodedText decoded(bytes);
        const std::string_view text = decoded.text();
        return frame_rate_of_text(text, scan_events(text).highest_record_frame,
                                  has_drop_frame_mark(text));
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
    const std::string name = path.string();
    try {
        return read_regular_file(path, max_edl_file_size);
    } catch (const FileReadError& e) {
        if (e.kind == FileReadError::Kind::too_large) {
            throw Error(too_large_message(name));
        }
        throw Error("Cannot open \"" + name + "\": " + e.what());
    }
}

} // namespace platewise::edit
