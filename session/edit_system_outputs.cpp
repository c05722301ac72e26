/*
 * Turns a pairing and the export options into Avid marker and SRT caption records, then writes
 * them. compute_edit_system_flags takes a snapshot of the window's options.
 * make_edit_system_records builds every record first, so an unreadable timecode or a bad Start
 * throws before any file exists. write_edit_system_outputs then writes the Avid list before the
 * captions, reports each path and returns the success lines plus a warning naming events that got
 * no caption. proposed_srt_start supplies the caption start when the Start field is empty.
 */
#include "session/edit_system_outputs.h"

#include "core/error.h"
#include "core/text.h"
#include "edit/timecode.h"
#include "edit/timeline_rate.h"
#include "session/marker_rules.h"

#include <cmath>

namespace platewise::session {

namespace {

// Each piece starts with a newline, so it appends directly onto the success message; the skipped
// warning opens a paragraph of its own.
constexpr const char* avid_success_start = "\n- Avid marker list (color: ";
constexpr const char* avid_grouped_success = "\n- Avid marker list (color-grouped)";
constexpr const char* srt_success_start = "\n- SRT captions (start ";
constexpr const char* skipped_warning_start = "\n\nSRT captions: ";
// A long list of event numbers would push the message box off the screen.
constexpr std::size_t listed_events = 10;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads two ASCII digits with no check of its own; callers pass positions already checked as
// digits, or positions inside an eleven-character timecode label.
int two_digit_value(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// "events 1, 2 and 3 more"; "event 4".
std::string event_list(const std::vector<std::size_t>& numbers)
{
    // The singular is used only for exactly one number. At most listed_events numbers are printed:
    // thirteen numbers give ten, then " and 3 more".
    std::string text = numbers.size() == 1 ? "event " : "events ";
    for (std::size_t i = 0; i < numbers.size() && i < listed_events; ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += std::to_string(numbers[i]);
    }
    if (numbers.size() > listed_events) {
        text += " and " + std::to_string(numbers.size() - listed_events) + " more";
    }
    return text;
}

// The record frames of a row that places an output entry: its in and out at the pairing's
// marker rate. Throws edit::TimecodeError, the one message of that failure, when either could
// not be read.
std::pair<long long, long long> placed_frames(const PairingRow& row, std::string_view output)
{
    // A missing in and a missing out give the same message, built from row.timecode_error and
    // naming the output, the event and the shot.
    if (!row.record_in || !row.record_out) {
        throw edit::TimecodeError(event_timecode_error(
            output, row.number, row.shot.value_or(std::string()), row.timecode_error));
    }
    return {*row.record_in, *row.record_out};
}

} // namespace

namespace {

// The colour of the Avid marker of this shot: the one colour, or its handle group's.
std::string avid_colour_of(const std::string& shot,
                           const EditSystemFlags& flags,
                           const OrderedMapIndex& handle_data,
                           const OrderedMapIndex& groups)
{
    // Ungrouped, every marker gets the one colour. Grouped, the shot's handle text is trimmed and
    // looked up in groups; a miss in either lookup gives the ungrouped colour.
    if (!flags.avid_grouped) {
        return flags.avid_colour;
    }
    if (const std::string* handle = handle_data.find(shot)) {
        if (const std::string* colour = groups.find(text::trim_view(*handle))) {
            return *colour;
        }
    }
    return std::string(exporting::ungrouped_avid_marker_colour);
}

} // namespace

SrtStartProposal proposed_srt_start(const Pairing& pairing)
{
    const double rate = pairing.marker_frame_rate;
    for (const PairingRow& row : pairing.rows) {
        // Rows are walked in order, and the first one with a non-negative record in decides the
        // start.
        if (!row.record_in || *row.record_in < 0) {
            // Not a timecode: the next event gives the start (this one is reported when it
            // carries a caption).
            continue;
        }
        std::string label =
            edit::frames_to_timecode(static_cast<double>(*row.record_in), rate, pairing.drop_frame);
        // Only an HH:MM:SS:FF label of exactly eleven characters is used; any other label moves on
        // to the next event.
        if (label.size() != 11) {
            continue;
        }
        label[8] = ':'; // as the Start field takes it; a drop-frame ";" reads the same

        const std::string event = "event " + std::to_string(row.number) + "'s record in";
        // A leader (a slate, a countdown) in the last minutes before the hour: the picture's
        // hour starts after it, but the timeline, and its captions, start at the leader.
        if (two_digit_value(label, 3) >= 60 - leader_minutes) {
            return {label, "from " + event};
        }
        return {label.substr(0, 2) + ":00:00:00", "the hour of " + event};
    }
    // Reached when no row has a usable record in, including an empty pairing.
    return {"00:00:00:00", "no event with a record in"};
}

EditSystemFlags compute_edit_system_flags(const AppState& state)
{
    // compute_marker_flags says whether the Resolve markers are grouped. The Avid list groups when
    // it follows that grouping or when its own choice is "group", and only while Avid markers are
    // on.
    const exporting::MarkerFlags resolve =
        exporting::compute_marker_flags(state.generate_resolve_markers, state.marker_color,
                                        state.group_handle_colors, state.generate_handle_log);
    EditSystemFlags flags;
    flags.avid_markers = state.generate_avid_markers;
    flags.avid_grouped = flags.avid_markers &&
                         (resolve.group_handles || state.avid_marker_color == avid_colour_group);
    flags.avid_colour = state.avid_marker_color;
    flags.avid_user = state.avid_marker_user;
    flags.avid_track = state.avid_marker_track;
    flags.srt = state.generate_srt;
    // Stored trimmed; an empty value makes pairing_srt_captions use the proposed start.
    flags.srt_start = text::trim(state.srt_start_entry);
    return flags;
}

std::string shown_avid_colour(const AppState& state)
{
    // Shows "group" while the Resolve markers are on and grouped by handle; the stored Avid choice
    // is left unchanged.
    const bool follows_groups = state.generate_resolve_markers && state.group_handle_colors;
    return follows_groups ? std::string(avid_colour_group) : state.avid_marker_color;
}

std::vector<std::string> edit_system_output_names(std::string_view base_name,
                                                  const EditSystemFlags& flags)
{
    std::vector<std::string> names;
    // This is the same order write_edit_system_outputs writes in: the Avid list, then the
    // captions.
    if (flags.avid_markers) {
        names.push_back(exporting::avid_markers_name(base_name));
    }
    if (flags.srt) {
        names.push_back(exporting::srt_name(base_name));
    }
    return names;
}

bool is_srt_start_text(std::string_view text)
{
    // The shape is checked first: eleven characters, with separators at 2, 5 and 8, where ";" is
    // also accepted at 8. Then each pair must be digits, and minutes and seconds must be below 60.
    // Hours and frames are not bounded here. "01:00:00;12" passes, while "01:60:00:00" fails.
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' ||
        (text[8] != ':' && text[8] != ';')) {
        return false;
    }
    for (const std::size_t at : {0, 3, 6, 9}) {
        if (!is_digit(text[at]) || !is_digit(text[at + 1])) {
            return false;
        }
    }
    return two_digit_value(text, 3) < 60 && two_digit_value(text, 6) < 60;
}

std::vector<exporting::AvidMarker> pairing_avid_markers(const Pairing& pairing,
                                                        const EditSystemFlags& flags,
                                                        const OrderedMapIndex& handle_data,
                                                        const OrderedMap& avid_groups)
{
    // The colour index is built once per call and shared by every row.
    const OrderedMapIndex groups(avid_groups);
    std::vector<exporting::AvidMarker> markers;
    for (const PairingRow& row : pairing.rows) {
        if (!row.shot) {
            continue; // no shot, no marker: past the names in list order, or without a code
        }
        exporting::AvidMarker& marker = markers.emplace_back();
        const auto [in, out] = placed_frames(row, avid_marker_words);
        try {
            // The frame the Resolve marker of this event sits on.
            marker.timecode = edit::mid_timecode_of_frames(in, out, pairing.marker_frame_rate,
                                                           pairing.drop_frame);
        } catch (const edit::TimecodeError& error) {
            // The error is wrapped again, so the message names the Avid marker list, the event and
            // the shot, not only the timecode fault.
            throw edit::TimecodeError(
                event_timecode_error(avid_marker_words, row.number, *row.shot, error.what()));
        }
        marker.comment = row.cue_text;
        marker.colour = avid_colour_of(*row.shot, flags, handle_data, groups);
    }
    return markers;
}

std::vector<std::string> avid_marker_colours_of(const Pairing& pairing,
                                                const EditSystemFlags& flags,
                                                const OrderedMapIndex& handle_data,
                                                const OrderedMap& avid_groups)
{
    const OrderedMapIndex groups(avid_groups);
    std::vector<std::string> colours;
    // There is one entry per row, with an empty string for a shotless row, so indices line up with
    // pairing.rows.
    colours.reserve(pairing.rows.size());
    for (const PairingRow& row : pairing.rows) {
        colours.push_back(row.shot ? avid_colour_of(*row.shot, flags, handle_data, groups)
                                   : std::string());
    }
    return colours;
}

SrtCaptions pairing_srt_captions(const Pairing& pairing, std::string_view start_text)
{
    const double rate = pairing.marker_frame_rate;
    const bool drop = pairing.drop_frame;
    SrtCaptions captions;
    // An empty Start takes the proposal; a non-empty one must pass the same shape check as the
    // window's field.
    if (start_text.empty()) {
        captions.start_tc = proposed_srt_start(pairing).start_tc;
    } else {
        if (!is_srt_start_text(start_text)) {
            throw Error(srt_start_invalid_text);
        }
        captions.start_tc = std::string(start_text);
        // Normalised to ":" so the start is read with the pairing's own drop-frame flag;
        // "01:00:00;00" is stored as "01:00:00:00".
        captions.start_tc[8] = ':';
        const int frame = two_digit_value(start_text, 9);
        // The frame number must be below the rounded rate. At 29.97 the rounded rate is 30, so
        // frame 29 is the last one allowed; at 23.976 it is 24, so frame 24 is rejected.
        if (frame >= std::lround(rate)) {
            throw Error("The SRT captions' start " + std::string(start_text) + " has frame " +
                        std::to_string(frame) + ", which a timeline of " +
                        edit::rate_label(rate, false) + " frames a second does not have.");
        }
    }
    const long long start = edit::timecode_to_frames(captions.start_tc, rate, drop);

    for (const PairingRow& row : pairing.rows) {
        if (!row.shot) {
            continue; // no shot, no caption: past the names in list order, or without a code
        }
        if (row.cue_text.empty()) {
            continue; // nothing to show
        }
        const auto [in, out] = placed_frames(row, srt_caption_words);
        // Skips are tested in order: an event before the start first, then an event whose out is
        // not after its in. Each skipped event is recorded by its number for the warning. Cue
        // times are frame offsets from the start, converted at the pairing's marker rate.
        if (in < start) {
            captions.before_start.push_back(row.number);
            continue;
        }
        if (out <= in) {
            captions.without_length.push_back(row.number);
            continue;
        }
        captions.cues.push_back({exporting::frames_to_milliseconds(in - start, rate),
                                 exporting::frames_to_milliseconds(out - start, rate),
                                 row.cue_text});
    }
    return captions;
}

EditSystemRecords make_edit_system_records(const Pairing& pairing,
                                           const EditSystemFlags& flags,
                                           const OrderedMapIndex& handle_data,
                                           const OrderedMap& filtered_handle_groups)
{
    EditSystemRecords records;
    if (flags.avid_markers) {
        // The group colours are derived once from the date-narrowed handle groups and serve both
        // the markers and the log section.
        const OrderedMap avid_groups = exporting::avid_group_colours(filtered_handle_groups);
        records.avid_markers = pairing_avid_markers(pairing, flags, handle_data, avid_groups);
        // The log appendix is made only for a grouped list; otherwise it stays empty.
        if (flags.avid_grouped) {
            records.log_appendix = exporting::avid_colours_log_section(avid_groups);
        }
    }
    if (flags.srt) {
        // May throw for a bad Start or an unreadable event, still before anything is written.
        records.captions = pairing_srt_captions(pairing, flags.srt_start);
    }
    return records;
}

std::string write_edit_system_outputs(const std::filesystem::path& output_dir,
                                      std::string_view base_name,
                                      const EditSystemFlags& flags,
                                      const EditSystemRecords& records,
                                      const WrittenFile& on_written)
{
    // A null callback is allowed; the write still happens, only the report is skipped.
    auto report = [&](const std::filesystem::path& path) {
        if (on_written) {
            on_written(path);
        }
    };
    if (flags.avid_markers) {
        const auto path = output_dir / exporting::avid_markers_name(base_name);
        // The Avid list is written and reported before the captions, so if the caption write
        // fails, the Avid file has already been reported.
        exporting::generate_avid_markers_file(path, records.avid_markers, flags.avid_user,
                                              flags.avid_track);
        report(path);
    }
    // Captions count only when the flag is on and the records hold them. Otherwise both the
    // success line and the warning leave them out.
    const SrtCaptions* captions = flags.srt && records.captions ? &*records.captions : nullptr;
    if (captions != nullptr) {
        const auto path = output_dir / exporting::srt_name(base_name);
        exporting::generate_srt_file(path, captions->cues);
        report(path);
    }
    std::string lines = edit_system_success_lines(flags, captions);
    if (captions != nullptr) {
        lines += srt_skipped_warning(*captions);
    }
    return lines;
}

std::string edit_system_success_lines(const EditSystemFlags& flags, const SrtCaptions* captions)
{
    std::string lines;
    if (flags.avid_markers) {
        // The grouped line names no colour, since the colours vary by handle group.
        if (flags.avid_grouped) {
            lines += avid_grouped_success;
        } else {
            lines += avid_success_start + flags.avid_colour + ")";
        }
    }
    // Without captions there is no start to show, so the SRT line is left out even with the flag
    // on.
    if (flags.srt && captions != nullptr) {
        lines += srt_success_start + captions->start_tc + ")";
    }
    return lines;
}

std::string srt_skipped_warning(const SrtCaptions& captions)
{
    std::string text;
    // Up to two paragraphs follow, for example: "2 events start before the timeline start
    // 01:00:00:00 and got no caption (events 3, 7)." The no-length paragraph comes second.
    if (!captions.before_start.empty()) {
        const std::size_t count = captions.before_start.size();
        text += skipped_warning_start + std::to_string(count) +
                (count == 1 ? " event starts" : " events start") + " before the timeline start " +
                captions.start_tc + " and got no caption (" + event_list(captions.before_start) +
                ").";
    }
    if (!captions.without_length.empty()) {
        const std::size_t count = captions.without_length.size();
        text += skipped_warning_start + std::to_string(count) +
                (count == 1 ? " event has" : " events have") + " no length and got no caption (" +
                event_list(captions.without_length) + ").";
    }
    return text;
}

prefs::Json remembered_edit_system_options(const AppState& state)
{
    // Only the two check boxes and the Avid colour are kept; the user, the track and the Start
    // text are not remembered.
    prefs::Json members = prefs::Json::object();
    members[prefs::key_export_avid_markers] = state.generate_avid_markers;
    members[prefs::key_avid_marker_color] = state.avid_marker_color;
    members[prefs::key_export_srt] = state.generate_srt;
    return members;
}

} // namespace platewise::session
