// edit/aaf/aaf_reader.cpp: from an AAF composition to picture clips.
//
// The shape of a typical composition (objects, with the properties used here):
//
//   CompositionMob  UsageCode = Usage_TopLevel
//     Slots[0]  TimelineMobSlot  EditRate 24/1
//       Segment  Sequence  DataDefinition -> "Picture" (or "DataDef_Picture")
//         Components: Filler Length 100, SourceClip Length 50 SourceID -> a MasterMob, ...
//     Slots[1]  TimelineMobSlot  EditRate 24/1
//       Segment  Timecode  Start 86400  FPS 24  Drop false
//
// Premiere and some Media Composer exports wrap the picture Sequences in a NestedScope.
#include "edit/aaf/aaf_reader.h"

#include "edit/timecode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <unordered_map>

namespace platewise::edit {

using aaf::AafFile;
using aaf::AafObject;
namespace class_ids = aaf::class_ids;
namespace pids = aaf::pids;

namespace {

// No real composition nests components more than a few levels deep; the bound keeps a hostile
// file from exhausting the stack. Passing it is a broken file, reported as such rather than
// contained like the other failures of the start search.
constexpr int max_nesting = 1000;

struct NestingTooDeep : Error
{
    using Error::Error;
};

std::optional<AafObject> segment_of(const AafObject& slot)
{
    return slot.strong_ref(pids::slot_segment);
}

std::vector<AafObject> slots_of(const AafObject& mob)
{
    return mob.strong_ref_list(pids::mob_slots);
}

// Only a Sequence has components.
std::vector<AafObject> components_of(const AafFile& file, const AafObject& segment)
{
    if (!file.is_a(segment, class_ids::sequence)) {
        return {};
    }
    return segment.strong_ref_list(pids::components);
}

std::optional<std::int64_t> length_of(const AafFile& file, const AafObject& component)
{
    if (!file.is_a(component, class_ids::component)) {
        return std::nullopt;
    }
    return component.int64(pids::length);
}

// A slot's media kind is that of the segment it holds.
std::optional<std::string> slot_media_kind(const AafFile& file, const AafObject& slot)
{
    const auto segment = segment_of(slot);
    if (!segment) {
        return std::nullopt;
    }
    return file.media_kind(*segment);
}

bool is_picture_slot(const AafFile& file, const AafObject& slot)
{
    const auto kind = slot_media_kind(file, slot);
    return kind && is_picture_kind(*kind);
}

// The edit rate of a timeline or event slot, the FPS of a Timecode segment.
std::vector<double> rate_values(const AafFile& file, const AafObject& object)
{
    std::vector<double> values;
    std::optional<aaf::Rational> rate;
    if (file.is_a(object, class_ids::timeline_mob_slot)) {
        rate = object.rational(pids::timeline_edit_rate);
    } else if (file.is_a(object, class_ids::event_mob_slot)) {
        rate = object.rational(pids::event_edit_rate);
    }
    if (rate && rate->denominator != 0) {
        values.push_back(static_cast<double>(rate->numerator) /
                         static_cast<double>(rate->denominator));
    }
    if (file.is_a(object, class_ids::timecode)) {
        if (const auto fps = object.uint16(pids::timecode_fps)) {
            values.push_back(static_cast<double>(*fps));
        }
    }
    return values;
}

std::optional<AafObject> referenced_mob(const AafFile& file, const AafObject& component)
{
    if (!file.is_a(component, class_ids::source_reference)) {
        return std::nullopt;
    }
    const auto id = component.mob_id(pids::source_id);
    if (!id) {
        return std::nullopt;
    }
    return file.mob(*id);
}

bool drop_frame_flag(const AafFile& file)
{
    bool drop = false;
    // Best effort by design: a failure ends the scan with the flag found so far.
    try {
        for (const AafObject& mob : file.mobs()) {
            for (const AafObject& slot : slots_of(mob)) {
                const auto segment = segment_of(slot);
                if (!segment || !file.is_a(*segment, class_ids::timecode)) {
                    continue;
                }
                if (const auto flag = segment->boolean(pids::timecode_drop)) {
                    drop = *flag;
                    break;
                }
            }
        }
    } catch (const std::exception&) {
    }
    return drop;
}

std::optional<long long> search_start(const AafFile& file, const AafObject& segment, int depth)
{
    // A failure inside one segment's search only makes that segment yield nothing.
    try {
        if (depth > max_nesting) {
            throw NestingTooDeep(file.describe("components nest deeper than " +
                                               std::to_string(max_nesting) + " levels"));
        }
        if (file.class_name_contains(segment.class_id(), "Timecode") &&
            file.is_a(segment, class_ids::timecode)) {
            if (const auto start = segment.int64(pids::timecode_start)) {
                return *start;
            }
        }
        for (const AafObject& component : components_of(file, segment)) {
            if (const auto found = search_start(file, component, depth + 1)) {
                return found;
            }
        }
        // An EssenceGroup's choices are source references, none of which holds a segment of
        // its own, so they add nothing to the search.
    } catch (const NestingTooDeep&) {
        throw;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

struct FrameSpan
{
    std::int64_t start_frame = 0;
    std::int64_t end_frame = 0;
};

std::int64_t add_frames(const AafFile& file, std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        throw Error(file.describe("a clip position is out of range"));
    }
    return sum;
}

void walk_components(const AafFile& file,
                     const std::vector<AafObject>& components,
                     std::int64_t start,
                     std::vector<FrameSpan>& spans)
{
    std::int64_t position = 0;
    for (const AafObject& component : components) {
        const auto length = length_of(file, component);
        if (file.is_a(component, class_ids::filler) ||
            file.is_a(component, class_ids::scope_reference)) {
            if (length && *length != 0) {
                position = add_frames(file, position, *length);
            }
            continue;
        }
        if (!length) {
            continue;
        }
        const std::int64_t in = add_frames(file, start, position);
        spans.push_back({in, add_frames(file, in, *length)});
        if (*length != 0) {
            position = add_frames(file, position, *length);
        }
    }
}

std::vector<FrameSpan> picture_spans(const AafFile& file,
                                     const AafObject& composition,
                                     std::int64_t start)
{
    std::vector<FrameSpan> spans;
    for (const AafObject& slot : slots_of(composition)) {
        if (!is_picture_slot(file, slot)) {
            continue;
        }
        const auto segment = segment_of(slot);
        if (!segment) {
            continue;
        }
        if (file.is_a(*segment, class_ids::nested_scope)) {
            for (const AafObject& layer : segment->strong_ref_list(pids::nested_scope_slots)) {
                const auto kind = file.media_kind(layer);
                if (!kind || !is_picture_kind(*kind)) {
                    continue;
                }
                walk_components(file, components_of(file, layer), start, spans);
            }
        } else {
            walk_components(file, components_of(file, *segment), start, spans);
        }
    }
    std::stable_sort(spans.begin(), spans.end(), [](const FrameSpan& a, const FrameSpan& b) {
        return a.start_frame < b.start_frame;
    });
    return spans;
}

} // namespace

bool is_picture_kind(std::string_view kind)
{
    return kind == "picture" || kind == "PictureEssence" || kind == "Picture";
}

double round_decimal(double x, int places)
{
    if (!std::isfinite(x) || x == std::trunc(x)) {
        return x; // whole numbers (most rates) need no rounding
    }
    // to_chars in fixed notation with a precision rounds the exact binary value correctly,
    // ties to even, which is the rule the rate values are compared by.
    char text[400];
    const auto written =
        std::to_chars(std::begin(text), std::end(text), x, std::chars_format::fixed, places);
    double out = x;
    std::from_chars(std::begin(text), written.ptr, out);
    return out;
}

double vote_frame_rate(std::span<const double> values)
{
    if (values.empty()) {
        return default_frame_rate;
    }
    std::vector<std::pair<double, int>> counts; // in order of first appearance
    for (const double value : values) {
        const double rounded = round_decimal(value, 3);
        const auto it = std::find_if(counts.begin(), counts.end(),
                                     [&](const auto& entry) { return entry.first == rounded; });
        if (it == counts.end()) {
            counts.emplace_back(rounded, 1);
        } else {
            ++it->second;
        }
    }
    const auto* best = &counts.front();
    for (const auto& entry : counts) {
        if (entry.second > best->second ||
            (entry.second == best->second &&
             std::abs(entry.first - 24.0) < std::abs(best->first - 24.0))) {
            best = &entry;
        }
    }
    const double chosen = best->first;
    double nearest = standard_frame_rates[0];
    for (const double standard : standard_frame_rates) {
        if (std::abs(standard - chosen) < std::abs(nearest - chosen)) {
            nearest = standard;
        }
    }
    return std::abs(nearest - chosen) < frame_rate_tolerance ? nearest : chosen;
}

double detect_frame_rate(const AafFile& file, const AafObject& composition)
{
    std::vector<double> kept;
    const auto keep = [&](double value) {
        if (value >= 1.0 && value <= 240.0) {
            kept.push_back(round_decimal(value, 6));
        }
    };
    const auto collect = [&](const AafObject& object) {
        for (const double value : rate_values(file, object)) {
            keep(value);
        }
    };
    std::unordered_map<aaf::CompoundFile::EntryId, std::vector<double>> mob_values;
    // Best effort by design: a failure while visiting one picture slot's components abandons
    // that slot's components; any other failure ends the visit. Values kept so far count.
    try {
        for (const AafObject& slot : slots_of(composition)) {
            if (!is_picture_slot(file, slot)) {
                continue;
            }
            collect(slot);
            const auto segment = segment_of(slot);
            if (!segment) {
                continue;
            }
            collect(*segment);
            try {
                for (const AafObject& component : components_of(file, *segment)) {
                    collect(component);
                    const auto mob = referenced_mob(file, component);
                    if (!mob) {
                        continue;
                    }
                    // Thousands of clips reference the same few hundred mobs; a mob's values
                    // depend on the mob alone.
                    auto known = mob_values.find(mob->storage());
                    if (known == mob_values.end()) {
                        std::vector<double> values;
                        try {
                            for (const AafObject& mob_slot : slots_of(*mob)) {
                                for (const double v : rate_values(file, mob_slot)) {
                                    values.push_back(v);
                                }
                                if (const auto mob_segment = segment_of(mob_slot)) {
                                    for (const double v : rate_values(file, *mob_segment)) {
                                        values.push_back(v);
                                    }
                                }
                            }
                        } catch (const std::exception&) {
                            // What was collected before the failure still counts.
                            for (const double value : values) {
                                keep(value);
                            }
                            throw;
                        }
                        known = mob_values.emplace(mob->storage(), std::move(values)).first;
                    }
                    for (const double value : known->second) {
                        keep(value);
                    }
                }
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return vote_frame_rate(kept);
}

long long find_start_timecode(const AafFile& file, const AafObject& composition)
{
    for (const AafObject& slot : slots_of(composition)) {
        const auto segment = segment_of(slot);
        if (!segment) {
            continue;
        }
        if (const auto start = search_start(file, *segment, 0)) {
            return *start;
        }
    }
    return 0;
}

AafReadResult read_aaf_events(const std::filesystem::path& source_file)
{
    const AafFile file(source_file); // closed when this function leaves, on every path
    AafReadResult result;
    result.events.drop_frame = drop_frame_flag(file);
    const std::vector<AafObject> compositions = file.top_level_compositions();
    if (compositions.empty()) {
        return result;
    }
    const AafObject& composition = compositions.front();
    const double rate = detect_frame_rate(file, composition);
    const long long start = find_start_timecode(file, composition);
    result.frame_rate = rate;
    for (const FrameSpan& span : picture_spans(file, composition, start)) {
        result.events.clips.push_back(
            {frames_to_timecode(static_cast<double>(span.start_frame), rate),
             frames_to_timecode(static_cast<double>(span.end_frame), rate), rate});
    }
    return result;
}

SourceEvents extract_aaf_clips(const std::filesystem::path& source_file)
{
    return read_aaf_events(source_file).events;
}

} // namespace platewise::edit
