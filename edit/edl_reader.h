// edit/edl_reader.h: CMX-style edit decision lists -> the picture events of the edit.
// Each picture event keeps its record in and out (as HH:MM:SS:FF: timecodes may separate their
// fields with ":", ";" or ".", and the colon form is kept) and its source range (reel, source in
// and out, and its clip name when a comment gives one), with one frame rate detected for the
// whole file and its drop-frame flag. Sound-only lines are no
// events: the events pair one by one with shot names, so a sound edit would shift every later
// name. Consecutive picture lines with the same event number (a dissolve's cut and D lines, a
// key's two lines) are one event from the earliest record in to the latest record out.
// Each event also carries the texts where a shot code may stand (Clip::codes): its "* LOC:"
// markers (placed by their timecode: the event line above when it holds it, else the first event
// that does, else the event line above), its clip names ("* TO CLIP NAME:" first), its other
// comment lines and its reels. Comment lines belong to the picture event line above them; after a
// sound-only line, to none.
// All three steps see the same text: the file's bytes without a leading UTF-8 byte-order mark,
// as they are when they are UTF-8, else decoded from the encoding the detector names (Windows-
// 1252 when it names none), so clip names keep their accented letters. A line ends at LF, CR or
// CR LF.
#pragma once
#include "core/error.h"
#include "edit/clip.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platewise::edit {

inline constexpr std::string_view edl_error_prefix = "Error parsing EDL file: ";
inline constexpr std::string_view no_valid_clips_message = "No valid clips found in EDL file";
// After the quoted file name, for an EDL whose events are all on sound tracks.
inline constexpr std::string_view sound_only_message =
    " holds only sound events: choose the picture EDL";

// No real edit list comes near this; a bigger file is refused before it is read, so a wrong
// choice of file cannot take the memory of the machine.
inline constexpr std::uintmax_t max_edl_file_size = 256ULL * 1024 * 1024;

// The picture events of the file, in line order, each with the rate of detect_edl_frame_rate,
// and the flag of detect_drop_frame. Throws Error "Error parsing EDL file: {detail}": detail is
// "No valid clips found in EDL file" when no line is a picture event line; `display_name` names
// the file in the detail of a file that is too large.
// With SourceRanges::read each event carries its source range as well.
SourceEvents extract_edl_clips(std::string_view bytes,
                               std::string_view display_name,
                               SourceRanges ranges = SourceRanges::skip);

// Reads the file once (refusing one larger than max_edl_file_size) and gives its events as
// above; a file that cannot be read throws "Error parsing EDL file: {detail}" as well.
SourceEvents extract_edl_clips(const std::filesystem::path& path,
                               SourceRanges ranges = SourceRanges::skip);

// The file's frame rate: from the highest frame field M of the picture events' record
// timecodes (of any timecode in the text when that is 22 or less), the smallest standard rate
// that M or a rate mention whose nominal rate is above M supports, never one whose labels
// cannot hold frame M; when the list is drop-frame (detect_drop_frame), 29.97, or 59.94 when
// M is 30 or more; 25.0 when nothing hints at a rate. Never throws.
double detect_edl_frame_rate_in_text(std::string_view bytes);

// As above for a file; 25.0 as well when the file cannot be read. Never throws.
double detect_edl_frame_rate(const std::filesystem::path& path);

// True when the text holds "FCM: DROP FRAME" anywhere (exactly so, even beside a NON-DROP
// line), or when an event line's record in or out has ";" before its frames (01:00:00;00).
// A ";" in the source timecodes alone does not count. Never throws.
bool detect_drop_frame_in_text(std::string_view bytes);

// As above for a file; false when the file cannot be read. Never throws.
bool detect_drop_frame(const std::filesystem::path& path);

// The file's bytes, whole. Throws Error naming the file when it is missing, a folder,
// unreadable or larger than max_edl_file_size.
std::string read_edl_file(const std::filesystem::path& path);

} // namespace platewise::edit
