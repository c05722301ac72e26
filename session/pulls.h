// session/pulls.h: the pulls of a pairing: for each shot of the selection the edit uses, the
// stretch of source media its events play, widened by the shot's own head and tail handles from
// the list, with the VFX frame numbers the plate will carry; and the re-pull of only what an
// earlier cut's comparison says outgrew its handles.
//
// All arithmetic is on frame counts at the source's rate and drop-frame flag; labels are written
// from the counts last, so a drop-frame range that crosses a minute boundary skips the labels
// that do not exist. Self-contained and Qt-free: it reads a Pairing, its source's events and the
// handle texts, nothing of the application model.
#pragma once
#include "core/ordered_map.h"
#include "edit/source_reader.h"
#include "export/pulls.h"
#include "session/change_list.h"
#include "session/pairing.h"

#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

inline constexpr long long default_start_frame = 1001;
// {shot} the shot name, {plate} the plate number in two digits, {version} the version in three.
inline constexpr std::string_view default_plate_pattern = "{shot}_PL{plate}_v{version}";

struct PullOptions
{
    long long start_frame = default_start_frame; // the first frame of the head handle
    std::string plate_pattern = std::string(default_plate_pattern);
};

// The pattern with its placeholders filled; other text (and unknown placeholders) as written.
std::string plate_name(std::string_view pattern,
                       std::string_view shot,
                       int plate_number,
                       int version);

// One pull per shot the pairing gives an event, in cut order (the order of each shot's first
// event); a shot on several clips gets one pull per clip, PL01, PL02 in cut order. `source` is
// the source the pairing was made from, or the same file read again with its source ranges
// (the events are the same either way). `handle_data` holds each shot's handle text.
// Never throws: what cannot be read is a note on the pull.
std::vector<exporting::Pull> make_pulls(const Pairing& pairing,
                                        const edit::SourceRead& source,
                                        const OrderedMapIndex& handle_data,
                                        const PullOptions& options = {});

// The pulls a re-pull sends again: only those of shots the change list says "needs pull" or
// "new", each over its whole new range, with its reason ("head short 14", "tail short 3",
// "other clip", "new") and the version raised: one more than `list_versions` gives the shot
// (a number in its text, "v003" or "3"), else 2; a new shot keeps version 1. Plate names are
// made again with the options' pattern.
std::vector<exporting::Pull> select_repulls(std::vector<exporting::Pull> pulls,
                                            const ChangeList& changes,
                                            const PullOptions& options = {},
                                            const OrderedMapIndex* list_versions = nullptr);

// The notes the pulls carry.
inline constexpr std::string_view no_source_range_note = "no source range";
inline constexpr std::string_view pull_no_handles_note = "no handles";

} // namespace platewise::session
