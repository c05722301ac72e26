// session/shot_codes.h: which shot of the selection each event of an edit names in its own
// texts (markers, clip names, comments, reel, cue text; edit::CodeText).
//
// A name occurs in a text where the text holds it, compared without regard to letter case, and
// the characters directly before and after it, when there are any, are neither letters nor
// digits: ABC_010_0010 occurs in "abc_010_0010_comp_v003.exr" and "VFX  ABC_010_0010 add", not
// in "ABC_010_00100" or "XABC_010_0010". Where occurrences overlap, the longest name wins.
//
// An event's code comes from the first kind of text (in the order of edit::code_kinds) in which
// any name occurs: the first name occurring there, in text order, is the event's shot; another
// name occurring in the same kind is kept to warn about. Later kinds are not looked at, except
// that a LOC code is checked against the marker-file texts after it: a marker file naming
// another shot there is kept to warn about too (the edit's own LOC wins).
//
// The cost grows with the texts' length, never with events times names: each text is scanned
// once for the places a name could start (after a character that is not a letter or digit);
// places whose first two characters begin no name are passed at once, and the others are looked
// up in a hash table of the lower-cased names, one lookup per distinct name length, hashing the
// text once up to the longest name.
#pragma once
#include "edit/clip.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

inline constexpr std::uint32_t no_shot_name = 0xFFFFFFFFu;

// The selection's names, lower-cased and hashed once, for finding them in texts.
class ShotNameIndex
{
public:
    // `names` in selection order; equal names (without regard to case) are one name, known by
    // the index of its first occurrence. Empty names are never found.
    explicit ShotNameIndex(const std::vector<std::string>& names);

    // Names without regard to case (empty names not counted).
    std::size_t distinct_names() const { return distinct_names_.size(); }
    // For each name of the selection: the index of the first name equal to it without regard
    // to case, or no_shot_name for an empty name.
    const std::vector<std::uint32_t>& first_of_name() const { return first_of_; }

private:
    friend class ShotNameScan;

    struct Name
    {
        std::uint32_t offset = 0; // of the lower-cased name in pool_
        std::uint32_t length = 0;
        std::uint32_t name = 0; // its first index in the selection
    };

    // The name whose lower-cased bytes are `text`'s first `length` bytes (`key`: their hash and
    // length mixed), ASCII lowered on the way; nullptr when none is.
    const Name* find(std::uint64_t key, const char* text, std::size_t length) const;

    std::string pool_; // the distinct lower-cased names, one after another
    std::vector<Name> distinct_names_;
    // Open addressing, a power of two long, eight bytes a slot so that a list of 100,000 names
    // stays in the cache: the key's high half, and the name's place in distinct_names_ plus 1
    // (0: an empty slot).
    std::vector<std::uint64_t> table_;
    std::vector<std::size_t> lengths_; // the distinct lengths (bytes, lower-cased), ascending
    // The first two bytes of every name of two or more bytes, and the byte of one-byte names:
    // most places where a name could start are turned away by these alone.
    std::unique_ptr<std::bitset<65536>> heads_;
    std::bitset<256> single_bytes_;
    std::vector<std::uint32_t> first_of_;
};

// One name found in a text: where (in bytes of the lower-cased text, which for ASCII text are
// the text's own) and which (the index of its first occurrence in the selection).
struct NameOccurrence
{
    std::size_t start = 0;
    std::size_t length = 0;
    std::uint32_t name = no_shot_name;
};

// Finds names in one text after another, reusing its working storage.
class ShotNameScan
{
public:
    explicit ShotNameScan(const ShotNameIndex& index)
        : index_(index)
    {}

    // The names occurring in `text`, overlaps settled (longest wins), in text order. Valid
    // until the next call.
    std::span<const NameOccurrence> find(std::string_view text);

private:
    // The names starting at `start`; `ends` says where a name may end in text that is not all
    // ASCII (nullptr: the ASCII rule).
    void try_start(std::string_view text, std::size_t start, const std::vector<std::uint8_t>* ends);

    const ShotNameIndex& index_;
    std::string lowered_;                  // non-ASCII texts, lower-cased whole
    std::vector<std::uint8_t> boundaries_; // non-ASCII texts: where a name may start or end
    std::vector<std::uint8_t> claimed_;    // bytes taken by a longer name
    std::vector<NameOccurrence> found_;
    std::vector<NameOccurrence> kept_;
};

// The code of one event.
struct EventCode
{
    std::uint32_t name = no_shot_name;  // the shot's index in the selection (first of its name)
    std::uint32_t other = no_shot_name; // another name in the same kind of text, or none
    std::uint32_t text = 0;             // the code text it came from: an index in clip.codes

    bool operator==(const EventCode&) const = default;
};

// What the events' texts name, for one source and one selection.
struct ShotCodes
{
    std::vector<EventCode> events;    // one per clip, in clip order
    std::size_t list_shots = 0;       // the selection's distinct names
    std::size_t list_shots_found = 0; // of those, the names that are the code of some event
    std::size_t coded_events = 0;     // events whose texts name a shot of the selection
    // Events with at least one marker text (an EDL's LOC line, an AAF marker), naming a shot or
    // not: an edit whose markers name none of the list's shots was most likely paired with the
    // wrong list.
    std::size_t located_events = 0;
    // The selection's names that no event names (the first of each name), in selection order.
    std::vector<std::uint32_t> not_in_edit;

    bool operator==(const ShotCodes&) const = default;
};

// Every event's code among `names`. Never throws except for memory.
ShotCodes match_shot_codes(const std::vector<edit::Clip>& clips,
                           const std::vector<std::string>& names);
ShotCodes match_shot_codes(const std::vector<edit::Clip>& clips, const ShotNameIndex& index);

} // namespace platewise::session
