/*
 * Reads the rate choice from its command-line text, formats rates for display, and brings a read
 * source under a chosen rate. apply_timeline_rate copies the source and hands the copy to
 * reapply_timeline_rate, which overwrites rates, the drop-frame flag, clip labels, source-range
 * labels and event frames in place. reapply_timeline_rate pairs the clips of `rated` and `source`
 * by index, so `rated` must hold the same clips as `source`. Under Auto every one of these fields
 * is restored from `source`, which undoes any earlier choice.
 */
#include "edit/timeline_rate.h"

#include "edit/timecode.h"

#include <cstdio>

namespace platewise::edit {

RateChoice rate_choice_from_argument(std::string_view argument)
{
    if (argument == auto_rate_argument) {
        return std::nullopt;
    }
    for (const TimelineRate& rate : timeline_rates) {
        if (argument == rate.argument) {
            return rate;
        }
    }
    // The accepted texts in this message are written out by hand, so they have to be kept in step
    // with the arguments in timeline_rates.
    throw Error("--rate takes auto, 23.976, 24, 25, 29.97, 29.97df, 30, 50, 59.94, 59.94df or "
                "60, not " +
                std::string(argument));
}

std::string rate_label(double frame_rate, bool drop_frame)
{
    char buffer[32];
    // %g drops trailing zeros, so 25.0 prints as "25" and 23.976 as "23.976", matching the
    // drop-down labels.
    std::snprintf(buffer, sizeof buffer, "%g", frame_rate);
    std::string label = buffer;
    if (drop_frame) {
        label += " DF";
    }
    return label;
}

std::string auto_rate_label_for(const SourceRead* detected)
{
    if (detected == nullptr) {
        return auto_rate_label;
    }
    if (!detected->frame_rate) {
        // SubCap files carry no rate; their events are counted at the default rate.
        return std::string(auto_rate_label) + " (" + rate_label(default_frame_rate, false) +
               ", not stated in the file)";
    }
    return std::string(auto_rate_label) + " (" +
           rate_label(*detected->frame_rate, detected->events.drop_frame) + ")";
}

std::optional<std::string> rate_slip_note(const SourceRead& detected)
{
    const std::optional<RateSlip>& slip = detected.events.rate_slip;
    // A note needs both a slip and a stated rate; either one missing gives none.
    if (!slip || !detected.frame_rate) {
        return std::nullopt;
    }
    // slip->event counts from 0, so index 9 is printed as event 10.
    return rate_label(*detected.frame_rate, detected.events.drop_frame) + " \u2014 frame " +
           std::to_string(slip->frame) + " on event " + std::to_string(slip->event + 1) +
           " alone is beyond it";
}

void label_source_range(SourceRange& range, double frame_rate, bool drop_frame)
{
    if (!range.frames) {
        return;
    }
    range.in_tc =
        frames_to_timecode(static_cast<double>(range.frames->start_frame), frame_rate, drop_frame);
    range.out_tc =
        frames_to_timecode(static_cast<double>(range.frames->end_frame), frame_rate, drop_frame);
}

SourceRead apply_timeline_rate(const SourceRead& source, const RateChoice& choice)
{
    // Under Auto the copy is returned as it is.
    SourceRead chosen = source;
    if (choice) {
        reapply_timeline_rate(chosen, source, choice);
    }
    return chosen;
}

void reapply_timeline_rate(SourceRead& rated, const SourceRead& source, const RateChoice& choice)
{
    rated.frame_rate = choice ? std::optional<double>(choice->frame_rate) : source.frame_rate;
    rated.events.drop_frame = choice ? choice->drop_frame : source.events.drop_frame;
    // A slip the detection passed over says why the detected rate is what it is; a chosen rate
    // was not detected.
    rated.events.rate_slip = choice ? std::nullopt : source.events.rate_slip;
    // Clips are relabelled from their positions only under a chosen rate and when there is one
    // position per clip; otherwise each clip gets the labels it was read with.
    const bool relabel = choice && rated.positions.size() == rated.events.clips.size();
    for (std::size_t i = 0; i < rated.events.clips.size(); ++i) {
        Clip& clip = rated.events.clips[i];
        // Indexing `source` by the rated clip's index relies on both holding the same clips in the
        // same order.
        const Clip& read = source.events.clips[i];
        clip.frame_rate = choice ? std::optional<double>(choice->frame_rate) : read.frame_rate;
        if (relabel) {
            const FramePositions& at = rated.positions[i];
            clip.in_tc = frames_to_timecode(static_cast<double>(at.start_frame), choice->frame_rate,
                                            choice->drop_frame);
            clip.out_tc = frames_to_timecode(static_cast<double>(at.end_frame), choice->frame_rate,
                                             choice->drop_frame);
        } else if (clip.in_tc != read.in_tc || clip.out_tc != read.out_tc) {
            clip.in_tc = read.in_tc; // back from labels of an earlier choice
            clip.out_tc = read.out_tc;
        }
        // Source labels change only where both the rated and the read clip carry a source range.
        if (clip.source && read.source) {
            if (choice) {
                label_source_range(*clip.source, choice->frame_rate, choice->drop_frame);
            } else {
                clip.source->in_tc = read.source->in_tc;
                clip.source->out_tc = read.source->out_tc;
            }
        }
    }
    // The frames of the labels at the rate in use: a chosen rate reads them anew.
    if (choice) {
        read_event_frames(rated);
    } else {
        // Auto puts back the frames as read, discarding frames read under an earlier choice.
        rated.frames = source.frames;
    }
}

} // namespace platewise::edit
