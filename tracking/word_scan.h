// tracking/word_scan.h: the small hand-written scanners that the detections share: whole-word
// phrases with optional white space between their parts, over Unicode text.
// "Whole word" means the code points on either side are not letters, decimal digits or "_"
// (the start and end of the text count as boundaries), as platewise::text defines them.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace platewise::tracking {

// The text's code points (invalid bytes become U+FFFD).
std::u32string decode_code_points(std::string_view text);

// True when the phrase occurs as a whole word. The phrase's parts follow one another with any
// amount of white space (none included) between them: {"plate", "id"} matches "plateid" and
// "plate  id". Parts are matched exactly, so callers lower-case the text first.
bool contains_whole_phrase(std::u32string_view text,
                           std::initializer_list<std::u32string_view> parts);

// True when the trimmed, lower-cased text is, as a whole, a heading that names the shot:
// "shot", "shot name", "shot code", "shot id", "shot #", "shot no" or "shot no.", each
// optionally after "vfx", or "plate id", "vfx plate id" or "vfx id". Any white space, none
// included, may stand between the words ("shotname", "vfx  shot id"). A title that only
// mentions shots ("shot list for reel 1") is none.
bool is_shot_heading(std::u32string_view lowered);

// True when the lower-cased heading names a column of handle lengths: "handle" or "handles"
// ("Handles (frames)"), "hdl" or "hdls" as whole words, "head/tail" or "head+tail" (white space
// around the sign allowed), or the whole heading "hl" (handle length).
bool is_handle_heading(std::u32string_view lowered);

// True when the lower-cased heading names a deadline or an estimate, never a pull: "eta",
// "due", "deadline", "delivery", "target", "bid", "estimate" and their plurals, "est", "md"
// and "mds" (man-days), as whole words ("Internal ETA", "Due Date", "Bid (MDs)").
bool names_deadline_or_estimate(std::u32string_view lowered);

// True when the lower-cased text contains a shot word: "plate id", "shot name" or "shot" as
// whole words (parts joined by any white space), and also "pull id" when include_pull_id.
bool contains_shot_word(std::u32string_view lowered, bool include_pull_id);

} // namespace platewise::tracking
