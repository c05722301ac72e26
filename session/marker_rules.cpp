#include "session/marker_rules.h"

#include "core/text.h"

namespace platewise::session {

namespace {

constexpr std::string_view group_note_start = "Handle Group: ";

// An event's number as the outputs write it, at least three digits.
std::string marker_number(std::size_t number)
{
    std::string text = std::to_string(number);
    if (text.size() < 3) {
        text.insert(0, 3 - text.size(), '0');
    }
    return text;
}

// Index of a handle map; a repeated key keeps its last value, as assigning into a map would.
std::unordered_map<std::string_view, std::string_view> index_of(const OrderedMap& map)
{
    std::unordered_map<std::string_view, std::string_view> index;
    index.reserve(map.size());
    for (const auto& [key, value] : map) {
        index[key] = value;
    }
    return index;
}

} // namespace

double markers_frame_rate(const std::vector<edit::Clip>& clips)
{
    // One rate for the whole file, from the first clip: SubCap cues carry none.
    return !clips.empty() && clips.front().frame_rate ? *clips.front().frame_rate
                                                      : edit::default_frame_rate;
}

std::string event_timecode_error(std::string_view output,
                                 std::size_t number,
                                 std::string_view name,
                                 std::string_view reason)
{
    return std::string(output) + " " + marker_number(number) + " (" + std::string(name) +
           "): " + std::string(reason);
}

std::string handle_suffix(std::string_view handle)
{
    std::string suffix = " (handles: ";
    suffix += handle;
    suffix += ')';
    return suffix;
}

MarkerStyler::MarkerStyler(std::string colour)
    : colour_(std::move(colour))
{}

MarkerStyler::MarkerStyler(const OrderedMap& filtered_handle_groups)
    : grouped_(true)
    , groups_(index_of(filtered_handle_groups))
{}

void MarkerStyler::style(std::string& colour,
                         std::string& note,
                         const std::string* handle_entry) const
{
    note.clear();
    if (!grouped_) {
        colour.assign(colour_);
        return;
    }
    colour.assign(ungrouped_marker_colour);
    if (handle_entry == nullptr) {
        return;
    }
    const std::string_view handle = text::trim_view(*handle_entry);
    const auto group = groups_.find(handle);
    if (group != groups_.end()) {
        colour.assign(group->second);
        // The trailing space keeps the note apart from the |C: field.
        note.assign(group_note_start).append(handle).push_back(' ');
    }
}

} // namespace platewise::session
