// tracking/name_ids.h: numbers distinct names in the order they first appear, in one flat table.
// The rules that tell a list's repeated shot names apart meet every name of the list on every
// choice; a node-based map would make and free a heap node per name each time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace platewise::tracking {

class NameIds
{
public:
    // Room for `expected` distinct names before the table grows.
    explicit NameIds(std::size_t expected);

    // The id of `name` (0, 1, ... in order of first appearance) and whether it is new. The
    // table keeps a view: the text must stay where it is while this object lives.
    std::pair<std::uint32_t, bool> insert(std::string_view name);

    std::size_t size() const { return size_; }

private:
    struct Slot
    {
        std::string_view name;
        std::uint32_t id = 0;
        // The name's hash, cut to 32 bits: most probes that meet another name are told apart
        // here, without reading that name's text (of a list's names, most have one length).
        std::uint32_t hash = 0;
        bool used = false;
    };
    void grow();

    std::vector<Slot> slots_; // a power of two, at most half full
    std::size_t size_ = 0;
};

} // namespace platewise::tracking
