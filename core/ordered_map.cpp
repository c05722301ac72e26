/*
 * Looks up and updates insertion-ordered vectors of key/value pairs: a linear search for small
 * maps, and OrderedMapIndex for large ones. The index is an open-addressing hash table of pointers
 * into the map's entries. Its size is a power of two at least twice the entry count, so every
 * probe sequence reaches a free slot and ends.
 */
#include "core/ordered_map.h"

#include <algorithm>
#include <bit>
#include <functional>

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
    : slots_(std::bit_ceil(std::max<std::size_t>(16, 2 * map.size())))
{
    // Because the size is a power of two, hash & mask equals hash modulo the size.
    const std::size_t mask = slots_.size() - 1;
    for (const Entry& entry : map) {
        const std::size_t hash = std::hash<std::string_view>{}(entry.first);
        // Linear probing: a taken slot sends the search to the next one, wrapping from the last
        // slot to slot 0.
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.entry == nullptr) {
                slot = {&entry, hash};
                break;
            }
            // The stored hash is compared first, so most collisions are settled without comparing
            // strings.
            if (slot.hash == hash && slot.entry->first == entry.first) {
                break; // keys are unique; should one repeat, the first one stays
            }
        }
    }
}

const std::string* OrderedMapIndex::find(std::string_view key) const
{
    const std::size_t hash = std::hash<std::string_view>{}(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // Insertion always fills the first free slot on a key's probe path, so reaching a free
        // slot proves the key is absent.
        if (slot.entry == nullptr) {
            return nullptr;
        }
        if (slot.hash == hash && slot.entry->first == key) {
            return &slot.entry->second;
        }
    }
}

} // namespace platewise
