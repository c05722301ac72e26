// session/edit_system_outputs.h: the outputs for the other editing systems, the Avid marker
// list and SRT captions, as the export command writes them: their options at the moment of
// export, their file names, and their records made from the pairing, so the files hold the
// cue texts and marker frames the Pairing tab shows. The writers in export/ see only those
// records.
#pragma once
#include "core/ordered_map.h"
#include "export/avid_markers.h"
#include "export/srt.h"
#include "session/app_state.h"
#include "session/pairing.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

// The Avid colour choice that colours markers by handle length instead of one colour; the
// command line's word for it.
inline constexpr const char* avid_colour_group = "group";

// The Avid and SRT options at the moment of export.
struct EditSystemFlags
{
    bool avid_markers = false;
    bool avid_grouped = false; // by handle length: chosen, or following the Resolve grouping
    std::string avid_colour;   // the one colour when not grouped
    std::string avid_user;
    std::string avid_track;
    bool srt = false;
    std::string srt_start; // the Start field's text, trimmed; empty: automatic

    bool operator==(const EditSystemFlags&) const = default;
};

// The options as the check boxes, the drop-down and the Start field hold them: the Avid list
// is grouped when its drop-down says "group" or when the Resolve markers are grouped (the Avid
// drop-down then follows the group check box).
EditSystemFlags compute_edit_system_flags(const AppState& state);

// The Avid drop-down's value as the window shows it: "group" while it follows the Resolve
// grouping, else the chosen value.
std::string shown_avid_colour(const AppState& state);

// The names (no folder) these outputs may write, in the order of the overwrite check: the Avid
// list, then the captions.
std::vector<std::string> edit_system_output_names(std::string_view base_name,
                                                  const EditSystemFlags& flags);

// True when the text is a timecode the Start field takes: HH:MM:SS:FF, two digits each, minutes
// and seconds below 60; ";" before the frames (a drop-frame label) is read as ":".
bool is_srt_start_text(std::string_view text);

inline constexpr const char* srt_start_invalid_text =
    "The SRT captions' start must be a timecode (HH:MM:SS:FF), or empty for the proposed start.";

// The minutes before an hour in which a first event counts as a leader.
inline constexpr int leader_minutes = 5;

// The SRT captions' start when the Start field is empty, and why, for the field to show.
struct SrtStartProposal
{
    std::string start_tc; // "01:00:00:00"
    std::string reason;   // "the hour of event 1's record in", "from event 1's record in"
};

// The whole hour at or before the first readable event's record in; but when that event lies
// in the last five minutes before the next hour (a leader, 00:59:20:00), that record in itself.
// "00:00:00:00" when no event has a readable record in.
SrtStartProposal proposed_srt_start(const Pairing& pairing);

// --- records from the pairing -------------------------------------------------------------

// One marker per row with a shot (rows without one are passed over), in row order, on the same
// middle frame as its Resolve marker (at the pairing's marker rate, drop-frame labels for
// drop-frame sources), the cue text as comment; coloured with flags.avid_colour, or by the shot's
// handle group in avid_groups (a shot without one: ungrouped_avid_marker_colour). Throws
// edit::TimecodeError naming the first marker whose event's timecode cannot be read.
std::vector<exporting::AvidMarker> pairing_avid_markers(const Pairing& pairing,
                                                        const EditSystemFlags& flags,
                                                        const OrderedMapIndex& handle_data,
                                                        const OrderedMap& avid_groups);

// The colour of each row's Avid marker, in row order ("" for a row without a shot), as
// pairing_avid_markers gives it: for the Pairing tab to show before the export.
std::vector<std::string> avid_marker_colours_of(const Pairing& pairing,
                                                const EditSystemFlags& flags,
                                                const OrderedMapIndex& handle_data,
                                                const OrderedMap& avid_groups);

// The captions of one export, and the events that got none.
struct SrtCaptions
{
    std::vector<exporting::SrtCue> cues;
    std::string start_tc;                    // the timeline start used
    std::vector<std::size_t> before_start;   // numbers of events that start before it
    std::vector<std::size_t> without_length; // numbers of events whose out is not after their in
};

// One cue per row with a shot and a cue text, timed from the timeline start at the pairing's
// marker rate, read as drop-frame labels for drop-frame sources. The start is start_text, or
// when empty proposed_srt_start's. Events
// before the start and events without length give no cue and are listed. Throws
// edit::TimecodeError naming the caption whose event's timecode cannot be read, and
// platewise::Error for a start that is not a timecode or whose frame the rate cannot hold.
SrtCaptions pairing_srt_captions(const Pairing& pairing, std::string_view start_text);

// --- the export's records and writes ------------------------------------------------------

// What these outputs will write, made from the pairing before any file is written.
struct EditSystemRecords
{
    std::vector<exporting::AvidMarker> avid_markers; // empty with the Avid list off
    std::optional<SrtCaptions> captions;             // none with the captions off
    std::string log_appendix; // the overview log's Avid section; empty unless grouped
};

// The records the flags ask for; throws as pairing_avid_markers and pairing_srt_captions. The
// Avid groups are filtered_handle_groups in order, coloured by avid_group_colours.
EditSystemRecords make_edit_system_records(const Pairing& pairing,
                                           const EditSystemFlags& flags,
                                           const OrderedMapIndex& handle_data,
                                           const OrderedMap& filtered_handle_groups);

// Called with each file's full path right after it has been written whole.
using WrittenFile = std::function<void(const std::filesystem::path&)>;

// Writes the Avid list, then the captions, as the flags ask, into output_dir; returns the
// success lines followed by the warning of captions not written. A failure propagates after
// the files written before it have been reported.
std::string write_edit_system_outputs(const std::filesystem::path& output_dir,
                                      std::string_view base_name,
                                      const EditSystemFlags& flags,
                                      const EditSystemRecords& records,
                                      const WrittenFile& on_written);

// The success-message lines of these outputs: "\n- Avid marker list (color: red)" or
// "(color-grouped)", "\n- SRT captions (start 01:00:00:00)"; "" when neither is on.
std::string edit_system_success_lines(const EditSystemFlags& flags, const SrtCaptions* captions);

// The warning that ends the success message when events got no caption: "" when none.
std::string srt_skipped_warning(const SrtCaptions& captions);

// The members the preferences remember of these options: the two check boxes and the Avid
// colour.
prefs::Json remembered_edit_system_options(const AppState& state);

} // namespace platewise::session
