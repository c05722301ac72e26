// tracking/ordered_map.h: text -> text map that keeps insertion order, for handle_data and the
// two handle colour maps. The order is visible to the user (handle lines, log lines, the JSON of
// the command-line companion), so std::map (sorted) and std::unordered_map (unordered) won't do.
// Lookups go through a hash index because handle_data has one entry per plate (100,000 and more).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platewise::tracking {

class OrderedMap
{
public:
    using Entry = std::pair<std::string, std::string>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry& entry : entries) {
            set(entry.first, entry.second);
        }
    }

    // The value stored under key, or nullptr. The pointer lives until the next change.
    const std::string* find(std::string_view key) const
    {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }

    // An existing key keeps its position and takes the new value; a new key goes to the end.
    void set(std::string key, std::string value)
    {
        const auto it = index_.find(std::string_view(key));
        if (it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return;
        }
        entries_.emplace_back(std::move(key), std::move(value));
        rebuild_index_entry(entries_.size() - 1);
    }

    void clear()
    {
        entries_.clear();
        index_.clear();
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

    OrderedMap(const OrderedMap& other)
        : entries_(other.entries_)
    {
        reindex();
    }
    OrderedMap& operator=(const OrderedMap& other)
    {
        if (this != &other) {
            entries_ = other.entries_;
            reindex();
        }
        return *this;
    }
    // Moving a vector keeps its elements where they are, so the index's views stay valid.
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    // The index keys view the keys held in entries_; entries_ only grows between clears, but a
    // reallocation moves short strings (small-string buffers), so views are rebuilt then.
    void rebuild_index_entry(std::size_t position)
    {
        if (entries_.capacity() != indexed_capacity_) {
            reindex();
            return;
        }
        index_.emplace(std::string_view(entries_[position].first), position);
    }
    void reindex()
    {
        index_.clear();
        index_.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            index_.emplace(std::string_view(entries_[i].first), i);
        }
        indexed_capacity_ = entries_.capacity();
    }

    std::vector<Entry> entries_;
    std::unordered_map<std::string_view, std::size_t, Hash, std::equal_to<>> index_;
    std::size_t indexed_capacity_ = 0;
};

} // namespace platewise::tracking
