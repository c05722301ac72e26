// session/length_check.h: the pairing checked against the tracking list's own shot lengths. An
// event whose length the list contradicts gets "length differs"; in list order, a run of events
// whose lengths fit the list one or two places away says where the order slipped (one event too
// many or too few shifts every later name onto its neighbour's event, and the summary would
// otherwise read exactly as for the right pairing). It works on the finished rows, however each
// row got its shot.
#pragma once
#include "core/ordered_map.h"
#include "session/pairing.h"
#include "tracking/list_length.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platewise::session {

struct LengthCheckInputs
{
    const std::vector<std::string>& shot_names;              // the selection, in table order
    const std::vector<const tracking::ListLength*>& lengths; // one per name (nullptr: none)
    // Each name's entry in handle_data (nullptr: none); when absent, looked up in handle_data.
    const std::vector<const std::string*>* shot_handles;
    // Each name's handle frames, head plus tail, when already read (the selection's); when
    // absent, read from the handle texts.
    const std::vector<std::int32_t>* handle_frames;
    const OrderedMapIndex& handle_data;
    double frame_rate = 25.0; // the events' rate, at which a duration in the list is counted
    bool drop_frame = false;
    // Row i holds name i. Only then can the order have slipped; otherwise each row's length is
    // the first length the list gives its shot's name.
    bool list_order = true;
    // Not in list order: each row's code, whose name is the index of its shot's first entry, so
    // the entry is found without hashing the list's names; when absent or not naming the row's
    // shot, the names are hashed.
    const std::vector<EventCode>* row_codes = nullptr;
};

// A length of the list in frames at this rate: a frame count as it is; a duration counted as
// the edit counts a timecode (drop-frame labels when drop_frame), none when its frame field is
// not below the nominal rate or the count is not 1 to tracking::most_list_frames.
std::optional<long long> length_in_frames(const tracking::ListLength& length,
                                          double frame_rate,
                                          bool drop_frame);

// Sets each row's list_frames and, where the lengths differ, its warning and the lengths compared;
// counts them in pairing.length_differs and sets pairing.slip. A row's length matches when it
// equals the list's, or the list's less the shot's head and tail handles (a list that counts its
// handles in). A shot on several events matches when the sum of their lengths does. Rows
// without a length in the list, or whose own length is unknown, are not judged. Never throws.
void check_list_lengths(const LengthCheckInputs& inputs, Pairing& pairing);

} // namespace platewise::session
