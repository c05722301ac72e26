/*
 * Gives each distinct name a dense id in an open-addressing table with linear probing. insert
 * grows the table before it would pass half full, and grow places every used slot into a table
 * twice the size, keeping each id unchanged.
 */
#include "tracking/name_ids.h"

#include <bit>
#include <functional>

namespace platewise::tracking {

// Twice the expected count, at least 16, rounded up to a power of two: 100 expected names give 256
// slots.
NameIds::NameIds(std::size_t expected)
    : slots_(std::bit_ceil(std::max<std::size_t>(16, 2 * expected)))
{}

std::pair<std::uint32_t, bool> NameIds::insert(std::string_view name)
{
    if (2 * (size_ + 1) > slots_.size()) {
        grow();
    }
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const auto short_hash = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.used) {
            slot = {name, static_cast<std::uint32_t>(size_), short_hash, true};
            ++size_;
            return {slot.id, true};
        }
        // A free slot always exists because the table is kept at most half full, so the probe loop
        // ends.
        if (slot.hash == short_hash && slot.name == name) {
            return {slot.id, false};
        }
    }
}

void NameIds::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used) {
            continue;
        }
        std::size_t i = std::hash<std::string_view>{}(slot.name) & mask;
        while (slots_[i].used) {
            i = (i + 1) & mask;
        }
        slots_[i] = slot;
    }
}

} // namespace platewise::tracking
