#include "session/pairing.h"

#include "core/text.h"
#include "edit/timecode.h"
#include "edit/timeline_rate.h"
#include "session/length_check.h"
#include "session/marker_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace platewise::session {

namespace {

void mark(PairingRow& row, PairingWarning warning)
{
    row.warnings |= static_cast<std::uint16_t>(warning);
}

// The frame field of a timecode text (the digits after its last separator), or -1 when it has
// none.
int frame_field(std::string_view timecode)
{
    const std::size_t separator = timecode.find_last_of(":;.,");
    if (separator == std::string_view::npos || separator + 1 >= timecode.size()) {
        return -1;
    }
    int value = 0;
    for (const char c : timecode.substr(separator + 1)) {
        if (c < '0' || c > '9' || value > 100000) {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

const char* to_string(PairingWarning warning)
{
    switch (warning) {
    case PairingWarning::zero_length:
        return "zero length";
    case PairingWarning::overlaps_previous:
        return "overlaps previous";
    case PairingWarning::no_shot:
        return "no shot";
    case PairingWarning::unknown_timecode:
        return "unknown timecode";
    case PairingWarning::repeated_shot:
        return "repeated shot";
    case PairingWarning::no_shot_code:
        return "no shot code";
    case PairingWarning::two_shot_codes:
        return "two shot codes";
    case PairingWarning::length_differs:
        return "length differs";
    case PairingWarning::frame_beyond_rate:
        return "frame beyond the rate";
    case PairingWarning::code_names_other_shot:
        return "code names another shot";
    }
    return "";
}

std::vector<std::string> PairingRow::warning_texts() const
{
    std::vector<std::string> texts;
    for (const PairingWarning warning : pairing_warnings) {
        if (has(warning)) {
            texts.emplace_back(to_string(warning));
        }
    }
    return texts;
}

std::string PairingRow::notes() const
{
    std::string notes;
    for (const PairingWarning warning : pairing_warnings) {
        if (!has(warning)) {
            continue;
        }
        if (!notes.empty()) {
            notes += ", ";
        }
        notes += to_string(warning);
        if (warning == PairingWarning::two_shot_codes && shot && other_code) {
            notes += " (" + *shot + ", " + *other_code + ")";
        }
        if (warning == PairingWarning::code_names_other_shot && edit_code) {
            notes += " (edit names " + *edit_code + ")";
        }
        if (warning == PairingWarning::no_shot_code && !neighbours_note.empty()) {
            notes += " (" + neighbours_note + ")";
        }
        if (warning == PairingWarning::length_differs && list_frames) {
            notes += " (" + length_note() + ")";
        }
    }
    return notes;
}

std::string PairingRow::length_note() const
{
    if (!has(PairingWarning::length_differs) || !list_frames) {
        return {};
    }
    std::string note =
        "list " + std::to_string(*list_frames) + ", edit " + std::to_string(compared_frames);
    if (compared_events > 1) {
        note += " over " + std::to_string(compared_events) + " events";
    }
    return note;
}

const char* to_string(PairBy mode)
{
    switch (mode) {
    case PairBy::automatic:
        return "auto";
    case PairBy::order:
        return "order";
    case PairBy::code:
        return "code";
    }
    return "";
}

std::optional<PairBy> pair_by_from_argument(std::string_view word)
{
    for (const PairBy mode : pair_by_modes) {
        if (word == to_string(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

CodeEvidence auto_code_evidence(std::size_t events,
                                std::size_t coded_events,
                                std::size_t list_shots,
                                std::size_t list_shots_found)
{
    // One coded event alone is a stray word in a longer edit, but it is the whole evidence an
    // edit of one or two events can give.
    const std::size_t least = events <= 2 ? 1 : 2;
    if (coded_events < least || list_shots_found == 0) {
        return CodeEvidence::none;
    }
    // Half rounded up: 24 of 47 names is not enough, 24 of 48 is.
    if (list_shots_found >= (list_shots + 1) / 2) {
        return CodeEvidence::list_shots;
    }
    // A tenth rounded up: 2 coded events of 20 are enough, 2 of 21 are not.
    if (coded_events >= (events + 9) / 10) {
        return CodeEvidence::events;
    }
    return CodeEvidence::none;
}

const char* code_source_label(edit::CodeKind kind, edit::SourceKind reader)
{
    switch (kind) {
    case edit::CodeKind::loc:
        return reader == edit::SourceKind::aaf ? "marker" : "LOC";
    case edit::CodeKind::marker_file:
        return "marker file";
    case edit::CodeKind::clip:
        return "clip name";
    case edit::CodeKind::comment:
        return "comment";
    case edit::CodeKind::reel:
        return "reel";
    case edit::CodeKind::cue:
        return "cue";
    }
    return "";
}

namespace {

// Which of the first `paired` names occur more than once among them.
std::vector<bool> repeated_names(const PairingInputs& inputs, std::size_t paired)
{
    std::vector<bool> repeated(paired, false);
    const std::vector<std::uint32_t>* ids = inputs.shot_ids;
    const bool ids_usable = ids != nullptr && ids->size() >= paired &&
                            std::all_of(ids->begin(), ids->begin() + paired,
                                        [&](std::uint32_t id) { return id < inputs.distinct_ids; });
    if (ids_usable) {
        // Ids handed in: count each id's uses (stopping at two), no hashing.
        std::vector<std::uint8_t> uses(inputs.distinct_ids, 0);
        for (std::size_t i = 0; i < paired; ++i) {
            std::uint8_t& count = uses[(*ids)[i]];
            count = std::min<std::uint8_t>(count + 1, 2);
        }
        for (std::size_t i = 0; i < paired; ++i) {
            repeated[i] = uses[(*ids)[i]] > 1;
        }
        return repeated;
    }
    // One hash lookup per name marks both the first row of a name and every later one.
    std::unordered_map<std::string_view, std::size_t> first_row;
    first_row.reserve(paired);
    for (std::size_t i = 0; i < paired; ++i) {
        const auto [at, inserted] = first_row.try_emplace(inputs.shot_names[i], i);
        if (!inserted) {
            repeated[i] = true;
            repeated[at->second] = true;
        }
    }
    return repeated;
}

// Names compared as the shot codes compare them: without regard to letter case.
bool same_shot(std::string_view a, std::string_view b)
{
    const auto ascii = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (!ascii(a) || !ascii(b)) {
        return text::to_lower(a) == text::to_lower(b);
    }
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// What an event is when none of its texts names a shot: its clip name and reel, "A003C012
// (A003)", as far as the edit gives them.
void describe_event(const edit::Clip& clip, std::string& into)
{
    into.clear();
    const std::string* clip_name = nullptr;
    const std::string* reel = nullptr;
    for (const edit::CodeText& text : clip.codes) {
        if (text.kind == edit::CodeKind::clip && clip_name == nullptr && !text.text.empty()) {
            clip_name = &text.text;
        } else if (text.kind == edit::CodeKind::reel && reel == nullptr && !text.text.empty()) {
            reel = &text.text;
        } else if (text.kind == edit::CodeKind::cue && clip_name == nullptr && !text.text.empty()) {
            clip_name = &text.text;
        }
    }
    if (clip_name != nullptr) {
        into.append(*clip_name);
        if (reel != nullptr && *reel != *clip_name) {
            into.append(" (").append(*reel).append(")");
        }
    } else if (reel != nullptr) {
        into.append(*reel);
    }
}

// The shot the event's own texts name, whatever the mode; the row's edit_code and where it
// was found, or what the event is when it names none.
void read_edit_code(const edit::Clip& clip,
                    const EventCode& code,
                    const std::vector<std::string>& names,
                    PairingRow& row)
{
    if (code.name == no_shot_name) {
        row.edit_code.reset();
        row.code_source.reset();
        row.code_text.reset();
        describe_event(clip, row.event_name);
        return;
    }
    const edit::CodeText& text = clip.codes[code.text];
    row.edit_code = names[code.name];
    row.code_source = text.kind;
    row.code_text = text.text;
    row.event_name.clear();
}

// Pairing by code: an event without a code that sits alone between the events of a missing
// shot's two neighbours in the list is most likely that shot; its note says so. One walk over
// the events: a show's master list may miss ten times as many shots as the edit has events.
void note_missing_neighbours(const ShotCodes& codes,
                             const std::vector<std::string>& names,
                             std::vector<PairingRow>& rows)
{
    const std::vector<std::uint32_t>& missing = codes.not_in_edit; // in selection order
    if (missing.empty()) {
        return;
    }
    for (std::size_t i = 1; i + 1 < rows.size() && i + 1 < codes.events.size(); ++i) {
        const std::uint32_t before = codes.events[i - 1].name;
        const std::uint32_t after = codes.events[i + 1].name;
        if (codes.events[i].name != no_shot_name || before == no_shot_name ||
            after == no_shot_name || after != before + 2) {
            continue;
        }
        const std::uint32_t between = before + 1;
        if (!std::binary_search(missing.begin(), missing.end(), between)) {
            continue;
        }
        PairingRow& row = rows[i];
        if (row.has(PairingWarning::no_shot_code) && row.neighbours_note.empty()) {
            row.neighbours_note = names[between] +
                                  " is not in the edit; its neighbours are events " +
                                  std::to_string(i) + " and " + std::to_string(i + 2);
        }
    }
}

} // namespace

Pairing make_pairing(const PairingInputs& inputs)
{
    Pairing pairing;
    make_pairing(inputs, pairing);
    return pairing;
}

void make_pairing(const PairingInputs& inputs, Pairing& pairing)
{
    const std::vector<edit::Clip>& clips = inputs.source.events.clips;
    const std::vector<std::string>& names = inputs.shot_names;
    const bool drop = inputs.source.events.drop_frame;

    // The codes, when the mode needs them or they are at hand anyway; codes made for another
    // list of events are made again.
    const ShotCodes* codes = inputs.codes;
    std::optional<ShotCodes> own_codes;
    if (codes != nullptr && codes->events.size() != clips.size()) {
        codes = nullptr;
    }
    // Found whatever the mode: list order is checked against them.
    if (codes == nullptr) {
        own_codes = match_shot_codes(clips, names);
        codes = &*own_codes;
    }

    // Everything but the rows starts afresh; the rows are overwritten field by field below.
    std::vector<PairingRow> rows = std::move(pairing.rows);
    pairing = Pairing{};
    pairing.frame_rate = inputs.source.frame_rate;
    pairing.rate_slip_note = edit::rate_slip_note(inputs.source).value_or(std::string());
    pairing.drop_frame = drop;
    pairing.marker_frame_rate = markers_frame_rate(clips);
    pairing.markers = inputs.flags.generate_markers;
    pairing.pair_by = inputs.pair_by;
    pairing.list_shots = codes->list_shots;
    pairing.list_shots_found = codes->list_shots_found;
    pairing.coded_events = codes->coded_events;
    pairing.located_events = codes->located_events;
    pairing.evidence = auto_code_evidence(clips.size(), codes->coded_events, codes->list_shots,
                                          codes->list_shots_found);
    // Markers on at least half of the events (rounded up), and not one text names a list shot.
    pairing.wrong_list = !clips.empty() && codes->list_shots > 0 && codes->coded_events == 0 &&
                         codes->located_events >= (clips.size() + 1) / 2;
    const bool by_code = inputs.pair_by == PairBy::code || (inputs.pair_by == PairBy::automatic &&
                                                            pairing.evidence != CodeEvidence::none);
    pairing.paired_by = by_code ? PairBy::code : PairBy::order;

    const OrderedMapIndex& handles = inputs.handle_data;
    const bool markers = inputs.flags.generate_markers;
    std::optional<MarkerStyler> styler;
    if (inputs.flags.group_handles) {
        styler.emplace(inputs.filtered_handle_groups);
    } else if (markers) {
        styler.emplace(inputs.flags.marker_color);
    }

    // In list order a name paired with several events is suspect (a repeated row of the list);
    // by code it is one shot cut into several events, or a shot that returns.
    const std::size_t paired = by_code ? 0 : std::min(clips.size(), names.size());
    const std::vector<bool> repeated = repeated_names(inputs, paired);

    rows.resize(clips.size());
    const bool frames_read = inputs.source.frames.size() == clips.size();
    std::optional<long long> previous_out;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const edit::Clip& clip = clips[i];
        PairingRow& row = rows[i];
        row.number = i + 1;
        row.in_tc.assign(clip.in_tc);
        row.out_tc.assign(clip.out_tc);
        row.frames.reset();
        row.warnings = 0;
        row.other_code.reset();
        row.neighbours_note.clear();
        const EventCode& code = codes->events[i];
        read_edit_code(clip, code, names, row);

        const double rate = clip.frame_rate.value_or(edit::default_frame_rate);
        // The frames read with the source; a label that is not a timecode is a warning of its
        // row, not a failure of the whole pairing.
        edit::EventFrames own_frames;
        if (!frames_read) {
            own_frames = edit::read_event_frames(clip, drop);
        }
        const edit::EventFrames& frames = frames_read ? inputs.source.frames[i] : own_frames;
        const std::optional<long long>& in = frames.record_in;
        const std::optional<long long>& out = frames.record_out;
        // The record frames at the rate every marker and caption is placed at: the event's own
        // rate, unless the events were put together with several rates (a reader gives all of
        // them one), when they are read at the first event's.
        if (rate == pairing.marker_frame_rate) {
            row.record_in = in;
            row.record_out = out;
            row.timecode_error.assign(frames.record_error ? *frames.record_error : std::string());
        } else {
            const edit::EventFrames at_marker_rate = edit::read_event_frames(
                edit::Clip{clip.in_tc, clip.out_tc, pairing.marker_frame_rate}, drop);
            row.record_in = at_marker_rate.record_in;
            row.record_out = at_marker_rate.record_out;
            row.timecode_error.assign(at_marker_rate.record_error ? *at_marker_rate.record_error
                                                                  : std::string());
        }
        if (in && out) {
            row.frames = *out - *in;
            if (*in == *out) {
                mark(row, PairingWarning::zero_length);
            }
        } else {
            mark(row, PairingWarning::unknown_timecode);
        }
        // Frame 26 at 25 fps is read as if it existed, one second on: the rate in use is not
        // the edit's, and every length and marker is off.
        const int highest_field = std::max(frame_field(clip.in_tc), frame_field(clip.out_tc));
        pairing.highest_frame_field = std::max(pairing.highest_frame_field, highest_field);
        if (highest_field >= nominal_frames(rate)) {
            mark(row, PairingWarning::frame_beyond_rate);
        }
        if (in && previous_out && *in < *previous_out) {
            mark(row, PairingWarning::overlaps_previous);
        }
        previous_out = out;

        // Which name this event receives, if any.
        std::size_t name_index = names.size();
        if (by_code) {
            if (code.name != no_shot_name) {
                name_index = code.name;
                if (code.other != no_shot_name) {
                    row.other_code = names[code.other];
                    mark(row, PairingWarning::two_shot_codes);
                }
            } else {
                mark(row, PairingWarning::no_shot_code);
            }
        } else if (i < names.size()) {
            name_index = i;
            if (repeated[i]) {
                mark(row, PairingWarning::repeated_shot);
            }
            if (code.name != no_shot_name && code.name != i &&
                !same_shot(names[code.name], names[i])) {
                mark(row, PairingWarning::code_names_other_shot);
            }
        } else {
            mark(row, PairingWarning::no_shot);
            if (code.name != no_shot_name) {
                mark(row, PairingWarning::code_names_other_shot);
            }
        }

        bool has_marker = false;
        if (name_index < names.size()) {
            const std::string& name = names[name_index];
            if (row.shot) {
                row.shot->assign(name);
            } else {
                row.shot.emplace(name);
            }
            // One lookup of the name's handles serves the cue text and the marker's colour.
            const std::string* handle = nullptr;
            if (inputs.shot_handles != nullptr && name_index < inputs.shot_handles->size()) {
                handle = (*inputs.shot_handles)[name_index];
            } else {
                handle = handles.find(name);
            }
            row.cue_text.assign(name);
            // An empty name stays an empty cue.
            if (inputs.add_handle_suffix && handle != nullptr && !name.empty()) {
                row.cue_text += handle_suffix(*handle);
            }
            if (styler && in && out) {
                has_marker = true;
                if (!row.marker_color) {
                    row.marker_color.emplace();
                }
                styler->style(*row.marker_color, row.marker_note, handle);
                row.marker_tc.reset();
                if (row.record_in && row.record_out) {
                    try {
                        row.marker_tc = edit::mid_timecode_of_frames(
                            *row.record_in, *row.record_out, pairing.marker_frame_rate, drop);
                    } catch (const edit::TimecodeError& error) {
                        // No middle at this rate: no marker to show; the export reports it
                        // through pairing_markers.
                        row.timecode_error.assign(error.what());
                    }
                }
            }
        } else {
            row.shot.reset();
            row.cue_text.clear();
        }
        if (!has_marker) {
            row.marker_color.reset();
            row.marker_tc.reset();
            row.marker_note.clear();
        }

        pairing.paired += row.shot ? 1 : 0;
        pairing.without_shot += row.has(PairingWarning::no_shot) ? 1 : 0;
        pairing.overlaps += row.has(PairingWarning::overlaps_previous) ? 1 : 0;
        pairing.zero_length += row.has(PairingWarning::zero_length) ? 1 : 0;
        pairing.unknown_timecodes += row.has(PairingWarning::unknown_timecode) ? 1 : 0;
        pairing.repeated_shots += row.has(PairingWarning::repeated_shot) ? 1 : 0;
        pairing.frames_beyond_rate += row.has(PairingWarning::frame_beyond_rate) ? 1 : 0;
        pairing.without_code += row.has(PairingWarning::no_shot_code) ? 1 : 0;
        pairing.two_codes += row.has(PairingWarning::two_shot_codes) ? 1 : 0;
        pairing.other_shot += row.has(PairingWarning::code_names_other_shot) ? 1 : 0;
    }
    if (by_code) {
        note_missing_neighbours(*codes, names, rows);
    }
    pairing.rows = std::move(rows);
    if (by_code) {
        pairing.unpaired_shots.reserve(codes->not_in_edit.size());
        for (const std::uint32_t name : codes->not_in_edit) {
            pairing.unpaired_shots.push_back(names[name]);
        }
    } else if (names.size() > clips.size()) {
        pairing.unpaired_shots.assign(names.begin() + static_cast<std::ptrdiff_t>(clips.size()),
                                      names.end());
    }

    // The finished rows against the list's own lengths.
    static const std::vector<const tracking::ListLength*> no_lengths;
    const LengthCheckInputs lengths{
        names,
        inputs.shot_lengths != nullptr ? *inputs.shot_lengths : no_lengths,
        inputs.shot_handles,
        inputs.shot_handle_frames,
        inputs.handle_data,
        inputs.source.frame_rate.value_or(edit::default_frame_rate),
        drop,
        !by_code,
        &codes->events,
    };
    check_list_lengths(lengths, pairing);
}

std::string pairing_method(const Pairing& pairing)
{
    const std::string of_list = std::to_string(pairing.list_shots_found) + " of " +
                                counted(pairing.list_shots, "list shot", "list shots");
    const std::string of_events =
        std::to_string(pairing.coded_events) + " of " +
        counted(pairing.rows.size(), "event", "events") +
        (pairing.coded_events == 1 ? " names a list shot" : " name a list shot");
    const char* method =
        pairing.paired_by == PairBy::code ? "Paired by shot code" : "Paired in list order";
    if (pairing.wrong_list) {
        // Said in place of "no shot codes in the edit", which would be false: the edit has
        // codes, of another list.
        std::string sentence = wrong_list_text;
        sentence[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence[0])));
        return std::string(method) + " (" + sentence + ")";
    }
    if (pairing.paired_by == PairBy::code) {
        if (pairing.pair_by == PairBy::automatic && pairing.evidence == CodeEvidence::events) {
            return "Paired by shot code (" + of_events + ")";
        }
        return "Paired by shot code (" + of_list + " found in the edit)";
    }
    if (pairing.pair_by == PairBy::order || pairing.list_shots == 0) {
        return "Paired in list order";
    }
    if (pairing.list_shots_found == 0) {
        return "Paired in list order (no shot codes in the edit)";
    }
    return "Paired in list order (only " + of_events + ")";
}

std::string pairing_summary(const Pairing& pairing)
{
    std::string summary =
        pairing_method(pairing) + " \u00b7 " + counted(pairing.rows.size(), "event", "events");
    auto add = [&](std::size_t count, const char* one, const char* many) {
        if (count != 0) {
            summary += " \u00b7 " + counted(count, one, many);
        }
    };
    const bool by_code = pairing.paired_by == PairBy::code;
    add(pairing.paired, "paired", "paired");
    add(pairing.without_shot, "without a shot", "without a shot");
    add(pairing.without_code, "without a shot code", "without a shot code");
    add(pairing.two_codes, "with two shot codes", "with two shot codes");
    add(pairing.overlaps, "overlap", "overlaps");
    add(pairing.zero_length, "zero length", "zero length");
    add(pairing.unknown_timecodes, "unknown timecode", "unknown timecodes");
    add(pairing.repeated_shots, "repeated shot", "repeated shots");
    add(pairing.length_differs, "length differs", "lengths differ");
    add(pairing.frames_beyond_rate, "frame beyond the rate", "frames beyond the rate");
    add(pairing.other_shot, "event names another shot", "events name another shot");
    if (by_code) {
        add(pairing.unpaired_shots.size(), "not in the edit", "not in the edit");
    } else {
        add(pairing.unpaired_shots.size(), "shot left over", "shots left over");
    }
    return summary;
}

std::string slip_event_words(const ListSlip& slip)
{
    return "event " + std::to_string(slip.event);
}

std::string slip_sentence(const ListSlip& slip)
{
    return "From " + slip_event_words(slip) + " the lengths match the list shifted by " +
           (slip.places == 1 ? "one" : "two") +
           ": an event may be extra (or missing) just before it.";
}

int nominal_frames(double frame_rate)
{
    return static_cast<int>(std::lround(frame_rate));
}

std::optional<std::string> rate_note(const Pairing& pairing)
{
    if (!pairing.rate_slip_note.empty()) {
        return pairing.rate_slip_note;
    }
    const double rate = pairing.frame_rate.value_or(edit::default_frame_rate);
    if (pairing.highest_frame_field < nominal_frames(rate)) {
        return std::nullopt;
    }
    return "frames reach " + std::to_string(pairing.highest_frame_field) + ": not " +
           edit::rate_label(rate, pairing.drop_frame) + " fps";
}

std::vector<exporting::Cue> subcap_cues(const Pairing& pairing)
{
    std::vector<exporting::Cue> cues;
    cues.reserve(pairing.rows.size());
    for (const PairingRow& row : pairing.rows) {
        cues.push_back({row.in_tc, row.out_tc, row.cue_text});
    }
    return cues;
}

std::vector<exporting::Marker> pairing_markers(const Pairing& pairing)
{
    std::vector<exporting::Marker> markers;
    if (!pairing.markers) {
        return markers;
    }
    for (const PairingRow& row : pairing.rows) {
        if (!row.shot) {
            continue; // no shot, no marker: past the names in list order, or without a code
        }
        if (!row.marker_tc) {
            // An event whose timecode cannot be read: the one message of that failure.
            throw edit::TimecodeError(event_timecode_error(resolve_marker_words, row.number,
                                                           *row.shot, row.timecode_error));
        }
        markers.push_back({row.marker_tc.value_or(std::string()),
                           row.marker_color.value_or(std::string()), row.marker_note, *row.shot});
    }
    return markers;
}

} // namespace platewise::session
