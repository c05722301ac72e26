/*
 * Places a marker file's markers on the edit's events as marker_file codes and counts the result
 * against the selection's shot names. place_markers first strips the codes of any earlier placing,
 * turns each marker into a frame at the source's rate plus the typed shift, and finds the first
 * event whose record range holds that frame. It then inserts each event's marker texts right after
 * that event's leading LOC codes. count_markers reads the placed list of that placing, so it needs
 * the same source the placing was made on. When no shot-naming marker landed, it looks for a
 * whole-hour shift that would land them all.
 */
#include "session/marker_placing.h"

#include "edit/marker_placement.h"
#include "edit/timecode.h"

#include <algorithm>
#include <cstdlib>

namespace platewise::session {

namespace {

// The most hours a marker list is looked at shifted by: a timeline starting at 00:00:00:00
// against an edit at 23:00:00:00 is as far as labels go.
constexpr int max_hour_offset = 23;

// The source's own rate when it has one, else the first clip's, else edit::default_frame_rate;
// markers, shifts and the hour all go through it so they count at one rate.
double source_rate(const edit::SourceRead& source)
{
    if (source.frame_rate) {
        return *source.frame_rate;
    }
    return source.events.clips.empty()
               ? edit::default_frame_rate
               : source.events.clips.front().frame_rate.value_or(edit::default_frame_rate);
}

// Counted as the label 01:00:00:00 with the source's drop-frame setting, so an hour matches what
// the edit's labels call an hour rather than rate times 3600.
long long one_hour(const edit::SourceRead& source)
{
    return edit::timecode_to_frames("01:00:00:00", source_rate(source), source.events.drop_frame);
}

// One entry per clip in clip order, so an index into the result is an event index; an event
// lacking a record in or out gets an empty entry to keep those indices aligned.
std::vector<std::optional<edit::FrameRange>> record_ranges(const edit::SourceRead& source)
{
    std::vector<std::optional<edit::FrameRange>> ranges;
    ranges.reserve(source.events.clips.size());
    for (std::size_t i = 0; i < source.events.clips.size(); ++i) {
        const edit::EventFrames frames = edit::frames_of_event(source, i);
        if (frames.record_in && frames.record_out) {
            ranges.push_back(edit::FrameRange{*frames.record_in, *frames.record_out});
        } else {
            ranges.emplace_back();
        }
    }
    return ranges;
}

// The marker's place as the tip shows it: the file's label, or for a frame count its label.
std::string marker_label(const edit::FileMarker& marker, const edit::SourceRead& source)
{
    if (!marker.frame) {
        return marker.timecode;
    }
    return edit::frames_to_timecode(static_cast<double>(*marker.frame), source_rate(source),
                                    source.events.drop_frame);
}

// Whether any of the marker's texts names a shot of the selection.
bool names_a_shot(const edit::FileMarker& marker, edit::MarkerFileFormat format, ShotNameScan& scan)
{
    for (const std::string& text : edit::marker_texts(marker, format)) {
        if (!scan.find(text).empty()) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<MarkerShift> marker_shift_from_text(std::string_view text)
{
    MarkerShift shift;
    // A sign is optional and only one is taken off; "+" alone leaves an empty text and is refused
    // below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        shift.backward = text.front() == '-';
        text.remove_prefix(1);
    }
    // Exactly HH:MM:SS:FF, so that a typing slip is refused rather than read as another shift.
    if (text.size() != 11) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Positions 2, 5 and 8 must be colons and all others digits; field values are not
        // range-checked, so "00:00:00:99" passes.
        const bool colon = i % 3 == 2;
        if (colon ? text[i] != ':' : (text[i] < '0' || text[i] > '9')) {
            return std::nullopt;
        }
    }
    shift.label = std::string(text);
    return shift;
}

std::string to_string(const MarkerShift& shift)
{
    return (shift.backward ? "-" : "+") + shift.label;
}

void remove_marker_codes(edit::SourceRead& source)
{
    // Only marker_file codes go, so placing again does not add duplicates and leaves the event's
    // other codes alone.
    for (edit::Clip& clip : source.events.clips) {
        std::erase_if(clip.codes, [](const edit::CodeText& text) {
            return text.kind == edit::CodeKind::marker_file;
        });
    }
}

MarkerPlacing place_markers(edit::SourceRead& source,
                            edit::MarkerFile markers,
                            const std::filesystem::path& file,
                            const std::optional<MarkerShift>& shift)
{
    remove_marker_codes(source);
    MarkerPlacing placing;
    placing.file = file;
    placing.markers = std::move(markers);
    const double rate = source_rate(source);
    const bool drop_frame = source.events.drop_frame;
    if (shift) {
        // The shift counts at the edit's rate: "+00:00:10:00" at 25 fps gives 250 frames, "-"
        // gives -250.
        const long long frames = edit::timecode_to_frames(shift->label, rate, drop_frame);
        placing.shift_frames = shift->backward ? -frames : frames;
    }
    const std::vector<edit::FileMarker>& list = placing.markers.markers;
    std::vector<long long> frames;
    frames.reserve(list.size());
    for (const edit::FileMarker& marker : list) {
        // The reader has checked every label; a frame field beyond the rate still counts on.
        const long long at = marker.frame
                                 ? *marker.frame
                                 : edit::timecode_to_frames(marker.timecode, rate, drop_frame);
        // Every marker gets the shift, sound-track ones included, so each placed frame is
        // shift-inclusive.
        frames.push_back(at + placing.shift_frames);
    }
    const std::vector<std::optional<edit::FrameRange>> ranges = record_ranges(source);
    // Per marker, the index of the first event in edit order whose range holds its frame, or
    // edit::no_range.
    const std::vector<std::size_t> events = edit::first_ranges_holding(ranges, frames);

    placing.placed.resize(list.size());
    // Per event, where its marker-file texts go: after its own LOC texts.
    std::vector<std::vector<edit::CodeText>> added(source.events.clips.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        PlacedMarker& placed = placing.placed[i];
        placed.frame = frames[i];
        // The track is tested before the range, so a sound-track marker lying inside an event is
        // still passed over.
        if (edit::is_sound_track(list[i].track)) {
            placed.fate = PlacedMarker::Fate::sound_track;
            continue;
        }
        if (events[i] == edit::no_range) {
            placed.fate = PlacedMarker::Fate::outside;
            continue;
        }
        placed.fate = PlacedMarker::Fate::placed;
        placed.event = events[i];
        const std::string label = marker_label(list[i], source);
        for (std::string& text : edit::marker_texts(list[i], placing.markers.format)) {
            added[events[i]].push_back(
                {edit::CodeKind::marker_file, std::move(text), label, list[i].colour});
        }
    }
    for (std::size_t e = 0; e < added.size(); ++e) {
        if (added[e].empty()) {
            continue;
        }
        std::vector<edit::CodeText>& codes = source.events.clips[e].codes;
        // The insertion point is the first code that is not LOC: texts go after the leading run of
        // LOC codes, or at the end when every code is LOC or there are none.
        const auto after_loc = std::find_if(codes.begin(), codes.end(), [](const auto& text) {
            return text.kind != edit::CodeKind::loc;
        });
        codes.insert(after_loc, std::make_move_iterator(added[e].begin()),
                     std::make_move_iterator(added[e].end()));
    }
    return placing;
}

MarkerPlacing place_marker_file(edit::SourceRead& source,
                                const std::filesystem::path& file,
                                const std::optional<MarkerShift>& shift)
{
    return place_markers(source, edit::read_marker_file(file), file, shift);
}

MarkerFileCounts count_markers(const MarkerPlacing& placing,
                               const edit::SourceRead& source,
                               const ShotNameIndex& names)
{
    MarkerFileCounts counts;
    const std::vector<edit::FileMarker>& list = placing.markers.markers;
    counts.markers = list.size();
    ShotNameScan scan(names);
    // The markers that name a shot and are not on a sound track: those the hour check follows.
    std::vector<long long> naming;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const PlacedMarker& placed = placing.placed[i];
        // A marker naming no shot is skipped here, so it counts as passed over even when it sits
        // on an event.
        if (placed.fate == PlacedMarker::Fate::sound_track ||
            !names_a_shot(list[i], placing.markers.format, scan)) {
            continue;
        }
        if (placed.fate == PlacedMarker::Fate::placed) {
            ++counts.placed;
        } else {
            // Shot-naming markers that fell outside every event; only these are tried with hour
            // shifts.
            naming.push_back(placed.frame);
        }
    }
    // Everything not counted as placed: sound-track markers, markers outside every event, and
    // placed markers that name no shot.
    counts.passed_over = counts.markers - counts.placed;
    // The hour check runs only when no shot-naming marker landed and at least one fell outside.
    if (counts.placed > 0 || naming.empty()) {
        return counts;
    }
    // None landed: would every one land after a shift of whole hours? The first marker names
    // the candidate shifts, and each candidate is then tried on all of them.
    const long long hour = one_hour(source);
    const std::vector<std::optional<edit::FrameRange>> ranges = record_ranges(source);
    std::vector<int> hours;
    std::vector<long long> candidates;
    // Candidates run +1, -1, +2, -2 … up to ±23, so the smallest offset wins and forward beats
    // backward. Example: a first marker at frame 250 with a 25 fps hour of 90000 gives 90250 for
    // +1.
    for (int h = 1; h <= max_hour_offset; ++h) {
        for (const int signed_hours : {h, -h}) {
            hours.push_back(signed_hours);
            candidates.push_back(naming.front() + signed_hours * hour);
        }
    }
    // Only the first marker is tested against all 46 candidates. A candidate it survives is then
    // tried on every shot-naming marker.
    const std::vector<std::size_t> first = edit::first_ranges_holding(ranges, candidates);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (first[c] == edit::no_range) {
            continue;
        }
        std::vector<long long> shifted = naming;
        for (long long& frame : shifted) {
            frame += hours[c] * hour;
        }
        const std::vector<std::size_t> all = edit::first_ranges_holding(ranges, shifted);
        if (std::none_of(all.begin(), all.end(),
                         [](std::size_t e) { return e == edit::no_range; })) {
            // Positive means the markers needed moving forward, i.e. they lie before the edit.
            counts.hour_offset = hours[c];
            break;
        }
    }
    return counts;
}

std::string marker_file_summary(const MarkerFileCounts& counts)
{
    return "marker file: " + std::to_string(counts.markers) +
           (counts.markers == 1 ? " marker, " : " markers, ") + std::to_string(counts.placed) +
           " placed, " + std::to_string(counts.passed_over) + " passed over";
}

std::string hour_offset_question(int hours)
{
    const int size = std::abs(hours);
    // Positive hours read "before", matching hour_offset's sign.
    return "the markers lie " + std::to_string(size) + (size == 1 ? " hour " : " hours ") +
           (hours > 0 ? "before" : "after") + " the edit: shift them?";
}

std::string hour_shift_label(int hours)
{
    const int size = std::abs(hours);
    return std::string(hours > 0 ? "Shift markers by " : "Shift markers back by ") +
           std::to_string(size) + (size == 1 ? " hour" : " hours");
}

MarkerShift hour_shift(int hours)
{
    const int size = std::abs(hours);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on inserting into a short string.
    std::string label(size < 10 ? "0" : "");
    label.append(std::to_string(size)).append(":00:00:00");
    return MarkerShift{hours < 0, label};
}

} // namespace platewise::session
