#include "session/length_check.h"

#include "edit/timecode.h"
#include "tracking/handle_detection.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace platewise::session {

namespace {

// A shot's head plus tail handles per list entry: as the selection read them, or else read
// once per entry, and only for the entries whose plain length did not match.
class HandleTotals
{
public:
    HandleTotals(const LengthCheckInputs& inputs, std::size_t entries)
        : inputs_(inputs)
    {
        if (inputs.handle_frames != nullptr && inputs.handle_frames->size() >= entries) {
            given_ = inputs.handle_frames;
        } else {
            totals_.assign(entries, not_read);
        }
    }

    // 0 when the shot has no handles that can be counted.
    long long of(std::size_t entry)
    {
        if (given_ != nullptr) {
            return (*given_)[entry];
        }
        long long& total = totals_[entry];
        if (total == not_read) {
            total = read(entry);
        }
        return total;
    }

private:
    static constexpr long long not_read = -1;

    long long read(std::size_t entry)
    {
        const std::string* handle = nullptr;
        if (inputs_.shot_handles != nullptr && entry < inputs_.shot_handles->size()) {
            handle = (*inputs_.shot_handles)[entry];
        } else {
            handle = inputs_.handle_data.find(inputs_.shot_names[entry]);
        }
        if (handle == nullptr) {
            return 0;
        }
        // Entries share a handle text: each text is read once.
        const auto [at, added] = by_text_.try_emplace(handle, 0);
        if (added) {
            at->second = tracking::handle_frames(*handle).value_or(0);
        }
        return at->second;
    }

    const LengthCheckInputs& inputs_;
    const std::vector<std::int32_t>* given_ = nullptr;
    std::vector<long long> totals_;
    std::unordered_map<const std::string*, long long> by_text_;
};

// The list's length of each entry in frames at the events' rate (0: none), read when first
// asked for: a show's master list holds ten times the shots of the reel paired with it, and
// only the entries the events meet are worth reading on every pairing.
class ListFrames
{
public:
    explicit ListFrames(const LengthCheckInputs& inputs)
        : inputs_(inputs)
        , frames_(std::min(inputs.lengths.size(), inputs.shot_names.size()), not_read)
    {}

    std::size_t size() const { return frames_.size(); }

    long long operator[](std::size_t entry) const
    {
        long long& frames = frames_[entry];
        if (frames == not_read) {
            const tracking::ListLength* length = inputs_.lengths[entry];
            frames =
                length == nullptr
                    ? 0
                    : length_in_frames(*length, inputs_.frame_rate, inputs_.drop_frame).value_or(0);
        }
        return frames;
    }

private:
    static constexpr long long not_read = -1;
    const LengthCheckInputs& inputs_;
    mutable std::vector<long long> frames_;
};

struct Judge
{
    const ListFrames& list; // 0: the entry has no length
    HandleTotals& handles;

    // The edit's `frames` are the list's length for `entry`, with or without its handles.
    bool matches(long long frames, std::size_t entry) const
    {
        const long long wanted = list[entry];
        if (wanted == 0) {
            return false;
        }
        if (frames == wanted) {
            return true;
        }
        const long long total = handles.of(entry);
        return total > 0 && frames + total == wanted;
    }
};

// Each row's list entry: in list order its own place, otherwise the first entry of its shot's
// name that has a length. The name's first entry, when the pairing says which it is, serves
// nearly always; the names are hashed only for a row whose first entry has no length.
class EntryOf
{
public:
    EntryOf(const LengthCheckInputs& inputs, const ListFrames& list)
        : inputs_(inputs)
        , list_(list)
    {}

    std::optional<std::size_t> operator()(const PairingRow& row) const
    {
        if (inputs_.list_order) {
            return row.number - 1;
        }
        const std::size_t index = row.number - 1;
        if (inputs_.row_codes != nullptr && index < inputs_.row_codes->size()) {
            const std::uint32_t first = (*inputs_.row_codes)[index].name;
            if (first < list_.size() && inputs_.shot_names[first] == *row.shot &&
                list_[first] != 0) {
                return first;
            }
        }
        if (!hashed_) {
            hashed_ = true;
            first_.reserve(list_.size());
            for (std::size_t e = 0; e < list_.size(); ++e) {
                if (inputs_.lengths[e] != nullptr && list_[e] != 0) {
                    first_.try_emplace(inputs_.shot_names[e], e);
                }
            }
        }
        const auto at = first_.find(*row.shot);
        return at == first_.end() ? std::nullopt : std::optional<std::size_t>(at->second);
    }

private:
    const LengthCheckInputs& inputs_;
    const ListFrames& list_;
    mutable bool hashed_ = false;
    mutable std::unordered_map<std::string_view, std::size_t> first_;
};

// The rows judged against neighbouring entries: +1 for a row that fits an entry one or two
// places away but not its own, -1 for a row that fits its own or neither (when there is a
// length to judge by), 0 otherwise. The run with the greatest sum is where most rows fit
// a neighbour; it is a slip when it holds at least three such rows and they are more than half
// of its judged rows, which is exactly a sum above 0. A run may end before the last event: an
// extra event and a missing one further on put every shot between them on the wrong event.
// `edit` holds the first rows' lengths (unknown_frames where unknown), one per row that has a
// list entry in place: the rows themselves are large, and walking 100,000 of them again would
// cost more than the search.
constexpr long long unknown_frames = -1;

std::optional<ListSlip> find_slip(const std::vector<long long>& edit, const Judge& judge)
{
    constexpr int shifts[] = {-1, 1, -2, 2};
    const std::size_t entries = judge.list.size();
    const std::size_t paired = edit.size();

    struct Run
    {
        long long score = 0;
        std::size_t good = 0;
        std::size_t start = 0;
    };
    Run best;
    Run current;
    std::vector<std::uint8_t> fits(paired, 0); // bit 0: one place away, bit 1: two places
    for (std::size_t i = 0; i < paired; ++i) {
        if (current.score <= 0) {
            current = Run{0, 0, i};
        }
        if (edit[i] == unknown_frames) {
            continue;
        }
        const long long frames = edit[i];
        const bool in_place = judge.matches(frames, i);
        for (const int shift : shifts) {
            const long long j = static_cast<long long>(i) + shift;
            if (j >= 0 && static_cast<std::size_t>(j) < entries &&
                judge.matches(frames, static_cast<std::size_t>(j))) {
                fits[i] |= static_cast<std::uint8_t>(shift == 1 || shift == -1 ? 1 : 2);
            }
        }
        if (fits[i] != 0 && !in_place) {
            ++current.score;
            ++current.good;
        } else if (fits[i] == 0 && (in_place || judge.list[i] != 0)) {
            --current.score;
        }
        if (current.score > best.score) {
            best = current;
        }
    }
    if (best.good < 3 || best.score <= 0) {
        return std::nullopt;
    }
    // The shift the run starts with: most of its first three rows that fit a neighbour (one
    // place where a row fits both).
    int by_one = 0;
    int seen = 0;
    for (std::size_t i = best.start; i < paired && seen < 3; ++i) {
        if (fits[i] != 0 && !judge.matches(edit[i], i)) {
            by_one += (fits[i] & 1) != 0 ? 1 : 0;
            ++seen;
        }
    }
    return ListSlip{best.start + 1, by_one * 2 > seen ? 1 : 2};
}

} // namespace

std::optional<long long> length_in_frames(const tracking::ListLength& length,
                                          double frame_rate,
                                          bool drop_frame)
{
    if (length.duration.empty()) {
        return length.frames;
    }
    // The duration is "HH:MM:SS:FF": its frame field must be a frame of this rate.
    const std::string& text = length.duration;
    const int frame_field = (text[text.size() - 2] - '0') * 10 + (text[text.size() - 1] - '0');
    if (!std::isfinite(frame_rate) || frame_field >= std::nearbyint(frame_rate)) {
        return std::nullopt;
    }
    try {
        const long long frames = edit::timecode_to_frames(text, frame_rate, drop_frame);
        if (frames < 1 || frames > tracking::most_list_frames) {
            return std::nullopt;
        }
        return frames;
    } catch (const edit::TimecodeError&) {
        // A rate the labels cannot be counted at: the list gives no length there.
        return std::nullopt;
    }
}

void check_list_lengths(const LengthCheckInputs& inputs, Pairing& pairing)
{
    constexpr auto differs = static_cast<std::uint16_t>(PairingWarning::length_differs);
    pairing.length_differs = 0;
    pairing.slip.reset();
    const auto reset = [&](PairingRow& row) {
        row.list_frames.reset();
        row.compared_frames = 0;
        row.compared_events = 0;
        row.warnings &= static_cast<std::uint16_t>(~differs);
    };
    const std::size_t entries = std::min(inputs.lengths.size(), inputs.shot_names.size());
    // A list without a length column holds no entry: nothing to read or judge.
    const bool any = std::any_of(
        inputs.lengths.begin(), inputs.lengths.begin() + static_cast<std::ptrdiff_t>(entries),
        [](const tracking::ListLength* length) { return length != nullptr; });
    if (!any) {
        for (PairingRow& row : pairing.rows) {
            reset(row);
        }
        return; // a list without lengths changes nothing
    }
    const ListFrames list(inputs);
    HandleTotals handles(inputs, entries);
    const Judge judge{list, handles};
    const EntryOf entry_of(inputs, list);

    struct Differing
    {
        std::size_t row;
        std::size_t entry;
    };
    std::vector<Differing> differing; // the rows whose own length does not match
    std::vector<long long> edit;      // list order: the lengths of the rows paired in place
    if (inputs.list_order) {
        edit.assign(std::min(pairing.rows.size(), entries), unknown_frames);
    }
    // One walk over the rows: each is large, and a list may hold 100,000.
    for (std::size_t i = 0; i < pairing.rows.size(); ++i) {
        PairingRow& row = pairing.rows[i];
        reset(row);
        if (!row.shot) {
            continue;
        }
        if (i < edit.size() && row.frames) {
            edit[i] = *row.frames;
        }
        const std::optional<std::size_t> entry = entry_of(row);
        if (!entry || *entry >= entries || list[*entry] == 0) {
            continue;
        }
        row.list_frames = list[*entry];
        if (row.frames && !judge.matches(*row.frames, *entry)) {
            differing.push_back({i, *entry});
        }
    }

    // A shot on several events: the sum of their lengths is the shot's. In list order only a
    // repeated name puts a shot on several events, and the pairing has marked those rows: a list
    // of 100,000 names need not be hashed to learn that no name repeats.
    const auto may_share = [&](const PairingRow& row) {
        return !inputs.list_order || row.has(PairingWarning::repeated_shot);
    };
    struct Sum
    {
        long long frames = 0;
        std::uint32_t events = 0;
        bool known = true;
    };
    std::unordered_map<std::string_view, Sum> sums;
    for (const Differing& d : differing) {
        if (may_share(pairing.rows[d.row])) {
            sums.try_emplace(*pairing.rows[d.row].shot);
        }
    }
    if (!sums.empty()) {
        for (const PairingRow& row : pairing.rows) {
            if (!row.shot || !may_share(row)) {
                continue;
            }
            if (const auto at = sums.find(*row.shot); at != sums.end()) {
                at->second.frames += row.frames.value_or(0);
                at->second.known = at->second.known && row.frames.has_value();
                ++at->second.events;
            }
        }
    }
    for (const Differing& d : differing) {
        PairingRow& row = pairing.rows[d.row];
        row.compared_frames = *row.frames;
        row.compared_events = 1;
        if (const auto at = sums.find(*row.shot); at != sums.end()) {
            const Sum& sum = at->second;
            if (sum.events > 1 && sum.known) {
                if (judge.matches(sum.frames, d.entry)) {
                    continue;
                }
                row.compared_frames = sum.frames;
                row.compared_events = sum.events;
            }
        }
        row.warnings |= differs;
        ++pairing.length_differs;
    }

    // A slip needs at least three rows that do not match where they stand.
    if (inputs.list_order && differing.size() >= 3) {
        pairing.slip = find_slip(edit, judge);
    }
}

} // namespace platewise::session
