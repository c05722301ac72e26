// session/marker_placing.h: the markers of a marker file beside the edit (edit/marker_file.h)
// placed on the edit's events, so that their texts name the events' shots as "* LOC:" lines do.
//
// Each marker goes to the first event, in the edit's order, whose record range holds its
// timecode (in <= frame < out): a marker file has no "event above" as an EDL's LOC line has.
// Markers on picture tracks (V1, V9) and on the timecode track (TC1), and those of formats
// without tracks, are placed; markers on sound tracks (A1) and markers outside every event are
// passed over. Placed texts become codes of kind marker_file, after the event's own LOC texts.
//
// What the file gave is counted against the selection's names: a marker whose texts name no
// shot of the selection (a review note, "music cue starts") counts as passed over, whatever
// event it sits on; it never becomes a code because it names no shot.
//
// Nothing here depends on the rest of the pairing: it is placed beside the shot codes and may
// move with them.
#pragma once
#include "edit/marker_file.h"
#include "edit/source_reader.h"
#include "session/shot_codes.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

// A shift typed as "+HH:MM:SS:FF" or "-HH:MM:SS:FF" (no sign: forward). None for any other
// text. Counted at the edit's rate when it is used.
struct MarkerShift
{
    bool backward = false;
    std::string label; // "HH:MM:SS:FF"

    bool operator==(const MarkerShift&) const = default;
};
std::optional<MarkerShift> marker_shift_from_text(std::string_view text);

// "+01:00:00:00", "-00:00:10:00".
std::string to_string(const MarkerShift& shift);

// Where one marker of the file went.
struct PlacedMarker
{
    enum class Fate : std::uint8_t
    {
        placed,      // on event `event`
        sound_track, // on a sound track: passed over
        outside,     // on no event: passed over
    };
    Fate fate = Fate::outside;
    std::size_t event = 0; // with `placed`: the index of the event in the source
    long long frame = 0;   // where it sits, shift included, at the edit's rate

    bool operator==(const PlacedMarker&) const = default;
};

// A marker file as chosen and placed on one source.
struct MarkerPlacing
{
    std::filesystem::path file;
    edit::MarkerFile markers;
    long long shift_frames = 0;
    std::vector<PlacedMarker> placed; // one per marker, in file order

    bool operator==(const MarkerPlacing&) const = default;
};

// Removes the marker-file codes a previous placing gave the source's events.
void remove_marker_codes(edit::SourceRead& source);

// Places the file's markers on the source's events (any previous placing removed first), each
// shifted by `shift` counted at the source's rate. Never throws except for memory.
MarkerPlacing place_markers(edit::SourceRead& source,
                            edit::MarkerFile markers,
                            const std::filesystem::path& file,
                            const std::optional<MarkerShift>& shift);

// Reads the file (edit::read_marker_file) and places it. Throws platewise::Error naming the
// file when it cannot be read.
MarkerPlacing place_marker_file(edit::SourceRead& source,
                                const std::filesystem::path& file,
                                const std::optional<MarkerShift>& shift);

// What the file gave, counted against the selection's names.
struct MarkerFileCounts
{
    std::size_t markers = 0;
    std::size_t placed = 0;      // on an event, naming a shot of the selection
    std::size_t passed_over = 0; // on a sound track, outside every event, or naming no shot
    // When no marker naming a shot lands on an event but every one of them would after a shift
    // of whole hours: that many hours (positive: the markers lie before the edit).
    std::optional<int> hour_offset;

    bool operator==(const MarkerFileCounts&) const = default;
};

// Never throws except for memory.
MarkerFileCounts count_markers(const MarkerPlacing& placing,
                               const edit::SourceRead& source,
                               const ShotNameIndex& names);

// "marker file: 195 markers, 191 placed, 4 passed over".
std::string marker_file_summary(const MarkerFileCounts& counts);

// "the markers lie 1 hour before the edit: shift them?", "the markers lie 2 hours after the
// edit: shift them?".
std::string hour_offset_question(int hours);

// The one-click answer's label: "Shift markers by 1 hour", "Shift markers back by 2 hours".
std::string hour_shift_label(int hours);

// The shift that puts markers lying `hours` before the edit onto it: "+01:00:00:00".
MarkerShift hour_shift(int hours);

} // namespace platewise::session
