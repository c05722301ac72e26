// The edit decision lists read here look like this (CMX 3600 and its many dialects):
//
//   TITLE: SQ0002_A2
//   FCM: NON-DROP FRAME                      <- "FCM: DROP FRAME" sets the drop-frame flag
//   001  SC00.JPG V     C        01:00:00:00 01:00:06:11 00:00:00:00 00:00:06:11
//   |    |        |     |        source in   source out  record in   record out
//   |    reel     track edit type                        ^ kept      ^ kept
//   event number
//   * FROM CLIP NAME:  sq001_s001 (25FPS)    <- comments may mention a rate; clip names, other
//   * LOC: 1:00:00:12 RED  ABC_010_0010        comments, markers (timecode, optional colour, text)
//                                              and the reel are kept as texts where a shot code
//                                              may stand
//   002  AX       V     C        01:00:01:00 01:00:01:00 00:00:06:11 00:00:06:11
//   002  BX       V     D    030 02:00:00:00 02:00:05:00 00:00:06:11 00:00:11:11
//        ^ a dissolve: a zero-length cut line, then the incoming shot with the duration of the
//          transition before its timecodes. One edit, so one event from 00:00:06:11 to
//          00:00:11:11. Keys (K, then K B) and wipes (W001) come in pairs the same way.
//   003  AX       AA    C        ...         <- sound only (A, AA, A2): no event
//
// Timecodes may separate their fields with ";" or "." as well (01:00:00;00, 10;35;42;53,
// 10:00.08:29); a record timecode with ";" before its frames sets the drop-frame flag too.
// Of the event lines, the record in and out of picture events (in the colon form) and their
// reels are kept, and when asked for the source side of the event: reel, source in and out
// (also in the colon form), and the clip name of the comment below it ("* FROM CLIP NAME:"; a
// transition's "* TO CLIP NAME:" names its incoming clip). The rate comes from the record
// timecodes' highest frame field, helped by rate mentions and the drop-frame flag.
//
// Everything here is a hand-written scan in which each byte is looked at a bounded number of
// times, so a file of one endless line or of binary junk costs no more than a tidy one.
#include "edit/edl_reader.h"

#include "core/file_read.h"
#include "core/text.h"
#include "core/text_encoding.h"
#include "edit/marker_placement.h"
#include "edit/timecode.h"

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

// Text that is not UTF-8, as UTF-8: in the encoding the detector names (Windows-1252 when it
// names none, as Premiere and other Windows programs write their EDLs), so that "Sc\xE8ne"
// keeps its letter. Bytes that encoding cannot read are dropped instead, as the last resort.
std::string decode_other_encoding(std::string_view bytes)
{
    const std::string encoding = detect_encoding(bytes).value_or("WINDOWS-1252");
    try {
        return decode_strictly(bytes, encoding, "EDL");
    } catch (const Error&) {
        // Best effort by design: a detector's wrong guess must not lose the events.
    }
    if (encoding != "WINDOWS-1252") {
        try {
            return decode_strictly(bytes, "WINDOWS-1252", "EDL");
        } catch (const Error&) {
            // As above: the five bytes Windows-1252 leaves undefined fall through.
        }
    }
    return text::drop_invalid_utf8(bytes);
}

// The text all three steps see. A byte-order mark at the very start is removed first: kept, it
// would stick to the first line and hide an event written there. Valid UTF-8 (nearly every
// EDL) is used where it lies; only a file in another encoding is decoded into a copy. Event
// lines are ASCII in every encoding the detector names, so they read the same either way.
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
            storage_ = decode_other_encoding(bytes);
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

// Drop-frame writers put ";" before the frame field (01:00:00;00), some between every field
// (10;35;42;53), and hand-typed lists hold "." (10:00.08:29). All three mean the same
// timecode: lists read only with ":" lose every event written the other ways.
inline bool is_timecode_separator(char c)
{
    return c == ':' || c == ';' || c == '.';
}

// HH:MM:SS:FF, exactly two ASCII digits per field, each separator ":", ";" or ".".
inline bool is_timecode_at(std::string_view text, std::size_t pos)
{
    if (text.size() - pos < 11) {
        return false;
    }
    const char* p = text.data() + pos;
    return is_digit(p[0]) && is_digit(p[1]) && is_timecode_separator(p[2]) && is_digit(p[3]) &&
           is_digit(p[4]) && is_timecode_separator(p[5]) && is_digit(p[6]) && is_digit(p[7]) &&
           is_timecode_separator(p[8]) && is_digit(p[9]) && is_digit(p[10]);
}

// A timecode as HH:MM:SS:FF, whatever separators it was written with: every output (cues,
// markers, the pairing) reads the colon form.
using TimecodeText = std::array<char, 11>;

TimecodeText colon_form(std::string_view timecode)
{
    TimecodeText out{};
    std::copy_n(timecode.begin(), out.size(), out.begin());
    out[2] = out[5] = out[8] = ':';
    return out;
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
    std::string_view reel;
    bool picture = false;
    std::string_view source_in; // as written, like the record timecodes
    std::string_view source_out;
    std::string_view record_in; // as written: the separators may be ";" or "."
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
    const std::size_t reel_start = pos;
    pos = non_white_space_run(line, pos); // reel
    if (pos != npos) {
        event.reel = line.substr(reel_start, pos - reel_start);
    }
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
    event.source_in = line.substr(timecode_at[0], 11);
    event.source_out = line.substr(timecode_at[1], 11);
    event.record_in = line.substr(timecode_at[2], 11);
    event.record_out = line.substr(timecode_at[3], 11);
    return event;
}

int frame_field_of(std::string_view timecode)
{
    return (timecode[9] - '0') * 10 + (timecode[10] - '0');
}

// ---------------------------------------------------------------------------------------------
// Comment lines: the texts where a shot code may stand

// A "* LOC:" marker line before its event is known: the event line above it (none before the
// first event line and after a sound-only line) and where it sits.
struct PendingLoc
{
    std::optional<std::size_t> above;
    std::string_view timecode; // as written, one- or two-digit hours
    std::string_view colour;   // empty when the line names none
    std::string_view text;
};

// What an event's text is, in the order the event keeps its texts.
enum class TextRank : std::uint8_t
{
    to_name,   // "* TO CLIP NAME:", the incoming clip of a transition
    from_name, // "* FROM CLIP NAME:"
    comment,   // every other comment line, without its star
    reel,      // of each line of the event's run
};

// One text of an event as a view into the list's text. They are gathered in line order into one
// list for all events (a list of a hundred thousand events makes no list per event), so the
// events come in ascending order.
struct PendingText
{
    std::uint32_t event = 0;
    TextRank rank = TextRank::comment;
    // Where the text lies in the list's text (which max_edl_file_size keeps below 4 GiB): 16
    // bytes an entry, as a long list has several texts for each event.
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// White space trimmed from both ends, ASCII quickly (nearly every line), other text by the
// product's Unicode rule.
std::string_view trimmed(std::string_view line)
{
    std::size_t start = 0;
    std::size_t end = line.size();
    while (start < end && (line[start] == ' ' || line[start] == '\t')) {
        ++start;
    }
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t')) {
        --end;
    }
    line = line.substr(start, end - start);
    const bool plain_ends = line.empty() || (static_cast<unsigned char>(line.front()) < 0x80 &&
                                             static_cast<unsigned char>(line.back()) < 0x80 &&
                                             white_space_at(line, 0) == 0 &&
                                             white_space_at(line, line.size() - 1) == 0);
    return plain_ends ? line : text::trim_view(line);
}

// "text" after `keyword` (lower case, matched in either case) at the start of `line`, trimmed;
// none when the line does not start with it.
std::optional<std::string_view> after_keyword(std::string_view line, std::string_view keyword)
{
    if (!matches_keyword_at(line, 0, keyword)) {
        return std::nullopt;
    }
    return trimmed(line.substr(keyword.size()));
}

// The marker colours that editing applications write after a LOC timecode (Media Composer's
// eight, and the further names other applications use), in lower case.
constexpr std::string_view marker_colour_words[] = {
    "red",   "green",  "blue",   "cyan",    "magenta", "yellow",   "black", "white",
    "pink",  "purple", "orange", "fuchsia", "rose",    "lavender", "sky",   "mint",
    "lemon", "sand",   "cocoa",  "cream",   "violet",  "grey",     "gray",  "brown",
};

bool is_marker_colour(std::string_view word)
{
    for (const std::string_view colour : marker_colour_words) {
        if (word.size() == colour.size() && matches_keyword_at(word, 0, colour)) {
            return true;
        }
    }
    return false;
}

// One or two digits, then three fields of exactly two digits, each after ":", ";" or ".":
// the end of such a timecode at the start of `text`, or npos.
std::size_t loc_timecode_end(std::string_view text)
{
    std::size_t pos = digits_end(text, 0);
    if (pos == 0 || pos > 2) {
        return std::string_view::npos;
    }
    for (int field = 0; field < 3; ++field) {
        if (pos + 3 > text.size() || (text[pos] != ':' && text[pos] != ';' && text[pos] != '.') ||
            !is_digit(text[pos + 1]) || !is_digit(text[pos + 2])) {
            return std::string_view::npos;
        }
        pos += 3;
    }
    if (pos < text.size() && white_space_at(text, pos) == 0) {
        return std::string_view::npos; // "01:00:00:001" is no timecode
    }
    return pos;
}

// After "LOC:": the timecode, an optional colour word, then the marker's text. None without a
// timecode: such a line is an ordinary comment.
std::optional<PendingLoc> parse_loc(std::string_view rest)
{
    const std::size_t timecode_end = loc_timecode_end(rest);
    if (timecode_end == std::string_view::npos) {
        return std::nullopt;
    }
    PendingLoc loc;
    loc.timecode = rest.substr(0, timecode_end);
    std::string_view after = trimmed(rest.substr(timecode_end));
    const std::size_t word_end = after.empty() ? 0 : non_white_space_run(after, 0);
    if (word_end > 0 && is_marker_colour(after.substr(0, word_end))) {
        loc.colour = after.substr(0, word_end);
        after = trimmed(after.substr(word_end));
    }
    loc.text = after;
    return loc;
}

// Reads one line that is not an event line: a comment belonging to the event `owner` (none:
// it belongs to no event, though a marker line still counts by its timecode). Comments start
// with "*"; clip names and markers are also taken without it, as some lists write them.
// The entry for `piece`, a view into `text`.
PendingText pending_text(std::string_view text,
                         std::size_t event,
                         TextRank rank,
                         std::string_view piece)
{
    return {static_cast<std::uint32_t>(event), rank,
            static_cast<std::uint32_t>(piece.data() - text.data()),
            static_cast<std::uint32_t>(piece.size())};
}

void read_comment_line(std::string_view text,
                       std::string_view line,
                       std::optional<std::size_t> owner,
                       std::vector<PendingText>& texts,
                       std::vector<PendingLoc>& locs)
{
    std::string_view body = trimmed(line);
    const bool starred = !body.empty() && body[0] == '*';
    if (starred) {
        body = trimmed(body.substr(1));
    }
    if (const auto rest = after_keyword(body, "loc:")) {
        if (std::optional<PendingLoc> loc = parse_loc(*rest)) {
            loc->above = owner;
            locs.push_back(*loc);
            return;
        }
    }
    if (!owner) {
        return;
    }
    if (const auto name = after_keyword(body, "to clip name:")) {
        if (!name->empty()) {
            texts.push_back(pending_text(text, *owner, TextRank::to_name, *name));
        }
    } else if (const auto from = after_keyword(body, "from clip name:")) {
        if (!from->empty()) {
            texts.push_back(pending_text(text, *owner, TextRank::from_name, *from));
        }
    } else if (starred && !body.empty()) {
        texts.push_back(pending_text(text, *owner, TextRank::comment, body));
    }
}

// A record timecode with ";" before its frames is how drop-frame lists write their timeline,
// whether or not they carry an FCM line. Source timecodes belong to the source media and say
// nothing about the edit's own count.
bool is_drop_frame_timecode(std::string_view timecode)
{
    return timecode[8] == ';';
}

// A stretch of the text by its offset and size: half the room of a view, and the scan keeps one
// record per event of lists with a hundred thousand events. The text is at most
// max_edl_file_size bytes, so 32 bits reach all of it.
struct TextSpan
{
    std::uint32_t at = 0;
    std::uint32_t size = 0;

    std::string_view in(std::string_view text) const { return text.substr(at, size); }
};

TextSpan span_of(std::string_view text, std::string_view part)
{
    return {static_cast<std::uint32_t>(part.data() - text.data()),
            static_cast<std::uint32_t>(part.size())};
}

struct EventScan
{
    std::vector<Clip> clips; // frame rates not yet set
    // The largest frame field among the record timecodes of picture event lines, or -1.
    int highest_record_frame = -1;
    // Some event line's record in or out has ";" before its frames.
    bool drop_frame_record = false;
    // With texts: the events' texts and the marker lines, in line order.
    std::vector<PendingText> texts;
    std::vector<PendingLoc> locs;
    std::size_t sound_events = 0; // event lines on sound tracks only
    // For the slip rule: how many picture event lines there are, the line whose record frame
    // field is highest (its event, its field, where it lies in the text) and the highest field
    // of all the other lines.
    std::size_t picture_lines = 0;
    int top_line_frame = -1;
    std::size_t top_line_event = 0;
    TextSpan top_line;
    int others_highest_frame = -1;
};

// The clip name a comment line gives ("* FROM CLIP NAME:  A001C003" or "* TO CLIP NAME: ..."),
// trimmed; none for any other line. `keyword` is the lower-case start after the asterisk.
std::optional<std::string_view> clip_name_comment(std::string_view line, std::string_view keyword)
{
    std::size_t pos = skip_white_space(line, 0);
    if (pos == line.size() || line[pos] != '*') {
        return std::nullopt;
    }
    pos = skip_white_space(line, pos + 1);
    if (!matches_keyword_at(line, pos, keyword)) {
        return std::nullopt;
    }
    pos = skip_white_space(line, pos + keyword.size());
    std::size_t end = line.size();
    while (end > pos && white_space_at(line, end - 1) != 0) {
        --end; // the line is valid UTF-8: a multi-byte character never ends in an ASCII byte
    }
    if (end == pos) {
        return std::nullopt;
    }
    return line.substr(pos, end - pos);
}

// The source side of one event as the scan finds it, kept only when source ranges are asked
// for: that of the event's last line, which for a transition or key is the incoming clip, the
// one the event shows once the transition is over.
struct ScannedSource
{
    bool transition = false; // more than one line
    TextSpan reel;
    std::uint32_t source_in_at = 0; // both timecodes are 11 characters long
    std::uint32_t source_out_at = 0;
    TextSpan from_clip_name; // the first "FROM CLIP NAME" after the last line
    TextSpan to_clip_name;   // a transition's "TO CLIP NAME" (the incoming clip)
};

// The picture events of the text. Consecutive picture event lines with the same event number
// (lines of other kinds between them do not count) are one edit: a dissolve's cut line and its
// D line, a key's background and foreground lines. The event spans from the earliest record in
// to the latest record out of its lines; the timecodes are of equal width, so the earliest is
// the smallest text. With `keep_texts`, the comment lines below each picture event line (of any
// line of its run) and the reels of its lines are kept too; with SourceRanges::read, each
// event's source range.
EventScan scan_events(std::string_view text,
                      bool keep_texts = false,
                      SourceRanges ranges = SourceRanges::skip)
{
    const bool with_ranges = ranges == SourceRanges::read;
    EventScan scan;
    // Record timecodes (in the colon form) first, clips after: the small vector grows cheaply
    // and the clips are built once in a vector of the right size, which matters for lists of a
    // hundred thousand events. The source sides go beside them when asked for.
    std::vector<std::pair<TimecodeText, TimecodeText>> events;
    std::vector<ScannedSource> sources;
    std::string_view run_number;
    std::optional<std::size_t> owner; // the event the comment lines below belong to
    bool after_picture = false;       // the last event line was a picture line
    for_each_line(text, [&](std::string_view line) {
        const std::optional<EventLine> event = match_event_line(line);
        if (!event) {
            if (keep_texts) {
                read_comment_line(text, line, owner, scan.texts, scan.locs);
            }
            // Clip names follow the line they name; those below a sound line name sound.
            if (with_ranges && after_picture && !line.empty()) {
                ScannedSource& last = sources.back();
                std::optional<std::string_view> name;
                if (last.from_clip_name.size == 0 &&
                    (name = clip_name_comment(line, "from clip name:"))) {
                    last.from_clip_name = span_of(text, *name);
                } else if ((name = clip_name_comment(line, "to clip name:"))) {
                    last.to_clip_name = span_of(text, *name);
                }
            }
            return;
        }
        // A sound line's record timecode is written on the same timeline as a picture line's.
        scan.drop_frame_record = scan.drop_frame_record ||
                                 is_drop_frame_timecode(event->record_in) ||
                                 is_drop_frame_timecode(event->record_out);
        after_picture = event->picture;
        if (!event->picture) {
            ++scan.sound_events;
            owner.reset(); // what follows a sound-only line belongs to no event
            return;        // sound-only lines and every other line leave a run open
        }
        const int line_frame =
            std::max(frame_field_of(event->record_in), frame_field_of(event->record_out));
        scan.highest_record_frame = std::max(scan.highest_record_frame, line_frame);
        ++scan.picture_lines;
        // Compared in the colon form: with mixed separators the text order is not time order.
        const TimecodeText record_in = colon_form(event->record_in);
        const TimecodeText record_out = colon_form(event->record_out);
        const ScannedSource source{false,
                                   span_of(text, event->reel),
                                   span_of(text, event->source_in).at,
                                   span_of(text, event->source_out).at,
                                   TextSpan{},
                                   TextSpan{}};
        if (!events.empty() && event->number == run_number) {
            auto& [in_tc, out_tc] = events.back();
            in_tc = std::min(in_tc, record_in);
            out_tc = std::max(out_tc, record_out);
            if (with_ranges) {
                // A name read before this line was the outgoing clip's: only the incoming
                // one's counts from here on.
                sources.back() = source;
                sources.back().transition = true;
            }
        } else {
            run_number = event->number;
            events.emplace_back(record_in, record_out);
            if (with_ranges) {
                sources.push_back(source);
            }
        }
        if (line_frame > scan.top_line_frame) {
            scan.others_highest_frame = scan.top_line_frame;
            scan.top_line_frame = line_frame;
            scan.top_line_event = events.size() - 1;
            scan.top_line = span_of(text, line);
        } else {
            scan.others_highest_frame = std::max(scan.others_highest_frame, line_frame);
        }
        if (keep_texts) {
            owner = events.size() - 1;
            scan.texts.push_back(pending_text(text, *owner, TextRank::reel, event->reel));
        }
    });
    scan.clips.reserve(events.size());
    for (const auto& [in_tc, out_tc] : events) {
        scan.clips.push_back(Clip{std::string(in_tc.begin(), in_tc.end()),
                                  std::string(out_tc.begin(), out_tc.end()), std::nullopt});
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const ScannedSource& scanned = sources[i];
        SourceRange& source = scan.clips[i].source.emplace();
        source.reel.assign(scanned.reel.in(text));
        const TimecodeText source_in = colon_form(text.substr(scanned.source_in_at, 11));
        const TimecodeText source_out = colon_form(text.substr(scanned.source_out_at, 11));
        source.in_tc.assign(source_in.begin(), source_in.end());
        source.out_tc.assign(source_out.begin(), source_out.end());
        // A dissolve's comments name the outgoing clip FROM and the incoming one TO.
        const TextSpan name = scanned.transition && scanned.to_clip_name.size != 0
                                  ? scanned.to_clip_name
                                  : scanned.from_clip_name;
        if (name.size != 0) {
            source.clip_name.emplace(name.in(text));
        }
    }
    return scan;
}

// A label's frame count at the list's rate, whatever separators and hours width it has; none
// when it is not four groups of digits.
std::optional<long long> frames_of_label(std::string_view label, double rate, bool drop)
{
    std::string normalised(label);
    for (char& c : normalised) {
        if (c == ';' || c == '.') {
            c = ':';
        }
    }
    try {
        return timecode_to_frames(normalised, rate, drop);
    } catch (const TimecodeError&) {
        return std::nullopt; // an event that cannot be read holds no marker
    }
}

// Gives each event its texts in the order the pairing reads them: markers, clip names (the
// incoming clip of a transition first), other comments, then the reels, the incoming line's
// first. A marker line goes to the event line above it when that event holds its timecode,
// else to the first event that does, else to the event above; one before every event line
// that no event holds is passed over.
void attach_texts(EventScan& scan, std::string_view list_text, double rate, bool drop)
{
    const auto text_of = [&](const PendingText& entry) {
        return list_text.substr(entry.offset, entry.length);
    };
    constexpr std::size_t npos = no_range;
    std::vector<std::size_t> owners(scan.locs.size(), npos);
    if (!scan.locs.empty()) {
        std::vector<std::optional<FrameRange>> ranges(scan.clips.size());
        for (std::size_t i = 0; i < scan.clips.size(); ++i) {
            const auto in = frames_of_label(scan.clips[i].in_tc, rate, drop);
            const auto out = frames_of_label(scan.clips[i].out_tc, rate, drop);
            if (in && out) {
                ranges[i] = FrameRange{*in, *out};
            }
        }
        // Markers that their event line above does not hold are looked up together.
        std::vector<std::size_t> searched;
        std::vector<long long> searched_frames;
        for (std::size_t m = 0; m < scan.locs.size(); ++m) {
            const PendingLoc& loc = scan.locs[m];
            const std::optional<long long> frame = frames_of_label(loc.timecode, rate, drop);
            if (frame && loc.above && ranges[*loc.above] && ranges[*loc.above]->holds(*frame)) {
                owners[m] = *loc.above;
            } else if (frame) {
                searched.push_back(m);
                searched_frames.push_back(*frame);
            } else if (loc.above) {
                owners[m] = *loc.above;
            }
        }
        const std::vector<std::size_t> holders = first_ranges_holding(ranges, searched_frames);
        for (std::size_t k = 0; k < searched.size(); ++k) {
            const PendingLoc& loc = scan.locs[searched[k]];
            owners[searched[k]] = holders[k] != npos ? holders[k] : loc.above.value_or(npos);
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> attached; // (event, marker)
    for (std::size_t m = 0; m < owners.size(); ++m) {
        if (owners[m] != npos) {
            attached.emplace_back(owners[m], m);
        }
    }
    std::sort(attached.begin(), attached.end());

    auto marker = attached.begin();
    auto text = scan.texts.begin();
    for (std::size_t i = 0; i < scan.clips.size(); ++i) {
        const auto markers_end = std::find_if(marker, attached.end(),
                                              [&](const auto& entry) { return entry.first != i; });
        const auto texts_end = std::find_if(
            text, scan.texts.end(), [&](const PendingText& entry) { return entry.event != i; });
        std::vector<CodeText>& codes = scan.clips[i].codes;
        codes.reserve(static_cast<std::size_t>((markers_end - marker) + (texts_end - text)));
        for (; marker != markers_end; ++marker) {
            const PendingLoc& loc = scan.locs[marker->second];
            codes.push_back({CodeKind::loc, std::string(loc.text), std::string(loc.timecode),
                             std::string(loc.colour)});
        }
        const std::pair<TextRank, CodeKind> in_order[] = {{TextRank::to_name, CodeKind::clip},
                                                          {TextRank::from_name, CodeKind::clip},
                                                          {TextRank::comment, CodeKind::comment}};
        for (const auto& [rank, kind] : in_order) {
            for (auto it = text; it != texts_end; ++it) {
                if (it->rank == rank) {
                    codes.push_back({kind, std::string(text_of(*it)), {}, {}});
                }
            }
        }
        // Reels: the incoming line's first; one reel written on several lines is kept once.
        std::string_view previous_reel;
        for (auto it = texts_end; it != text;) {
            --it;
            if (it->rank == TextRank::reel && text_of(*it) != previous_reel) {
                previous_reel = text_of(*it);
                codes.push_back({CodeKind::reel, std::string(previous_reel), {}, {}});
            }
        }
        text = texts_end;
    }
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

// The next timecode separator (":", ";" or ".") at or after `from`, or npos.
std::size_t next_separator(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (is_timecode_separator(text[i])) {
            return i;
        }
    }
    return std::string_view::npos;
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

// The largest frame field of any timecode in the text (HH:MM:SS:FF, each separator ":", ";" or
// "."), or -1. Every timecode has a separator two bytes in, so only separators need a look;
// matches do not overlap, as in a left-to-right scan.
int highest_frame_field(std::string_view text)
{
    int highest = -1;
    std::size_t resume = 0;
    std::size_t separator = next_separator(text, 2);
    while (separator != std::string_view::npos) {
        const std::size_t start = separator - 2;
        if (start >= resume && is_timecode_at(text, start)) {
            highest = std::max(highest, frame_field_of(text.substr(start, 11)));
            resume = start + 11;
            separator = next_separator(text, resume + 2);
        } else {
            separator = next_separator(text, separator + 1);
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
    // on; the lower rate of each pair wins the choice below. A band proposes only rates whose
    // labels can hold the highest frame: no 25 fps timecode has a frame 25, so 25 to 29 can
    // only be 30-frame material; no 30 fps one a frame 30 to 49, which leaves 50; no 50 fps
    // one a frame 50 to 59, which leaves 59.94 and 60.
    if (highest >= 50) {
        candidates.insert(candidates.end(), {60.0, 59.94});
    } else if (highest >= 30) {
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

// The lowest frame field that a rate whose labels reach `highest` cannot hold: 24 over a
// 24-frame count, 25 over 25, 30 over 30, 50 over 50; none from 50 on.
std::optional<int> first_frame_beyond(int highest)
{
    if (highest <= 23) {
        return 24;
    }
    if (highest == 24) {
        return 25;
    }
    if (highest <= 29) {
        return 30;
    }
    if (highest <= 49) {
        return 50;
    }
    return std::nullopt;
}

// Fewer lines than this give no certainty that one line alone is wrong.
constexpr std::size_t slip_rule_min_lines = 10;

// The one picture event line that the rate of all the others cannot hold, as in a 23.976 list
// with one record out typed ":26". A single wrong frame would otherwise recount every event at
// 30 frames and move every marker; two or more such lines are taken as the edit's own rate.
std::optional<RateSlip> find_rate_slip(const EventScan& scan)
{
    if (scan.picture_lines < slip_rule_min_lines || scan.others_highest_frame < 0) {
        return std::nullopt;
    }
    const std::optional<int> beyond = first_frame_beyond(scan.others_highest_frame);
    if (!beyond || scan.top_line_frame < *beyond) {
        return std::nullopt;
    }
    return RateSlip{scan.top_line_event, scan.top_line_frame};
}

// What the rate is read from: the highest record frame field, and the line left out of the
// whole-text fallback (a slip's line).
struct RecordFrames
{
    int highest = -1;
    std::optional<TextSpan> left_out;
};

RecordFrames record_frames_of(const EventScan& scan, const std::optional<RateSlip>& slip)
{
    if (slip) {
        return {scan.others_highest_frame, scan.top_line};
    }
    return {scan.highest_record_frame, std::nullopt};
}

// The frame rate of a text whose picture event lines' record timecodes reach `record.highest`
// (-1 without any) and which holds the drop-frame mark or not.
double frame_rate_of_text(std::string_view text, const RecordFrames& record, bool has_mark)
{
    // The record timecodes are the edit's own; source timecodes belong to the source media at
    // their own rates (29.97 camera files in a 23.976 edit), and comments quote anything. So the
    // other timecodes of the text count only when the record side cannot tell 24 from 25.
    int highest = record.highest;
    if (highest <= 22) {
        if (record.left_out) {
            // The slip's line is passed over here too, or its frame would set the rate after all.
            const TextSpan line = *record.left_out;
            highest = std::max({highest, highest_frame_field(text.substr(0, line.at)),
                                highest_frame_field(text.substr(line.at + line.size))});
        } else {
            highest = std::max(highest, highest_frame_field(text));
        }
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
                             const RecordFrames& record,
                             bool has_mark) noexcept
{
    try {
        return frame_rate_of_text(text, record, has_mark);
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

SourceEvents extract_edl_clips(std::string_view bytes,
                               std::string_view display_name,
                               SourceRanges ranges)
{
    if (bytes.size() > max_edl_file_size) {
        throw_parse_error(too_large_message(display_name));
    }
    // The file's steps in their order: drop-frame flag, frame rate, then the events.
    const DecodedText decoded(bytes);
    const std::string_view text = decoded.text();
    SourceEvents result;
    EventScan scan = scan_events(text, true, ranges);
    result.drop_frame = scan.drop_frame_record || has_drop_frame_mark(text);
    if (scan.clips.empty() && scan.sound_events > 0) {
        // The sound EDL of a turnover sits beside the picture one and is easily chosen
        // instead: say which file it is and what to choose.
        throw_parse_error("\"" + std::filesystem::path(display_name).filename().string() + "\"" +
                          std::string(sound_only_message));
    }
    if (scan.clips.empty()) {
        throw_parse_error(no_valid_clips_message);
    }
    result.rate_slip = find_rate_slip(scan);
    const double frame_rate =
        frame_rate_or_default(text, record_frames_of(scan, result.rate_slip), result.drop_frame);
    for (Clip& clip : scan.clips) {
        clip.frame_rate = frame_rate;
    }
    attach_texts(scan, text, frame_rate, result.drop_frame);
    result.clips = std::move(scan.clips);
    return result;
}

SourceEvents extract_edl_clips(const std::filesystem::path& path, SourceRanges ranges)
{
    std::string bytes;
    try {
        bytes = read_edl_file(path);
    } catch (const Error& e) {
        throw_parse_error(e.what());
    }
    return extract_edl_clips(bytes, path.string(), ranges);
}

double detect_edl_frame_rate_in_text(std::string_view bytes)
{
    // Best effort by design: any failure, even of the decoding, gives 25.0.
    try {
        const DecodedText decoded(bytes);
        const std::string_view text = decoded.text();
        const EventScan scan = scan_events(text);
        return frame_rate_of_text(text, record_frames_of(scan, find_rate_slip(scan)),
                                  scan.drop_frame_record || has_drop_frame_mark(text));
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
        const DecodedText decoded(bytes);
        const std::string_view text = decoded.text();
        return has_drop_frame_mark(text) || scan_events(text).drop_frame_record;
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
