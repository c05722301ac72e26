// session/pairing.h: which event receives which VFX shot name, as the export will write it.
// One function computes the rows that the Pairing tab and `platewise-cli pair` show and the
// cues and markers that the export writes, so what the user checked is what lands in the files.
//
// Two ways of pairing (PairBy): in list order (event i gets name i of the selection) or by shot
// code (each event gets the shot its own texts name; shot_codes.h). `automatic`, the default,
// decides by what the edit says (auto_code_evidence); the Pairing says what it did (paired_by)
// and which evidence decided. Whatever the mode, every event keeps the shot its own texts name
// (edit_code), so list order is checked against the edit: an event given another shot than
// its own code names is warned about, never passed over in silence.
#pragma once
#include "core/ordered_map.h"
#include "edit/source_reader.h"
#include "export/marker_edl.h"
#include "export/marker_outputs.h"
#include "export/subcap.h"
#include "session/shot_codes.h"
#include "tracking/list_length.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

// How events receive their shots: the Pairing tab's "Pair by" choice.
enum class PairBy : std::uint8_t
{
    automatic, // by code when auto_code_evidence finds enough, else in order
    order,     // the i-th event gets the i-th name of the selection
    code,      // each event gets the shot its own texts name; none without a code
};

inline constexpr PairBy pair_by_modes[] = {PairBy::automatic, PairBy::order, PairBy::code};

// "auto", "order", "code": the command line's words and the JSON's values.
const char* to_string(PairBy mode);
// The mode a --pair-by word names; none for any other word.
std::optional<PairBy> pair_by_from_argument(std::string_view word);

// What makes `automatic` pair by code, or that nothing does.
enum class CodeEvidence : std::uint8_t
{
    none,       // too few events name a shot of the selection: list order
    list_shots, // at least half of the selection's names are found in the edit
    events,     // at least a tenth of the edit's events name a shot of the selection
};

// Whether `automatic` pairs by code, judged by the edit: at least two events (one, for an edit
// of one or two events) carry a code naming a shot of the selection, and either those events
// are at least a tenth of the edit's events (rounded up) or at least half of the selection's
// distinct names (rounded up) are some event's code. A show's master list holds every reel, so
// the list's half is seldom reached; the edit's tenth is what tells a coded turnover. Where
// both clauses hold the list's is named, as it was before the edit's clause existed.
CodeEvidence auto_code_evidence(std::size_t events,
                                std::size_t coded_events,
                                std::size_t list_shots,
                                std::size_t list_shots_found);

// Where a shot code was found, as the Pairing tab's "Code from" column says it: "LOC", "clip
// name", "comment", "reel", "cue"; an AAF marker is a "marker", one from a marker file beside
// the edit a "marker file".
const char* code_source_label(edit::CodeKind kind, edit::SourceKind reader);

// What may be wrong with one row, in the order the notes list them.
enum class PairingWarning : std::uint16_t
{
    zero_length = 1 << 0,       // in equals out
    overlaps_previous = 1 << 1, // starts before the previous event ends: the SubCap import of
                                // the editing application stops reading at such a cue
    no_shot = 1 << 2,           // more events than shot names
    unknown_timecode = 1 << 3,  // in or out is not a timecode
    repeated_shot = 1 << 4,     // the shot name is paired with more than one event
    no_shot_code = 1 << 5,      // pairing by code: none of the event's texts names a shot
    two_shot_codes = 1 << 6,    // pairing by code: one kind of text names two different shots
    length_differs = 1 << 7,    // the list gives the shot another length than the event has
    frame_beyond_rate = 1 << 8, // a frame field the rate in use cannot hold (frame 26 at 25)
    // Not pairing by code: the event's own texts name another shot of the selection than the
    // one it receives (or it receives none), so its cue would carry a name it contradicts.
    code_names_other_shot = 1 << 9,
};

inline constexpr PairingWarning pairing_warnings[] = {
    PairingWarning::zero_length,    PairingWarning::overlaps_previous,
    PairingWarning::no_shot,        PairingWarning::unknown_timecode,
    PairingWarning::repeated_shot,  PairingWarning::no_shot_code,
    PairingWarning::two_shot_codes, PairingWarning::code_names_other_shot,
    PairingWarning::length_differs, PairingWarning::frame_beyond_rate};

// "zero length", "overlaps previous", "no shot", "unknown timecode", "repeated shot",
// "no shot code", "two shot codes", "code names another shot", "length differs", "frame beyond
// the rate".
const char* to_string(PairingWarning warning);

struct PairingRow
{
    std::size_t number = 0; // from 1
    std::string in_tc;      // as the reader gives them (relabelled for AAF at a chosen rate)
    std::string out_tc;
    std::optional<long long> frames; // out minus in at the event's rate
    std::optional<std::string> shot; // none past the end of the names, or without a code
    // The shot of the selection the event's own texts name, whatever the mode (the name as the
    // selection spells it); none when they name none.
    std::optional<std::string> edit_code;
    // Which kind of text named edit_code and that whole text; none without an edit_code. In list
    // order they say where the event's own code stands, beside the shot it was given.
    std::optional<edit::CodeKind> code_source;
    std::optional<std::string> code_text;
    // Without an edit_code: what the event is, "clip name (reel)" as far as the edit says, so the
    // eye sees at once whether it is a VFX shot; empty otherwise.
    std::string event_name;
    // Pairing by code, an event without a code between the events of a missing shot's
    // neighbours in the list: "AAR_080 is not in the edit; its neighbours are events 57 and
    // 59". Empty otherwise.
    std::string neighbours_note;
    std::optional<std::string> other_code;   // with two_shot_codes: the other name found
    std::string cue_text;                    // as the SubCap file will hold it
    std::optional<std::string> marker_color; // none without markers or without a shot
    std::optional<std::string> marker_tc;    // likewise, and none when in or out is unknown
    std::string marker_note;                 // "Handle Group: 8+8 " or empty
    // The record in and out as frame counts at marker_frame_rate, read once for every output
    // placed by them (markers, captions); none for a label that is not a timecode.
    std::optional<long long> record_in;
    std::optional<long long> record_out;
    // Why a record label could not be read, or the marker's middle frame not be made
    // (TimecodeError's text): what the one message of an output that needs it says. Empty
    // when nothing failed.
    std::string timecode_error;
    std::uint16_t warnings = 0;           // PairingWarning bits
    std::optional<long long> list_frames; // the length the list gives the shot, at the rate
    // With length_differs: the edit's length the list's was compared with (the sum of the
    // shot's events when it has several) and the number of those events.
    long long compared_frames = 0;
    std::uint32_t compared_events = 0;

    bool has(PairingWarning warning) const
    {
        return (warnings & static_cast<std::uint16_t>(warning)) != 0;
    }
    // The row's warnings as texts, in the order of pairing_warnings.
    std::vector<std::string> warning_texts() const;
    // The same joined by ", " for people, "two shot codes" naming both shots, "code names
    // another shot" the edit's, "length differs" both lengths and "no shot code" a missing
    // neighbour: "two shot codes (ABC_010_0010, ABC_010_0020)", "code names another shot (edit
    // names ABC_010_0020)", "length differs (list 51, edit 49)".
    std::string notes() const;
    // "list 51, edit 49" ("list 100, edit 90 over 2 events") with length_differs; else empty.
    std::string length_note() const;

    bool operator==(const PairingRow&) const = default;
};

// Where list order slipped: from event `event` (from 1) on, the lengths match the list shifted
// by `places` (1 or 2).
struct ListSlip
{
    std::size_t event = 0;
    int places = 1;

    bool operator==(const ListSlip&) const = default;
};

struct Pairing
{
    std::vector<PairingRow> rows;
    // The selection's names no event is paired with, in order: in list order the names past the
    // last event; by code the names no event's code names ("not in the edit"), each once.
    std::vector<std::string> unpaired_shots;
    PairBy pair_by = PairBy::automatic; // as asked
    PairBy paired_by = PairBy::order;   // as done: order or code (what `automatic` chose)
    // The selection's distinct names and how many of them some event's code names.
    std::size_t list_shots = 0;
    std::size_t list_shots_found = 0;
    std::size_t coded_events = 0;   // events whose own texts name a shot of the selection
    std::size_t located_events = 0; // events with a marker text (LOC line, AAF marker)
    // What `automatic` finds in the edit, whatever the mode asked for.
    CodeEvidence evidence = CodeEvidence::none;
    // At least half of the events carry marker texts and none of the edit's texts names a shot
    // of the selection: most likely another episode's or another show's list.
    bool wrong_list = false;
    std::optional<double> frame_rate; // in use (detected or chosen); none for SubCap Auto
    bool drop_frame = false;
    double marker_frame_rate = 25.0; // the rate every marker is placed at
    bool markers = false;            // the marker check box was on
    std::size_t paired = 0;
    std::size_t without_shot = 0;
    std::size_t overlaps = 0;
    std::size_t zero_length = 0;
    std::size_t unknown_timecodes = 0;
    std::size_t repeated_shots = 0; // rows whose shot is paired more than once (list order)
    std::size_t without_code = 0;   // rows without a shot code (by code)
    std::size_t two_codes = 0;      // rows whose texts name two shots (by code)
    std::size_t other_shot = 0;     // rows whose own code names another shot (not by code)
    std::size_t length_differs = 0; // rows whose length the list contradicts
    std::optional<ListSlip> slip;   // in list order only
    std::size_t frames_beyond_rate = 0;
    int highest_frame_field = -1; // the largest frame field of any in or out; -1: none
    // The detected rate's reason when one event's frame alone was beyond it and taken for a
    // typing slip (edit::rate_slip_note); empty otherwise, and under a chosen rate.
    std::string rate_slip_note;

    bool operator==(const Pairing&) const = default;
};

// What the pairing is made of; the source already under the chosen timeline rate.
struct PairingInputs
{
    const edit::SourceRead& source;
    const std::vector<std::string>& shot_names; // the export's selection, in table order
    bool add_handle_suffix = false;
    const OrderedMapIndex& handle_data; // an index of the application's handle_data
    const exporting::MarkerFlags& flags;
    const OrderedMap& filtered_handle_groups; // narrowed as the export narrows them
    // Each shot name's entry in handle_data, as the selection found it (nullptr: none); when
    // absent, the names are looked up in handle_data here.
    const std::vector<const std::string*>* shot_handles = nullptr;
    // Each shot name's id (equal names, equal ids, all below distinct_ids), as the selection
    // found it; when absent, repeated names are found by hashing the names here.
    const std::vector<std::uint32_t>* shot_ids = nullptr;
    std::size_t distinct_ids = 0;
    PairBy pair_by = PairBy::automatic;
    // The events' codes among these names (match_shot_codes), when already known; looked for
    // here when absent and the mode needs them.
    const ShotCodes* codes = nullptr;
    // Each shot name's length as the list gives it (nullptr: none); empty or absent when the
    // list has no length column, and then nothing is checked.
    const std::vector<const tracking::ListLength*>* shot_lengths = nullptr;
    // Each shot name's handle frames, head plus tail, as the selection read them; when absent,
    // read from the names' handle texts here.
    const std::vector<std::int32_t>* shot_handle_frames = nullptr;
};

// In list order, row i pairs event i with name i; by code, each event with the name its code
// names. Never throws: a timecode that cannot be read is a warning.
Pairing make_pairing(const PairingInputs& inputs);
// The same into `pairing`, whose rows' storage is reused: a list of 100,000 rows is remade on
// every key press, and allocating and freeing it each time cost more than filling it.
void make_pairing(const PairingInputs& inputs, Pairing& pairing);

// What was done and why, then the counts: "Paired by shot code (57 of 59 list shots found in
// the edit) · 60 events · 57 paired · 3 without a shot code · 2 not in the edit", "Paired in
// list order (no shot codes in the edit) · 42 events · 40 paired · 2 without a shot ·
// 1 overlap · 3 events name another shot"; parts that are zero are left out, except the event
// count.
std::string pairing_summary(const Pairing& pairing);

// The frame count of one second at this rate as the labels count it: 24 at 23.976, 30 at 29.97.
// A frame field at or above it cannot belong to this rate.
int nominal_frames(double frame_rate);

// The rate drop-down's note when some frame field is beyond the rate in use ("frames reach 29:
// not 25 fps"), or what decided the detected rate when one event alone reached past it
// ("23.976 — frame 26 on event 10 alone is beyond it"); none otherwise.
std::optional<std::string> rate_note(const Pairing& pairing);

// The summary's first part alone: "Paired by shot code (57 of 59 list shots found in the
// edit)", "Paired by shot code (186 of 195 events name a list shot)", "Paired in list order
// (only 1 of 195 events names a list shot)", "Paired in list order (no shot codes in the
// edit)", "Paired in list order (the edit's codes name none of this list's shots: is this the
// right list?)", and "Paired in list order" when list order was chosen or there are no names
// to look for.
std::string pairing_method(const Pairing& pairing);

// Whether the automatic choice would pair by code on this pairing's evidence.
inline bool auto_pairs_by_code(const Pairing& pairing)
{
    return pairing.evidence != CodeEvidence::none;
}

// The message of a pairing whose edit names none of the list's shots (Pairing::wrong_list).
inline constexpr const char* wrong_list_text =
    "The edit's codes name none of this list's shots: is this the right list?";

// "From event 58 the lengths match the list shifted by one: an event may be extra (or missing)
// just before it."
std::string slip_sentence(const ListSlip& slip);
// The words of that sentence that name the event ("event 58"), which the window makes a link.
std::string slip_event_words(const ListSlip& slip);

// The cues of the SubCap file, one per row.
std::vector<exporting::Cue> subcap_cues(const Pairing& pairing);

// The markers of the marker file, one per row with a shot (rows without one are passed over,
// wherever they are); none when markers are off. Throws edit::TimecodeError naming the first
// marker whose event's timecode cannot be read (event_timecode_error).
std::vector<exporting::Marker> pairing_markers(const Pairing& pairing);

} // namespace platewise::session
