#include "core/ordered_map.h"

#include <algorithm>

namespace platewise {

const std::string* find_value(const OrderedMap& map, std::string_view key)
{
    const auto it = std::find_if(map.begin(), map.end(),
                                 [key](const auto& entry) { return entry.first == key; });
    return it == map.end() ? nullptr : &it->second;
}

void set_value(OrderedMap& map, std::string_view key, std::string value)
{
    const auto it = std::find_if(map.begin(), map.end(),
                                 [key](const auto& entry) { return entry.first == key; });
    if (it != map.end()) {
        it->second = std::move(value);
    } else {
        map.emplace_back(std::string(key), std::move(value));
    }
}

OrderedMapIndex::OrderedMapIndex(const OrderedMap& map)
{
    index_.reserve(map.size());
    for (const auto& [key, value] : map) {
        index_.emplace(std::string_view(key), &value); // keys are unique: the first one stays
    }
}

const std::string* OrderedMapIndex::find(std::string_view key) const
{
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
}

} // namespace platewise
