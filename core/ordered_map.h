// core/ordered_map.h: text -> text maps that keep insertion order (handle_data and the two
// handle colour maps). The order is visible to the user (handle lines, log lines, the JSON of
// the command-line companion), so they are vectors of pairs, the same type the application
// state and the export use; keys are unique.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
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
// It views the map's strings: valid only while the map is neither changed nor moved.
class OrderedMapIndex
{
public:
    explicit OrderedMapIndex(const OrderedMap& map);
    const std::string* find(std::string_view key) const;

private:
    std::unordered_map<std::string_view, const std::string*> index_;
};

} // namespace platewise
