// edit/marker_file.h: marker files that sit beside an edit and name its shots where the edit
// itself carries no locators: Media Composer's marker list (the Markers window's text export or
// its XML export), DaVinci Resolve's "Timeline Markers to EDL" and Premiere Pro's marker export.
//
// The content decides the format, never the file name: a ".txt" may be a SubCap file or a
// marker list, and every one of these programs lets the user type any extension. The text is
// UTF-8 with or without a byte-order mark, UTF-16 with one, or whatever the encoding detector
// names (said in MarkerFile::encoding).
//
// The reader gives each marker where it sits as the file labels it, its track, colour and
// texts; placing markers on the edit's events is the pairing's business.
#pragma once
#include "core/error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::edit {

// The bounds every marker file is read within. No real marker list comes near them (the XML
// form spends about a kilobyte a marker, so 100,000 markers take 100 MiB); they keep a wrong or
// hostile file from taking the memory of the machine.
inline constexpr std::uint64_t max_marker_file_size = 256ULL * 1024 * 1024;
inline constexpr std::size_t max_marker_line_length = 64 * 1024; // also one XML text
inline constexpr std::size_t max_markers = 1'000'000;

enum class MarkerFileFormat : std::uint8_t
{
    avid_text,     // Media Composer's Markers window, Export Markers as text
    avid_xml,      // the same as XML (root Avid:StreamItems)
    resolve_edl,   // Resolve's Timeline Markers to EDL (and Platewise's own marker EDL)
    premiere_text, // Premiere Pro's File > Export > Markers, tab-separated
};

// "avid_text", "avid_xml", "resolve_edl", "premiere_text": the command line's JSON values.
const char* to_string(MarkerFileFormat format);
// "Avid marker list", "Avid marker XML", "Resolve marker EDL", "Premiere marker export".
const char* format_label(MarkerFileFormat format);

// One marker as the file holds it.
struct FileMarker
{
    // "HH:MM:SS:FF" with colons (";" and "." made ":"); empty when `frame` gives the place.
    std::string timecode;
    // Avid XML lists may give the place as a frame count from the start of the timeline
    // (00:00:00:00) instead of a timecode.
    std::optional<long long> frame;
    std::string track;    // "V1", "A2", "TC1" as written; empty where the format has no tracks
    std::string colour;   // lower case: "red", "forest", "purple"
    std::string name;     // Avid: the Name field (usually the user); Resolve |M:; Premiere name
    std::string comment;  // Avid: the comment; Resolve: the note; Premiere: the description
    std::size_t line = 0; // the line the marker starts on, from 1

    bool operator==(const FileMarker&) const = default;
};

struct MarkerFile
{
    MarkerFileFormat format = MarkerFileFormat::avid_text;
    std::vector<FileMarker> markers;     // in file order
    bool drop_frame = false;             // some timecode has ";" before its frames, or FCM says so
    std::optional<std::string> encoding; // the encoding read, when it was not UTF-8

    bool operator==(const MarkerFile&) const = default;
};

// A marker's timecode as read: "HH:MM:SS:FF" with colons, and whether ";" stood before the
// frames (drop frame).
struct MarkerTimecode
{
    std::string label;
    bool drop_frame = false;
};

// Four groups of digits joined by ":", ";" or "." (hours one to three digits, minutes and
// seconds two, frames two or three); none for anything else, a letter or a sign included.
std::optional<MarkerTimecode> read_marker_timecode(std::string_view field);

// The text without white space at either end; ASCII white space is looked for quickly, the
// Unicode kinds only at an end that is not ASCII.
std::string_view trim_marker_text(std::string_view text);

// Whether a marker's track is a sound track (A1, A12): such markers name no picture.
bool is_sound_track(std::string_view track);

// The texts a marker may name its shot in, most telling first: the comment before the name for
// Avid lists (whose Name is the user), the name before the note for the others. Empty texts
// are left out.
std::vector<std::string> marker_texts(const FileMarker& marker, MarkerFileFormat format);

// Which format the decoded text holds; none when it is none of them. Never throws.
std::optional<MarkerFileFormat> sniff_marker_format(std::string_view text);

// Reads the markers of a marker file's bytes. Throws platewise::Error whose text begins with
// `display_name` for a text that is no marker file, cannot be decoded, passes a bound, or holds
// a damaged marker (the line number and the offending text are named).
MarkerFile read_marker_text(std::string_view bytes, const std::string& display_name);

// The markers of an Avid marker XML text already decoded to UTF-8 (read_marker_text's XML
// branch). Throws platewise::Error as read_marker_text does.
MarkerFile parse_avid_marker_xml(std::string_view text, const std::string& display_name);

// The same for a file, read whole within max_marker_file_size; a file that cannot be read
// throws platewise::Error naming it.
MarkerFile read_marker_file(const std::filesystem::path& path);

} // namespace platewise::edit
