#include "session/shot_codes.h"

#include "core/text.h"

#include <algorithm>

namespace platewise::session {

namespace {

// FNV-1a over the lower-cased bytes: a piece of text is hashed as it is lowered, and the hash of
// a longer piece from the same start continues the shorter one's, so trying every name length at
// one place costs one pass over the longest.
constexpr std::uint64_t hash_start = 0xCBF29CE484222325ULL;
constexpr std::uint64_t hash_prime = 0x100000001B3ULL;

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::uint64_t hash_more(std::uint64_t hash, char c)
{
    return (hash ^ static_cast<unsigned char>(ascii_lower(c))) * hash_prime;
}

std::uint64_t hash_of(std::string_view bytes)
{
    std::uint64_t hash = hash_start;
    for (const char c : bytes) {
        hash = hash_more(hash, c);
    }
    return hash;
}

// The hash of a piece of text of `length` bytes, mixed so that both its halves serve: the low
// bits pick the slot, the high ones are kept in it to turn away most other names unread.
std::uint64_t key_of(std::uint64_t hash, std::size_t length)
{
    std::uint64_t x = hash ^ (static_cast<std::uint64_t>(length) * 0xFF51AFD7ED558CCDULL);
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 29;
    return x;
}

// `lowered` is lower case already; `text` is lowered here as far as ASCII goes (text that is
// not all ASCII is lowered whole before it is scanned).
bool equals_lowered(const char* lowered, const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (lowered[i] != ascii_lower(text[i])) {
            return false;
        }
    }
    return true;
}

bool is_ascii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool ascii_letter_or_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr std::uint8_t may_start = 1;
constexpr std::uint8_t may_end = 2;

// For text that is not all ASCII: which byte positions a name may start or end at. A name
// starts and ends on a character boundary, and the character before its start and the one at
// its end are not letters or digits.
void find_boundaries(std::string_view text, std::vector<std::uint8_t>& boundaries)
{
    boundaries.assign(text.size() + 1, 0);
    bool previous_word = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const text::DecodedChar d = text::decode_at(text, pos);
        const bool word = text::is_letter(d.code_point) || text::is_decimal_digit(d.code_point);
        if (!previous_word) {
            boundaries[pos] |= may_start;
        }
        if (!word) {
            boundaries[pos] |= may_end;
        }
        previous_word = word;
        pos += d.length;
    }
    boundaries[text.size()] |= may_end;
}

} // namespace

ShotNameIndex::ShotNameIndex(const std::vector<std::string>& names)
    : heads_(std::make_unique<std::bitset<65536>>())
{
    first_of_.assign(names.size(), no_shot_name);
    std::size_t capacity = 16;
    while (capacity < names.size() * 2) {
        capacity *= 2;
    }
    table_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    std::string lowered;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Lower-cased as the tracking list's names are (Unicode's simple mapping).
        lowered = is_ascii(names[i]) ? names[i] : text::to_lower(names[i]);
        for (char& c : lowered) {
            c = ascii_lower(c);
        }
        if (lowered.empty()) {
            continue;
        }
        const std::uint64_t key = key_of(hash_of(lowered), lowered.size());
        if (const Name* known = find(key, lowered.data(), lowered.size())) {
            first_of_[i] = known->name;
            continue;
        }
        std::size_t slot = static_cast<std::size_t>(key) & mask;
        while (table_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        table_[slot] = (key & 0xFFFFFFFF00000000ULL) | (distinct_names_.size() + 1);
        distinct_names_.push_back({static_cast<std::uint32_t>(pool_.size()),
                                   static_cast<std::uint32_t>(lowered.size()),
                                   static_cast<std::uint32_t>(i)});
        pool_ += lowered;
        first_of_[i] = static_cast<std::uint32_t>(i);
        lengths_.push_back(lowered.size());
        const auto first = static_cast<unsigned char>(lowered[0]);
        if (lowered.size() == 1) {
            single_bytes_.set(first);
        } else {
            heads_->set(first * 256u + static_cast<unsigned char>(lowered[1]));
        }
    }
    std::sort(lengths_.begin(), lengths_.end());
    lengths_.erase(std::unique(lengths_.begin(), lengths_.end()), lengths_.end());
}

const ShotNameIndex::Name* ShotNameIndex::find(std::uint64_t key,
                                               const char* text,
                                               std::size_t length) const
{
    const std::size_t mask = table_.size() - 1;
    const std::uint64_t tag = key & 0xFFFFFFFF00000000ULL;
    for (std::size_t slot = static_cast<std::size_t>(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = table_[slot];
        if (entry == 0) {
            return nullptr;
        }
        if ((entry & 0xFFFFFFFF00000000ULL) != tag) {
            continue;
        }
        const Name& name = distinct_names_[(entry & 0xFFFFFFFFULL) - 1];
        if (name.length == length && equals_lowered(pool_.data() + name.offset, text, length)) {
            return &name;
        }
    }
}

void ShotNameScan::try_start(std::string_view text,
                             std::size_t start,
                             const std::vector<std::uint8_t>* ends)
{
    const std::size_t size = text.size();
    const auto first = static_cast<unsigned char>(ascii_lower(text[start]));
    const bool head =
        index_.single_bytes_.test(first) ||
        (start + 1 < size && index_.heads_->test(first * 256u + static_cast<unsigned char>(
                                                                    ascii_lower(text[start + 1]))));
    if (!head) {
        return;
    }
    std::uint64_t hash = hash_start;
    std::size_t hashed = 0;
    for (const std::size_t length : index_.lengths_) {
        const std::size_t end = start + length;
        if (end > size) {
            break;
        }
        for (; hashed < length; ++hashed) {
            hash = hash_more(hash, text[start + hashed]);
        }
        const bool boundary = ends != nullptr ? ((*ends)[end] & may_end) != 0
                                              : end == size || !ascii_letter_or_digit(text[end]);
        if (!boundary) {
            continue;
        }
        if (const ShotNameIndex::Name* name =
                index_.find(key_of(hash, length), text.data() + start, length)) {
            found_.push_back({start, length, name->name});
        }
    }
}

std::span<const NameOccurrence> ShotNameScan::find(std::string_view text)
{
    found_.clear();
    if (index_.distinct_names_.empty() || text.empty()) {
        return {};
    }
    // ASCII text (nearly every edit) is lowered as it is looked at; other text is lowered whole
    // first, and its boundaries come from its characters' classes.
    const bool ascii = is_ascii(text);
    if (ascii) {
        bool previous_word = false;
        for (std::size_t pos = 0; pos < text.size(); ++pos) {
            if (!previous_word) {
                try_start(text, pos, nullptr);
            }
            previous_word = ascii_letter_or_digit(text[pos]);
        }
    } else {
        lowered_ = text::to_lower(text);
        text = lowered_;
        find_boundaries(text, boundaries_);
        for (std::size_t pos = 0; pos < text.size(); ++pos) {
            if ((boundaries_[pos] & may_start) != 0) {
                try_start(text, pos, &boundaries_);
            }
        }
    }
    if (found_.size() <= 1) {
        return found_;
    }
    // Overlaps: the longest name wins (the earlier one between equally long names). Each byte
    // is claimed once, so a text full of names costs its length times the longest name.
    std::stable_sort(
        found_.begin(), found_.end(),
        [](const NameOccurrence& a, const NameOccurrence& b) { return a.length > b.length; });
    claimed_.assign(text.size(), 0);
    kept_.clear();
    for (const NameOccurrence& occurrence : found_) {
        const auto from = claimed_.begin() + static_cast<std::ptrdiff_t>(occurrence.start);
        const auto to = from + static_cast<std::ptrdiff_t>(occurrence.length);
        if (std::find(from, to, std::uint8_t{1}) != to) {
            continue;
        }
        std::fill(from, to, std::uint8_t{1});
        kept_.push_back(occurrence);
    }
    std::sort(kept_.begin(), kept_.end(),
              [](const NameOccurrence& a, const NameOccurrence& b) { return a.start < b.start; });
    return kept_;
}

namespace {

// The first name the event's marker-file texts give that is not `name`, or none.
std::uint32_t other_marker_file_name(ShotNameScan& scan,
                                     const std::vector<edit::CodeText>& texts,
                                     std::uint32_t name)
{
    for (const edit::CodeText& text : texts) {
        if (text.kind != edit::CodeKind::marker_file) {
            continue;
        }
        for (const NameOccurrence& occurrence : scan.find(text.text)) {
            if (occurrence.name != name) {
                return occurrence.name;
            }
        }
    }
    return no_shot_name;
}

} // namespace

ShotCodes match_shot_codes(const std::vector<edit::Clip>& clips,
                           const std::vector<std::string>& names)
{
    return match_shot_codes(clips, ShotNameIndex(names));
}

ShotCodes match_shot_codes(const std::vector<edit::Clip>& clips, const ShotNameIndex& index)
{
    ShotCodes codes;
    codes.events.resize(clips.size());
    codes.list_shots = index.distinct_names();
    const std::vector<std::uint32_t>& first_of = index.first_of_name();
    std::vector<bool> named(first_of.size(), false);
    ShotNameScan scan(index);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const std::vector<edit::CodeText>& texts = clips[i].codes;
        EventCode& code = codes.events[i];
        if (std::any_of(texts.begin(), texts.end(), [](const edit::CodeText& text) {
                return text.kind == edit::CodeKind::loc && !text.text.empty();
            })) {
            ++codes.located_events;
        }
        // Kind by kind; the first kind in which any name occurs decides.
        for (const edit::CodeKind kind : edit::code_kinds) {
            for (std::size_t t = 0; t < texts.size(); ++t) {
                if (texts[t].kind != kind) {
                    continue;
                }
                for (const NameOccurrence& occurrence : scan.find(texts[t].text)) {
                    if (code.name == no_shot_name) {
                        code.name = occurrence.name;
                        code.text = static_cast<std::uint32_t>(t);
                    } else if (occurrence.name != code.name && code.other == no_shot_name) {
                        code.other = occurrence.name;
                    }
                }
            }
            if (code.name != no_shot_name) {
                if (kind == edit::CodeKind::loc && code.other == no_shot_name) {
                    // A marker file beside the edit may contradict the edit's own LOC: the
                    // edit's wins, and the other shot is kept to warn about.
                    code.other = other_marker_file_name(scan, texts, code.name);
                }
                named[code.name] = true;
                ++codes.coded_events;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < first_of.size(); ++i) {
        if (first_of[i] != i) {
            continue; // an empty name, or a repeat of an earlier one
        }
        if (named[i]) {
            ++codes.list_shots_found;
        } else {
            codes.not_in_edit.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return codes;
}

} // namespace platewise::session
