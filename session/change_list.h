// session/change_list.h: what changed for each VFX shot between an earlier cut and the current
// one, judged against the handles the tracking list gives the shot. Both cuts are paired exactly
// as the Pairing tab pairs them; this compares the two pairings' rows shot by shot. Qt-free: the
// Changes tab and `platewise-cli changes` show the same list.
#pragma once
#include "core/ordered_map.h"
#include "edit/source_reader.h"
#include "session/pairing.h"

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

enum class ChangeStatus
{
    new_shot,   // only the new cut has it
    omitted,    // only the old cut has it
    unchanged,  // same clip, same source range, same record in
    moved,      // same clip and source range, another record in
    trimmed,    // the range changed but stays inside the old one widened by the handles
    needs_pull, // the range runs past the handles, or the shot now plays another clip
    changed,    // no source ranges to compare: the record length changed
};

inline constexpr ChangeStatus change_statuses[] = {
    ChangeStatus::new_shot, ChangeStatus::omitted,    ChangeStatus::unchanged, ChangeStatus::moved,
    ChangeStatus::trimmed,  ChangeStatus::needs_pull, ChangeStatus::changed};

// "new", "omitted", "unchanged", "moved", "trimmed within handles", "needs pull", "changed".
const char* to_string(ChangeStatus status);

// A shot's handles as its handle text gives them, in frames.
struct Handles
{
    long long head = 0;
    long long tail = 0;
    bool given = false;   // false: no text, "-", "none" (both ends 0, noted "no handles")
    bool readable = true; // false: a text that names no length ("ask vendor"); both ends 0

    bool operator==(const Handles&) const = default;
};

// "8+8", "8 x 12", "8x12", "8/12", "l8 r12" (head 8, tail 12), "8", "10 frames" (8 or 10 at each
// end), "l12" (head 12, no tail), "r8" (tail 8, no head); absent, empty, "-", "none", "n/a" and
// "na" are no handles. Never throws.
Handles parse_handles(const std::string* text);

// One cut's side of a shot: the events it is on and the range it plays.
struct ShotSide
{
    std::vector<std::size_t> events;      // event numbers, from 1, in cut order
    std::optional<std::string> clip;      // the compared clip's name; none without source ranges
    std::string record_in;                // earliest record in of the shot's events
    std::string record_out;               // latest record out
    std::optional<std::string> source_in; // earliest source in of the compared clip's events
    std::optional<std::string> source_out;
    // Frames at the cut's rate in use; none where a timecode cannot be read.
    std::optional<long long> record_in_frame;
    long long record_length = 0; // the events' lengths added up
    std::optional<long long> source_in_frame;
    std::optional<long long> source_out_frame;
    std::size_t clips = 0; // how many clips the shot's events play (0 without source ranges)

    bool operator==(const ShotSide&) const = default;
};

struct ChangeRow
{
    std::string shot;
    ChangeStatus status = ChangeStatus::unchanged;
    std::optional<std::string> handles;   // the shot's handle text as the list gives it
    std::optional<long long> head;        // frames more used at the head (negative: fewer)
    std::optional<long long> tail;        // likewise at the tail
    std::optional<long long> record_move; // new record in minus old record in
    std::optional<ShotSide> old_side;
    std::optional<ShotSide> new_side;
    std::vector<std::string> notes;

    bool operator==(const ChangeRow&) const = default;
};

struct ChangeList
{
    // The new cut's order, each omitted shot behind the shot the old cut had before it (first
    // when none of those is in the new cut).
    std::vector<ChangeRow> rows;
    std::size_t counts[std::size(change_statuses)] = {};

    std::size_t count(ChangeStatus status) const
    {
        return counts[static_cast<std::size_t>(status)];
    }
};

// One cut as the comparison sees it: its pairing and the source (under the rate in use) it was
// made from.
struct ComparedCut
{
    const Pairing& pairing;
    const edit::SourceRead& source;
};

// Compares the shots the two pairings give; `handle_data` holds each shot's handle text.
// Never throws: an unreadable timecode leaves that figure out and says so in the notes.
ChangeList compare_cuts(const ComparedCut& old_cut,
                        const ComparedCut& new_cut,
                        const OrderedMapIndex& handle_data);

// "59 shots · 3 new · 1 omitted · 4 trimmed within handles · 2 need a pull"; counts that are
// zero are left out, except the shot count.
std::string change_summary(const ChangeList& list);

// The note texts the comparison writes.
inline constexpr std::string_view no_handles_note = "no handles";
inline constexpr std::string_view record_only_note = "no source range: compared by record length";

// The change list as CSV: a header row, then one row per shot with the columns of the Changes
// tab. UTF-8 with a byte-order mark (spreadsheet programs otherwise read the names in the
// system's legacy code page), fields quoted as RFC 4180 has it, lines ended by CR LF.
std::string change_list_csv(const ChangeList& list);

// Writes change_list_csv to `path` through a temporary file renamed into place. Throws Error
// naming the file when it cannot be written; an existing file is then left as it was.
void write_change_list_csv(const std::filesystem::path& path, const ChangeList& list);

// The columns of the Changes tab and of the CSV file, in order.
inline constexpr const char* change_columns[] = {"Shot",       "Status",      "Head",
                                                 "Tail",       "Handles",     "Old source",
                                                 "New source", "Record move", "Notes"};

// The text of one cell of a row, as the Changes tab and the CSV file show it: "" for an absent
// figure, "+6" and "-4" for frames, "A001C003 01:00:10:00–01:00:12:00" for a source.
std::string change_cell(const ChangeRow& row, std::size_t column);

} // namespace platewise::session
