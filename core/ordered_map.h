// core/ordered_map.h: text -> text maps that keep insertion order (handle_data and the two
// handle colour maps). The order is visible to the user (handle lines, log lines, the JSON of
// the command-line companion), so they are vectors of pairs, the same type the application
// state and the export use; keys are unique.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platewise {

using OrderedMap = std::vector<std::pair<std::string, std::string>>;

// The value stored under key, or nullptr. A linear search: for the small colour maps.
const std::string* find_value(const OrderedMap& map, std::string_view key);

// An existing key keeps its position and takes the new value; a new key goes to the end.
// A linear search: for the small colour maps.
void set_value(OrderedMap& map, std::string_view key, std::string value);

// A hash index over a map's keys, for handle_data (one entry per plate, 100,000 and more).
// It points at the map's entries: valid only while the map is not changed. One flat table with
// open addressing: every choice of a list builds one, and a node-based map would make and free
// a heap node per plate each time.
class OrderedMapIndex
{
public:
    explicit OrderedMapIndex(const OrderedMap& map);
    const std::string* find(std::string_view key) const;

private:
    using Entry = OrderedMap::value_type;
    struct Slot
    {
        const Entry* entry = nullptr; // none: free
        std::size_t hash = 0;
    };
    std::vector<Slot> slots_; // a power of two, at most half full
};

} // namespace platewise
