// Marker files beside an edit, in the three text forms (the XML form is avid_marker_xml.cpp):
//
// Media Composer, Markers window > Export Markers (text): one marker a line, TAB between fields,
// no header. Five, six or (Media Composer 2024) eight fields:
//
//   Ann<TAB>01:00:10:05<TAB>V1<TAB>red<TAB>ABC_010_0010 roto<TAB>1<TAB>ann<TAB>forest
//   ^name   ^timecode       ^track ^colour ^comment           ^dur  ^user ^colour (new words)
//
//   The comment is free text: a line break typed into it is written as a bare CR, and one export
//   of the same list writes a TAB there instead. It is read greedily between the four fixed
//   fields in front and the fixed fields at the end, so neither cuts the marker nor shifts a
//   field. Drop-frame timecodes have ";" before the frames.
//
// DaVinci Resolve, Timeline > Export > Timeline Markers to EDL:
//
//   TITLE: Reel 1
//   FCM: NON-DROP FRAME
//
//   001  001      V     C        01:00:10:05 01:00:10:06 01:00:10:05 01:00:10:06
//   check the sky in ABC_010_0010                    <- the note, any number of lines
//   then the roto |C:ResolveColorPurple |M:review |D:1   <- last note line ends in |C: |M: |D:
//
//   An empty note leaves " |C:..." at the start of the line; Platewise's own marker EDL writes
//   "|C:" at the start. The marker sits at the record in (the seventh field).
//
// Premiere Pro, File > Export > Markers (tab-separated):
//
//   Marker Name<TAB>Description<TAB>In<TAB>Out<TAB>Duration<TAB>Marker Type
//   ABC_010_0010<TAB>roto<TAB>01;00;10;05<TAB>01;00;10;05<TAB>00;00;00;00<TAB>Comment
//
//   Drop-frame sequences write ";" between every field.
#include "edit/marker_file.h"

#include "core/file_read.h"
#include "core/text.h"
#include "core/text_encoding.h"

#include <algorithm>
#include <array>

namespace platewise::edit {

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
constexpr std::string_view utf16le_bom = "\xFF\xFE";
constexpr std::string_view utf16be_bom = "\xFE\xFF";
constexpr std::string_view premiere_header = "Marker Name\tDescription\tIn\tOut\tDuration";
constexpr std::string_view resolve_colour_field = "|C:";
constexpr std::string_view resolve_name_field = "|M:";
constexpr std::string_view resolve_duration_field = "|D:";
constexpr std::string_view resolve_colour_prefix = "ResolveColor";

// Media Composer's colour words: the eight classic ones and those Media Composer 2024 added.
constexpr std::string_view avid_colour_words[] = {
    "red",  "green",  "blue",  "cyan",   "magenta", "yellow", "black", "white",
    "pink", "forest", "denim", "violet", "purple",  "orange", "grey",  "gold",
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool ascii_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

std::string_view trim_marker_text(std::string_view text)
{
    while (!text.empty() && ascii_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && ascii_space(text.back())) {
        text.remove_suffix(1);
    }
    // Only text that starts or ends outside ASCII can hold Unicode white space there (a
    // no-break space): the full rule looks at every character, so it is kept for those.
    if (!text.empty() && ((static_cast<unsigned char>(text.front()) & 0x80) != 0 ||
                          (static_cast<unsigned char>(text.back()) & 0x80) != 0)) {
        return text::trim_view(text);
    }
    return text;
}

namespace {

std::string trimmed(std::string_view text)
{
    return std::string(trim_marker_text(text));
}

bool all_digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool is_avid_colour_word(std::string_view text)
{
    const std::string lowered = lower_ascii(text);
    return std::find(std::begin(avid_colour_words), std::end(avid_colour_words), lowered) !=
           std::end(avid_colour_words);
}

[[noreturn]] void fail(const std::string& display_name, const std::string& detail)
{
    throw Error(display_name + ": " + detail);
}

// A text for a message: at most 60 characters of it, quoted.
std::string quoted(std::string_view text)
{
    constexpr std::size_t shown = 60;
    std::string out = "\"";
    if (text.size() > shown) {
        std::size_t cut = shown;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut; // not inside a character
        }
        out.append(text.substr(0, cut)).append("...");
    } else {
        out.append(text);
    }
    return out + "\"";
}

} // namespace

std::optional<MarkerTimecode> read_marker_timecode(std::string_view field)
{
    field = trim_marker_text(field);
    std::array<std::string_view, 4> parts;
    std::size_t part = 0;
    std::size_t start = 0;
    char last_separator = ':';
    for (std::size_t i = 0; i <= field.size(); ++i) {
        const bool end = i == field.size();
        if (!end && is_digit(field[i])) {
            continue;
        }
        if (!end && field[i] != ':' && field[i] != ';' && field[i] != '.') {
            return std::nullopt;
        }
        if (part == 4) {
            return std::nullopt;
        }
        parts[part++] = field.substr(start, i - start);
        if (!end) {
            last_separator = field[i];
        }
        start = i + 1;
    }
    if (part != 4 || parts[0].empty() || parts[0].size() > 3 || parts[1].size() != 2 ||
        parts[2].size() != 2 || parts[3].size() < 2 || parts[3].size() > 3) {
        return std::nullopt;
    }
    MarkerTimecode read;
    read.label.reserve(field.size() + 1);
    if (parts[0].size() == 1) {
        read.label.push_back('0');
    }
    read.label.append(parts[0]).push_back(':');
    read.label.append(parts[1]).push_back(':');
    read.label.append(parts[2]).push_back(':');
    read.label.append(parts[3]);
    read.drop_frame = last_separator == ';';
    return read;
}

namespace {

// Lines of a text: records end at LF, with the CR of a CR LF dropped. A text without any LF but
// with CRs (old Mac line ends) ends its lines at CR instead; otherwise a bare CR is part of the
// line, as a line break typed into an Avid comment is.
class Lines
{
public:
    Lines(std::string_view text, const std::string& display_name)
        : text_(text)
        , display_name_(display_name)
        , end_(text.find('\n') == std::string_view::npos ? '\r' : '\n')
    {}

    // The next line, or none at the end; throws for a line over max_marker_line_length.
    std::optional<std::string_view> next()
    {
        if (pos_ >= text_.size()) {
            return std::nullopt;
        }
        std::size_t stop = text_.find(end_, pos_);
        if (stop == std::string_view::npos) {
            stop = text_.size();
        }
        std::string_view line = text_.substr(pos_, stop - pos_);
        pos_ = stop + 1;
        ++number_;
        if (end_ == '\n' && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() > max_marker_line_length) {
            fail(display_name_, "line " + std::to_string(number_) + " is longer than " +
                                    std::to_string(max_marker_line_length / 1024) +
                                    " KiB: this is no marker file, or it is damaged");
        }
        return line;
    }

    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    const std::string& display_name_;
    char end_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

std::vector<std::string_view> split_tabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Fields first..last (exclusive) joined as one text: a TAB that split them was typed into the
// text, and a CR inside is a line break.
std::string joined_text(const std::vector<std::string_view>& fields,
                        std::size_t first,
                        std::size_t last)
{
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) {
            out.push_back(' ');
        }
        out.append(fields[i]);
    }
    for (char& c : out) {
        if (c == '\r') {
            c = '\n';
        }
    }
    return trimmed(out);
}

void add_marker(MarkerFile& file, FileMarker marker, const std::string& display_name)
{
    if (file.markers.size() >= max_markers) {
        fail(display_name, "holds more than " + std::to_string(max_markers) + " markers");
    }
    file.markers.push_back(std::move(marker));
}

std::string timecode_or_fail(std::string_view field,
                             const char* what,
                             std::size_t line,
                             MarkerFile& file,
                             const std::string& display_name)
{
    const std::optional<MarkerTimecode> read = read_marker_timecode(field);
    if (!read) {
        fail(display_name, "line " + std::to_string(line) + ": the " + what + " " + quoted(field) +
                               " is not a timecode HH:MM:SS:FF");
    }
    file.drop_frame = file.drop_frame || read->drop_frame;
    return read->label;
}

// ---- Media Composer text

// How many fixed fields follow the comment: three for the 2024 layout (duration, user, colour
// word or nothing), one for the six-field layout (duration), none for five fields. Read from
// the end of the record, so a TAB inside the comment changes none of them.
std::size_t avid_trailing_fields(const std::vector<std::string_view>& fields)
{
    const std::size_t n = fields.size();
    if (n >= 8 && all_digits(trim_marker_text(fields[n - 3])) &&
        (trim_marker_text(fields[n - 1]).empty() ||
         is_avid_colour_word(trim_marker_text(fields[n - 1])))) {
        return 3;
    }
    if (n >= 6 && all_digits(trim_marker_text(fields[n - 1]))) {
        return 1;
    }
    return 0;
}

void parse_avid_text(std::string_view text, const std::string& display_name, MarkerFile& file)
{
    Lines lines(text, display_name);
    while (const std::optional<std::string_view> line = lines.next()) {
        if (trim_marker_text(*line).empty()) {
            continue;
        }
        const std::vector<std::string_view> fields = split_tabs(*line);
        if (fields.size() < 5) {
            fail(display_name, "line " + std::to_string(lines.number()) +
                                   ": the marker is cut short: " + std::to_string(fields.size()) +
                                   " of its fields (name, timecode, track, colour, comment) " +
                                   quoted(*line));
        }
        FileMarker marker;
        marker.line = lines.number();
        marker.name = trimmed(fields[0]);
        marker.timecode = timecode_or_fail(fields[1], "timecode", marker.line, file, display_name);
        marker.track = trimmed(fields[2]);
        marker.colour = lower_ascii(trim_marker_text(fields[3]));
        const std::size_t trailing = avid_trailing_fields(fields);
        marker.comment = joined_text(fields, 4, fields.size() - trailing);
        if (trailing == 3) {
            // The 2024 layout's own colour word carries the new colours; the legacy field
            // holds the nearest of the eight.
            const std::string_view extended = trim_marker_text(fields.back());
            if (!extended.empty()) {
                marker.colour = lower_ascii(extended);
            }
        }
        add_marker(file, std::move(marker), display_name);
    }
}

// ---- Resolve marker EDL

// The words of a line that may be an event line; none for a line that does not start with a
// digit (after white space), which no event line does: notes are never split.
std::vector<std::string_view> event_line_words(std::string_view line)
{
    std::vector<std::string_view> words;
    const std::string_view head = trim_marker_text(line.substr(0, 16));
    if (head.empty() || !is_digit(head.front())) {
        return words;
    }
    words.reserve(10);
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
            ++pos;
        }
        if (pos > start) {
            words.push_back(line.substr(start, pos - start));
        }
    }
    return words;
}

// Looks like a timecode: at least eight characters, digits and separators only, with a
// separator among them. Such a word on an event line is read strictly afterwards, so a damaged
// timecode is named instead of its line being taken for a note.
bool timecode_shaped(std::string_view word)
{
    return word.size() >= 8 && word.find_first_of(":;.") != std::string_view::npos &&
           std::all_of(word.begin(), word.end(),
                       [](char c) {
                           return is_digit(c) || c == ':' || c == ';' || c == '.' ||
                                  (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                       }) &&
           std::count_if(word.begin(), word.end(), is_digit) >= 4;
}

// An event line: an event number, at least eight words, the last four shaped as timecodes.
bool is_event_line(const std::vector<std::string_view>& words)
{
    if (words.size() < 8 || !all_digits(words[0])) {
        return false;
    }
    return std::all_of(words.end() - 4, words.end(), timecode_shaped);
}

// The |C: |M: |D: part of a marker's last line, from `at` (where "|C:" or "|M:" starts).
void read_resolve_fields(std::string_view part, FileMarker& marker)
{
    const auto field = [part](std::string_view key) -> std::optional<std::string_view> {
        const std::size_t at = part.find(key);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        const std::size_t from = at + key.size();
        // A field runs to the next " |X:" field or the end of the line.
        std::size_t to = part.size();
        for (const std::string_view other :
             {resolve_colour_field, resolve_name_field, resolve_duration_field}) {
            const std::size_t next = part.find(other, from);
            if (next != std::string_view::npos && next < to) {
                to = next;
            }
        }
        return trim_marker_text(part.substr(from, to - from));
    };
    if (const std::optional<std::string_view> colour = field(resolve_colour_field)) {
        std::string_view word = *colour;
        if (word.starts_with(resolve_colour_prefix)) {
            word.remove_prefix(resolve_colour_prefix.size());
        }
        marker.colour = lower_ascii(word);
    }
    if (const std::optional<std::string_view> name = field(resolve_name_field)) {
        marker.name = std::string(*name);
    }
}

void parse_resolve_edl(std::string_view text, const std::string& display_name, MarkerFile& file)
{
    Lines lines(text, display_name);
    std::optional<FileMarker> open; // an event whose |C: |M: part has not come yet
    std::string note;
    const auto close = [&] {
        if (open) {
            open->comment = trimmed(note);
            add_marker(file, std::move(*open), display_name);
            open.reset();
        }
        note.clear();
    };
    while (const std::optional<std::string_view> line = lines.next()) {
        const std::vector<std::string_view> words = event_line_words(*line);
        if (is_event_line(words)) {
            close();
            FileMarker marker;
            marker.line = lines.number();
            for (std::size_t i = words.size() - 4; i < words.size(); ++i) {
                const std::string label =
                    timecode_or_fail(words[i], "timecode", marker.line, file, display_name);
                if (i == words.size() - 2) {
                    marker.timecode = label; // the record in
                }
            }
            open = std::move(marker);
            continue;
        }
        if (!open) {
            // TITLE:, FCM: and anything else before or between markers.
            if (line->find("FCM: DROP FRAME") != std::string_view::npos) {
                file.drop_frame = true;
            }
            continue;
        }
        std::size_t at = line->find(resolve_colour_field);
        if (at == std::string_view::npos) {
            at = line->find(resolve_name_field);
        }
        if (at == std::string_view::npos) {
            if (!note.empty()) {
                note.push_back('\n');
            }
            note.append(*line);
            if (note.size() > max_marker_line_length) {
                fail(display_name, "the note of the marker on line " + std::to_string(open->line) +
                                       " is longer than " +
                                       std::to_string(max_marker_line_length / 1024) + " KiB");
            }
            continue;
        }
        const std::string_view before = trim_marker_text(line->substr(0, at));
        if (!before.empty()) {
            if (!note.empty()) {
                note.push_back('\n');
            }
            note.append(before);
        }
        read_resolve_fields(line->substr(at), *open);
        close();
    }
    close();
}

// ---- Premiere Pro

void parse_premiere_text(std::string_view text, const std::string& display_name, MarkerFile& file)
{
    Lines lines(text, display_name);
    (void)lines.next(); // the header
    while (const std::optional<std::string_view> line = lines.next()) {
        if (trim_marker_text(*line).empty()) {
            continue;
        }
        const std::vector<std::string_view> fields = split_tabs(*line);
        if (fields.size() == 1 && !file.markers.empty()) {
            // A line break typed into the description: the rest of it.
            std::string& description = file.markers.back().comment;
            description.append("\n").append(trim_marker_text(*line));
            continue;
        }
        // In, Out and Duration are the first three timecodes in a row after the name: the
        // description before them is read greedily, TABs and all.
        std::size_t in = 0;
        for (std::size_t i = 1; i + 2 < fields.size(); ++i) {
            if (read_marker_timecode(fields[i]) && read_marker_timecode(fields[i + 1]) &&
                read_marker_timecode(fields[i + 2])) {
                in = i;
                break;
            }
        }
        if (in == 0) {
            fail(display_name, "line " + std::to_string(lines.number()) +
                                   ": a marker needs its In, Out and Duration as timecodes "
                                   "HH:MM:SS:FF after its name and description: " +
                                   quoted(*line));
        }
        FileMarker marker;
        marker.line = lines.number();
        marker.name = trimmed(fields[0]);
        marker.comment = joined_text(fields, 1, in);
        marker.timecode = timecode_or_fail(fields[in], "In", marker.line, file, display_name);
        add_marker(file, std::move(marker), display_name);
    }
}

// ---- decoding and the choice of format

// The text as UTF-8: the bytes themselves when they are UTF-8 already (no copy of a long list),
// else decoded into `owned`.
struct DecodedMarkerText
{
    std::string_view text;
    std::string owned;
    std::optional<std::string> encoding; // when not UTF-8
};

void decode(std::string_view bytes, const std::string& display_name, DecodedMarkerText& decoded)
{
    if (bytes.starts_with(utf8_bom)) {
        bytes.remove_prefix(utf8_bom.size());
    } else if (bytes.starts_with(utf16le_bom) || bytes.starts_with(utf16be_bom)) {
        const bool little = bytes.starts_with(utf16le_bom);
        bytes.remove_prefix(2);
        decoded.encoding = little ? "UTF-16LE" : "UTF-16BE";
    } else if (!text::is_valid_utf8(bytes)) {
        // Windows-1252 is what editing systems on Windows write when the detector is unsure.
        decoded.encoding = detect_encoding(bytes).value_or("WINDOWS-1252");
        if (*decoded.encoding == "UTF-8" || *decoded.encoding == "ASCII") {
            decoded.encoding = "WINDOWS-1252"; // not valid as either, whatever the guess
        }
    }
    if (!decoded.encoding) {
        decoded.text = bytes;
        return;
    }
    decoded.owned = decode_strictly(bytes, *decoded.encoding, display_name);
    decoded.text = decoded.owned;
}

// Room for the markers a text of this format may hold, counted cheaply (one marker a line, or
// one a |C: field), so a long list is not copied as its vector grows.
std::size_t expected_markers(std::string_view text, MarkerFileFormat format)
{
    std::size_t count = 0;
    if (format == MarkerFileFormat::resolve_edl) {
        for (std::size_t at = text.find(resolve_colour_field); at != std::string_view::npos;
             at = text.find(resolve_colour_field, at + 1)) {
            ++count;
        }
    } else if (format != MarkerFileFormat::avid_xml) {
        count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    }
    return std::min(count, max_markers);
}

std::string_view first_non_empty_line(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        if (!trim_marker_text(line).empty()) {
            return line.substr(0, max_marker_line_length);
        }
        pos = end + 1;
    }
    return {};
}

} // namespace

const char* to_string(MarkerFileFormat format)
{
    switch (format) {
    case MarkerFileFormat::avid_text:
        return "avid_text";
    case MarkerFileFormat::avid_xml:
        return "avid_xml";
    case MarkerFileFormat::resolve_edl:
        return "resolve_edl";
    case MarkerFileFormat::premiere_text:
        return "premiere_text";
    }
    return "";
}

const char* format_label(MarkerFileFormat format)
{
    switch (format) {
    case MarkerFileFormat::avid_text:
        return "Avid marker list";
    case MarkerFileFormat::avid_xml:
        return "Avid marker XML";
    case MarkerFileFormat::resolve_edl:
        return "Resolve marker EDL";
    case MarkerFileFormat::premiere_text:
        return "Premiere marker export";
    }
    return "";
}

bool is_sound_track(std::string_view track)
{
    track = trim_marker_text(track);
    return track.size() >= 2 && (track[0] == 'A' || track[0] == 'a') && all_digits(track.substr(1));
}

std::vector<std::string> marker_texts(const FileMarker& marker, MarkerFileFormat format)
{
    const bool comment_first =
        format == MarkerFileFormat::avid_text || format == MarkerFileFormat::avid_xml;
    std::vector<std::string> texts;
    for (const std::string* text : comment_first ? std::array{&marker.comment, &marker.name}
                                                 : std::array{&marker.name, &marker.comment}) {
        if (!text->empty()) {
            texts.push_back(*text);
        }
    }
    return texts;
}

std::optional<MarkerFileFormat> sniff_marker_format(std::string_view text)
{
    if (text.starts_with(utf8_bom)) {
        text.remove_prefix(utf8_bom.size());
    }
    const std::string_view first = first_non_empty_line(text);
    const std::string_view trimmed = trim_marker_text(first);
    if (trimmed.starts_with("<")) {
        return MarkerFileFormat::avid_xml;
    }
    if (first.starts_with(premiere_header)) {
        return MarkerFileFormat::premiere_text;
    }
    const std::vector<std::string_view> words = event_line_words(first);
    if (trimmed.starts_with("TITLE:") || trimmed.starts_with("FCM:") || is_event_line(words)) {
        return MarkerFileFormat::resolve_edl;
    }
    const std::vector<std::string_view> fields = split_tabs(first);
    if (fields.size() >= 5 && read_marker_timecode(fields[1])) {
        return MarkerFileFormat::avid_text;
    }
    return std::nullopt;
}

MarkerFile read_marker_text(std::string_view bytes, const std::string& display_name)
{
    if (bytes.size() > max_marker_file_size) {
        fail(display_name, "is larger than " + std::to_string(max_marker_file_size >> 20) +
                               " MiB, too large for a marker file");
    }
    DecodedMarkerText decoded;
    decode(bytes, display_name, decoded);
    const std::string_view text = decoded.text;
    const std::optional<MarkerFileFormat> format = sniff_marker_format(text);
    if (!format) {
        fail(display_name, "is no marker file: neither an Avid marker list (text or XML), a "
                           "Resolve marker EDL nor a Premiere marker export");
    }
    MarkerFile file;
    file.format = *format;
    file.markers.reserve(expected_markers(text, *format));
    switch (*format) {
    case MarkerFileFormat::avid_text:
        parse_avid_text(text, display_name, file);
        break;
    case MarkerFileFormat::avid_xml:
        file = parse_avid_marker_xml(text, display_name);
        break;
    case MarkerFileFormat::resolve_edl:
        if (text.find(resolve_name_field) == std::string_view::npos &&
            text.find(resolve_colour_field) == std::string_view::npos) {
            // An edit list chosen here by mistake: its events are no markers.
            fail(display_name, "is an EDL without markers (no |C: or |M: fields): choose it as "
                               "the source, and a marker file here");
        }
        parse_resolve_edl(text, display_name, file);
        break;
    case MarkerFileFormat::premiere_text:
        parse_premiere_text(text, display_name, file);
        break;
    }
    file.encoding = std::move(decoded.encoding);
    return file;
}

MarkerFile read_marker_file(const std::filesystem::path& path)
{
    const std::string name = path.string();
    std::string bytes;
    try {
        bytes = read_regular_file(path, max_marker_file_size);
    } catch (const FileReadError& e) {
        if (e.kind == FileReadError::Kind::too_large) {
            fail(name, "is larger than " + std::to_string(max_marker_file_size >> 20) +
                           " MiB, too large for a marker file");
        }
        throw Error("Cannot open the marker file " + name + ": " + e.what());
    }
    return read_marker_text(bytes, name);
}

} // namespace platewise::edit
