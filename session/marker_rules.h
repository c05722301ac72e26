// session/marker_rules.h: where the pairing puts an event's marker and how it colours and
// words it and its cue, the rules the export's files then hold (export/ writes them as given).
#pragma once
#include "core/ordered_map.h"
#include "edit/clip.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platewise::session {

// The colour of a grouped marker whose shot has no handle group.
inline constexpr std::string_view ungrouped_marker_colour = "Blue";

// The rate every marker of one file is placed at: the first clip's, 25 when it has none (SubCap
// cues) or there are no clips.
double markers_frame_rate(const std::vector<edit::Clip>& clips);

// The words that name each output's entry in its failure message.
inline constexpr std::string_view resolve_marker_words = "Resolve marker";
inline constexpr std::string_view avid_marker_words = "Avid marker";
inline constexpr std::string_view srt_caption_words = "SRT caption";

// The one message of an output that cannot place event `number` (from 1), paired with `name`,
// because its timecode could not be read, `reason` saying why: "Resolve marker 002
// (ABC_010_0020): {reason}", so the user can find the event in the source.
std::string event_timecode_error(std::string_view output,
                                 std::size_t number,
                                 std::string_view name,
                                 std::string_view reason);

// " (handles: {handle})", what a cue's text gets for a shot with handles when the handle
// suffix is on.
std::string handle_suffix(std::string_view handle);

// Colour and note of a marker: one colour for all, or, grouped, the colour of the shot's
// trimmed handle text in the groups with a "Handle Group: {handle} " note (Blue, no note, for a
// shot without a group).
class MarkerStyler
{
public:
    // Single colour.
    explicit MarkerStyler(std::string colour);
    // Grouped. Keeps views of the groups: they must outlive the styler unchanged.
    explicit MarkerStyler(const OrderedMap& filtered_handle_groups);

    // Sets the colour and the note (their storage is reused) for a shot whose handle_data
    // entry the caller has looked up (nullptr: none).
    void style(std::string& colour, std::string& note, const std::string* handle_entry) const;

private:
    bool grouped_ = false;
    std::string colour_;
    std::unordered_map<std::string_view, std::string_view> groups_;
};

} // namespace platewise::session
