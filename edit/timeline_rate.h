// edit/timeline_rate.h: the timeline rate an edit is counted at. "Auto" takes the rate and
// drop-frame flag the reader detected; a chosen rate replaces both wherever they are used:
// the event lengths, the marker timecodes, the marker file's FCM line and, for AAF sources,
// the events' labels (their composition positions counted at the chosen rate). Detection can
// only guess; a wrong guess puts every marker off the middle of its event, so the user can
// overrule it.
#pragma once
#include "edit/source_reader.h"

#include <optional>
#include <string>
#include <string_view>

namespace platewise::edit {

struct TimelineRate
{
    double frame_rate = 25.0;
    bool drop_frame = false;
    const char* label;    // as the drop-down lists it: "29.97 DF"
    const char* argument; // as the command line takes it: "29.97df"
};

// The choices after "Auto", in the drop-down's order.
inline constexpr TimelineRate timeline_rates[] = {
    {23.976, false, "23.976", "23.976"},
    {24, false, "24", "24"},
    {25, false, "25", "25"},
    {29.97, false, "29.97", "29.97"},
    {29.97, true, "29.97 DF", "29.97df"},
    {30, false, "30", "30"},
    {50, false, "50", "50"},
    {59.94, false, "59.94", "59.94"},
    {59.94, true, "59.94 DF", "59.94df"},
    {60, false, "60", "60"},
};

// What the user chose: none is Auto.
using RateChoice = std::optional<TimelineRate>;

inline constexpr const char* auto_rate_label = "Auto";
inline constexpr const char* auto_rate_argument = "auto";

// The choice a command-line argument names ("auto", "25", "29.97df", ...); throws
// platewise::Error for any other text.
RateChoice rate_choice_from_argument(std::string_view argument);

// "25", "23.976", "29.97 DF": a rate as the drop-down and the summary show it.
std::string rate_label(double frame_rate, bool drop_frame);

// The Auto entry's text for what the reader detected: "Auto (23.976)", "Auto (29.97 DF)", and
// "Auto (25, not stated in the file)" for a source without a rate (SubCap files); plain "Auto"
// before any source has been read.
std::string auto_rate_label_for(const SourceRead* detected);

// What decided the rate of a source whose one event line alone has a frame beyond it (an EDL's
// typing slip, SourceEvents::rate_slip): "23.976 — frame 26 on event 10 alone is beyond it",
// the event counted from 1 as the pairing numbers its rows. None for a source without a slip
// or without a rate.
std::optional<std::string> rate_slip_note(const SourceRead& detected);

// Writes an AAF source range's labels from its frames at this rate; a range without frames (EDL)
// keeps the labels the file gave.
void label_source_range(SourceRange& range, double frame_rate, bool drop_frame);

// The source as the rest of the program uses it under the choice. Auto leaves it as read. A
// chosen rate becomes the source's and every clip's frame_rate and the drop-frame flag, and
// AAF clips and their source ranges are relabelled from their frame positions at that rate,
// and every event's frames are read again at that rate. Never throws.
SourceRead apply_timeline_rate(const SourceRead& source, const RateChoice& choice);

// `rated`, made from `source` by apply_timeline_rate under any choice, brought under `choice`
// in place: the same result without copying the events and their texts again, as a change of
// the rate drop-down changes only rates and labels. Never throws.
void reapply_timeline_rate(SourceRead& rated, const SourceRead& source, const RateChoice& choice);

} // namespace platewise::edit
