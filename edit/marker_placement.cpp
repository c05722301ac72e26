#include "edit/marker_placement.h"

#include <algorithm>
#include <functional>

namespace platewise::edit {

std::vector<std::size_t> first_ranges_holding(std::span<const std::optional<FrameRange>> ranges,
                                              std::span<const long long> frames)
{
    std::vector<std::size_t> by_in;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i] && ranges[i]->in < ranges[i]->out) {
            by_in.push_back(i);
        }
    }
    std::sort(by_in.begin(), by_in.end(),
              [&](std::size_t a, std::size_t b) { return ranges[a]->in < ranges[b]->in; });
    std::vector<std::size_t> order(frames.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return frames[a] < frames[b]; });

    // Frames in ascending order; the ranges that have started are kept in a heap by list
    // position, and a range that has ended is dropped for good, as every later frame lies
    // beyond it too.
    std::vector<std::size_t> found(frames.size(), no_range);
    std::vector<std::size_t> started;
    const auto later = std::greater<>();
    std::size_t next = 0;
    for (const std::size_t query : order) {
        const long long frame = frames[query];
        while (next < by_in.size() && ranges[by_in[next]]->in <= frame) {
            started.push_back(by_in[next++]);
            std::push_heap(started.begin(), started.end(), later);
        }
        while (!started.empty() && ranges[started.front()]->out <= frame) {
            std::pop_heap(started.begin(), started.end(), later);
            started.pop_back();
        }
        if (!started.empty()) {
            found[query] = started.front();
        }
    }
    return found;
}

} // namespace platewise::edit
