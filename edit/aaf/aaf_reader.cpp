// edit/aaf/aaf_reader.cpp: from an AAF composition to picture clips.
//
// The shape of a typical composition (objects, with the properties used here):
//
//   CompositionMob  UsageCode = Usage_TopLevel
//     Slots[0]  TimelineMobSlot  EditRate 24/1
//       Segment  Sequence  DataDefinition -> "Picture" (or "DataDef_Picture")
//         Components: Filler Length 100, SourceClip Length 50 SourceID -> a MasterMob, ...
//                                              the MasterMob's Name is a clip name ^ (a text
//                                              where a shot code may stand)
//     Slots[1]  TimelineMobSlot  EditRate 24/1
//       Segment  Timecode  Start 86400  FPS 24  Drop false    <- the composition's own timecode:
//                                                                start position, drop-frame flag
//     Slots[2]  EventMobSlot  EditRate 24/1
//       Segment  Sequence  Components: DescriptiveMarker Position 54 Comment "ABC_010_0010 sky"
//                                      ^ markers: placed at start + Position, their Comment kept
//                                        with the clip that holds them
//
// Premiere and some Media Composer exports wrap the picture Sequences in a NestedScope. A
// Transition between two clips overlaps both (the clips before and after it each run through
// it), so the component after a Transition starts where the Transition starts.
#include "edit/aaf/aaf_reader.h"

#include "core/text.h"
#include "edit/marker_placement.h"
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

// Runs one step of the reading whose failure the reading rules contain: a failure that the
// file causes (an Error) ends the step where it happened and is dropped, and the caller keeps
// whatever the step had produced until then. Components nested beyond max_nesting are never
// contained: that file is broken, not merely unusual. Anything else (out of memory, a fault of
// ours) is no property of the file and goes on to the caller. Each use says why its step may
// fail quietly.
template <typename Step> void run_contained(Step&& step)
{
    try {
        step();
    } catch (const NestingTooDeep&) {
        throw;
    } catch (const Error&) {
        // Contained by the caller's rule; what the step produced so far stands.
    }
}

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

// The edit rate of a timeline or event slot; none for other objects or a zero denominator.
std::optional<double> edit_rate(const AafFile& file, const AafObject& object)
{
    std::optional<aaf::Rational> rate;
    if (file.is_a(object, class_ids::timeline_mob_slot)) {
        rate = object.rational(pids::timeline_edit_rate);
    } else if (file.is_a(object, class_ids::event_mob_slot)) {
        rate = object.rational(pids::event_edit_rate);
    }
    if (!rate || rate->denominator == 0) {
        return std::nullopt;
    }
    return static_cast<double>(rate->numerator) / static_cast<double>(rate->denominator);
}

// The edit rate of a timeline or event slot, the FPS of a Timecode segment.
std::vector<double> rate_values(const AafFile& file, const AafObject& object)
{
    std::vector<double> values;
    if (const auto rate = edit_rate(file, object)) {
        values.push_back(*rate);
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

// The Drop flag of a Timecode segment, or none for anything else or a Timecode without one.
std::optional<bool> timecode_drop(const AafFile& file, const AafObject& segment)
{
    if (!file.is_a(segment, class_ids::timecode)) {
        return std::nullopt;
    }
    return segment.boolean(pids::timecode_drop);
}

// The flag of the last mob whose slots hold a Timecode with a Drop flag directly (the first such
// slot of each mob), false when none does. Only the fallback for a file whose composition has
// no timecode of its own: source mobs keep the flags of their camera media, which need not be
// the edit's.
bool drop_frame_of_all_mobs(const AafFile& file)
{
    bool drop = false;
    // Best effort by design: the flag is a hint with false as its default, so a failure ends the
    // scan with the flag found so far.
    run_contained([&] {
        for (const AafObject& mob : file.mobs()) {
            for (const AafObject& slot : slots_of(mob)) {
                const auto segment = segment_of(slot);
                if (const auto flag = segment ? timecode_drop(file, *segment) : std::nullopt) {
                    drop = *flag;
                    break;
                }
            }
        }
    });
    return drop;
}

// The Drop flag of the composition's own timecode: the first Timecode, in slot order, that a
// slot holds directly or as a component of the Sequence it holds. None when there is none.
std::optional<bool> composition_drop_frame(const AafFile& file, const AafObject& composition)
{
    std::optional<bool> drop;
    // Contained: a composition whose timecode cannot be read falls back to the scan of all mobs,
    // as one without a timecode does (a failure leaves `drop` empty: it is set only on success).
    run_contained([&] {
        for (const AafObject& slot : slots_of(composition)) {
            const auto segment = segment_of(slot);
            if (!segment) {
                continue;
            }
            drop = timecode_drop(file, *segment);
            if (drop) {
                return;
            }
            for (const AafObject& component : components_of(file, *segment)) {
                drop = timecode_drop(file, component);
                if (drop) {
                    return;
                }
            }
        }
    });
    return drop;
}

std::optional<long long> search_start(const AafFile& file, const AafObject& segment, int depth)
{
    std::optional<long long> found;
    // Contained: a segment whose search fails only yields nothing; the search of the enclosing
    // segment goes on with its next component, so one damaged clip cannot hide the timecode.
    run_contained([&] {
        if (depth > max_nesting) {
            throw NestingTooDeep(file.describe("components nest deeper than " +
                                               std::to_string(max_nesting) + " levels"));
        }
        if (file.class_name_contains(segment.class_id(), "Timecode") &&
            file.is_a(segment, class_ids::timecode)) {
            found = segment.int64(pids::timecode_start);
            if (found) {
                return;
            }
        }
        for (const AafObject& component : components_of(file, segment)) {
            found = search_start(file, component, depth + 1);
            if (found) {
                return;
            }
        }
        // An EssenceGroup's choices are source references, none of which holds a segment of
        // its own, so they add nothing to the search.
    });
    return found;
}

struct FrameSpan
{
    std::int64_t start_frame = 0;
    std::int64_t end_frame = 0;
    std::optional<AafObject> component; // read again for its names once the spans are sorted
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
        // A Transition overlaps the end of the clip before it and the start of the clip after
        // it: it is no event of its own, and the next clip starts where it starts.
        if (file.is_a(component, class_ids::transition)) {
            if (length && __builtin_sub_overflow(position, *length, &position)) {
                throw Error(file.describe("a clip position is out of range"));
            }
            continue;
        }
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
        spans.push_back({in, add_frames(file, in, *length), component});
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

// The SourceClip that gives a picture component its media: the component itself, the first
// input of an effect that has one, a selector's choice or an essence group's first choice.
// None for anything else, and beyond a few levels of nesting.
std::optional<AafObject> source_clip_of(const AafFile& file, const AafObject& component, int depth)
{
    constexpr int deepest = 8;
    if (depth > deepest) {
        return std::nullopt;
    }
    if (file.is_a(component, class_ids::source_clip)) {
        return component;
    }
    std::vector<AafObject> inner;
    if (file.is_a(component, class_ids::operation_group)) {
        inner = component.strong_ref_list(pids::input_segments);
    } else if (file.is_a(component, class_ids::selector)) {
        if (auto selected = component.strong_ref(pids::selected)) {
            inner.push_back(*selected);
        }
    } else if (file.is_a(component, class_ids::essence_group)) {
        inner = component.strong_ref_list(pids::choices);
    }
    for (const AafObject& candidate : inner) {
        if (auto found = source_clip_of(file, candidate, depth + 1)) {
            return found;
        }
    }
    return std::nullopt;
}

// The clip names of picture components, where a shot code may stand: the name of the mob the
// component's SourceClip references (a master mob, named after the clip in the bin), then the
// SourceClip's own name where the file gives it one. Mob names are read once per mob.
class ClipNames
{
public:
    explicit ClipNames(const AafFile& file)
        : file_(file)
    {}

    // Never throws for the file's sake: names that cannot be read are passed over, as the
    // texts are optional.
    std::vector<std::string> of(const AafObject& component)
    {
        std::vector<std::string> names;
        const auto add = [&](std::optional<std::string> name) {
            if (name && !name->empty() &&
                std::find(names.begin(), names.end(), *name) == names.end()) {
                names.push_back(std::move(*name));
            }
        };
        // Contained: a damaged clip or mob loses only its names; the event stays.
        run_contained([&] {
            const std::optional<AafObject> clip = source_clip_of(file_, component, 0);
            if (!clip) {
                return;
            }
            if (const auto mob = referenced_mob(file_, *clip)) {
                const auto known = mob_names_.find(mob->storage());
                if (known != mob_names_.end()) {
                    add(known->second);
                } else {
                    std::optional<std::string> name = mob->string(pids::mob_name);
                    mob_names_.emplace(mob->storage(), name);
                    add(std::move(name));
                }
            }
            if (const auto pid = name_pid(clip->class_id())) {
                add(clip->string(*pid));
            }
        });
        return names;
    }

private:
    // Components have no name in the standard model; some writers add one as a property of
    // their own, found by its name in the file's dictionary.
    std::optional<std::uint16_t> name_pid(const aaf::Auid& class_id)
    {
        const auto known = name_pids_.find(class_id);
        if (known != name_pids_.end()) {
            return known->second;
        }
        std::optional<std::uint16_t> pid;
        // Contained: a dictionary that cannot be read has no such property to offer.
        run_contained([&] { pid = file_.property_pid(class_id, "Name"); });
        name_pids_.emplace(class_id, pid);
        return pid;
    }

    const AafFile& file_;
    std::unordered_map<aaf::CompoundFile::EntryId, std::optional<std::string>> mob_names_;
    std::unordered_map<aaf::Auid, std::optional<std::uint16_t>, aaf::AuidHash> name_pids_;
};

struct PlacedMarker
{
    std::int64_t frame = 0; // in the composition's frames, the start position included
    std::string comment;
};

// The markers (CommentMarker and DescriptiveMarker, whose Comment holds the marker's text) of
// the composition's event slots, in slot order, placed by their Position at the slot's edit
// rate. Markers, like every text kept for the pairing, are optional: one that cannot be read,
// or a slot or slot list that cannot, is passed over.
std::vector<PlacedMarker> composition_markers(const AafFile& file,
                                              const AafObject& composition,
                                              std::int64_t start,
                                              double rate)
{
    std::vector<PlacedMarker> markers;
    const auto place = [&](std::int64_t position, std::optional<double> slot_rate) {
        double offset = static_cast<double>(position);
        // Event slots normally run at the picture's rate; another rate is counted over.
        if (slot_rate && *slot_rate > 0 && std::abs(*slot_rate / rate - 1.0) > 1e-4) {
            offset = std::round(offset * rate / *slot_rate);
        }
        constexpr double bound = 4.0e18;
        std::int64_t frame = 0;
        if (!std::isfinite(offset) || std::abs(offset) > bound ||
            __builtin_add_overflow(start, static_cast<std::int64_t>(offset), &frame)) {
            return std::optional<std::int64_t>();
        }
        return std::optional<std::int64_t>(frame);
    };
    run_contained([&] {
        for (const AafObject& slot : slots_of(composition)) {
            if (!file.is_a(slot, class_ids::event_mob_slot)) {
                continue;
            }
            run_contained([&] {
                const std::optional<double> slot_rate = edit_rate(file, slot);
                const auto segment = segment_of(slot);
                if (!segment) {
                    return;
                }
                std::vector<AafObject> items;
                if (file.is_a(*segment, class_ids::sequence)) {
                    items = components_of(file, *segment);
                } else {
                    items.push_back(*segment);
                }
                for (const AafObject& item : items) {
                    run_contained([&] {
                        if (!file.is_a(item, class_ids::comment_marker)) {
                            return;
                        }
                        const auto position = item.int64(pids::event_position);
                        auto comment = item.string(pids::event_comment);
                        if (!position || !comment) {
                            return;
                        }
                        if (const auto frame = place(*position, slot_rate)) {
                            markers.push_back({*frame, std::move(*comment)});
                        }
                    });
                }
            });
        }
    });
    return markers;
}

// Each clip's texts: the markers whose frame it holds (the first clip in order that holds it;
// a marker no clip holds is passed over), then its clip names.
void attach_texts(const AafFile& file,
                  const AafObject& composition,
                  std::int64_t start,
                  double rate,
                  bool drop,
                  const std::vector<FrameSpan>& spans,
                  std::vector<Clip>& clips)
{
    const std::vector<PlacedMarker> markers = composition_markers(file, composition, start, rate);
    std::vector<std::optional<FrameRange>> ranges;
    ranges.reserve(spans.size());
    for (const FrameSpan& span : spans) {
        ranges.push_back(FrameRange{span.start_frame, span.end_frame});
    }
    std::vector<long long> frames;
    frames.reserve(markers.size());
    for (const PlacedMarker& marker : markers) {
        frames.push_back(marker.frame);
    }
    const std::vector<std::size_t> holders = first_ranges_holding(ranges, frames);
    for (std::size_t m = 0; m < markers.size(); ++m) {
        if (holders[m] != no_range) {
            clips[holders[m]].codes.push_back(
                {CodeKind::loc,
                 text::trim(markers[m].comment),
                 frames_to_timecode(static_cast<double>(markers[m].frame), rate, drop),
                 {}});
        }
    }
    ClipNames names(file);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!spans[i].component) {
            continue;
        }
        for (std::string& name : names.of(*spans[i].component)) {
            clips[i].codes.push_back({CodeKind::clip, std::move(name), {}, {}});
        }
    }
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
    // The composition's picture track runs at the edit's rate: the first picture slot with a
    // usable edit rate decides. Clips may reference media of any rate (96 fps sound slots,
    // 29.97 camera files in a 23.976 edit), so a vote over everything is only the fallback.
    std::optional<double> picture_rate;
    // Contained: a slot list that cannot be read leaves the vote to decide, which contains its
    // own failures.
    run_contained([&] {
        for (const AafObject& slot : slots_of(composition)) {
            if (!is_picture_slot(file, slot)) {
                continue;
            }
            const auto rate = edit_rate(file, slot);
            if (rate && *rate >= 1.0 && *rate <= 240.0) {
                picture_rate = *rate;
                return;
            }
        }
    });
    if (picture_rate) {
        const double rounded = round_decimal(*picture_rate, 6);
        return vote_frame_rate(std::span(&rounded, 1));
    }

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
    // Contained: the rate is a best-effort detection with 25.0 as its default; a failure ends
    // the visit, and every value kept before it still votes.
    run_contained([&] {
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
            // Contained: a damaged clip or referenced mob abandons only the rest of this slot's
            // components; the next picture slot may still be read.
            run_contained([&] {
                for (const AafObject& component : components_of(file, *segment)) {
                    collect(component);
                    const auto mob = referenced_mob(file, component);
                    if (!mob) {
                        continue;
                    }
                    // Thousands of clips reference the same few hundred mobs; a mob's values
                    // depend on the mob alone. A mob that fails part-way is not remembered, but
                    // the values read before the failure are kept.
                    if (const auto known = mob_values.find(mob->storage());
                        known != mob_values.end()) {
                        for (const double value : known->second) {
                            keep(value);
                        }
                        continue;
                    }
                    std::vector<double> values;
                    const auto add = [&](double value) {
                        values.push_back(value);
                        keep(value);
                    };
                    for (const AafObject& mob_slot : slots_of(*mob)) {
                        for (const double value : rate_values(file, mob_slot)) {
                            add(value);
                        }
                        if (const auto mob_segment = segment_of(mob_slot)) {
                            for (const double value : rate_values(file, *mob_segment)) {
                                add(value);
                            }
                        }
                    }
                    mob_values.emplace(mob->storage(), std::move(values));
                }
            });
        }
    });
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
    const std::vector<AafObject> compositions = file.top_level_compositions();
    if (compositions.empty()) {
        result.events.drop_frame = drop_frame_of_all_mobs(file);
        return result;
    }
    const AafObject& composition = compositions.front();
    const std::optional<bool> own_drop = composition_drop_frame(file, composition);
    const bool drop = own_drop ? *own_drop : drop_frame_of_all_mobs(file);
    result.events.drop_frame = drop;
    const double rate = detect_frame_rate(file, composition);
    const long long start = find_start_timecode(file, composition);
    result.frame_rate = rate;
    const std::vector<FrameSpan> spans = picture_spans(file, composition, start);
    for (const FrameSpan& span : spans) {
        result.events.clips.push_back(
            {frames_to_timecode(static_cast<double>(span.start_frame), rate, drop),
             frames_to_timecode(static_cast<double>(span.end_frame), rate, drop), rate});
        result.positions.push_back({span.start_frame, span.end_frame});
    }
    attach_texts(file, composition, start, rate, drop, spans, result.events.clips);
    return result;
}

SourceEvents extract_aaf_clips(const std::filesystem::path& source_file)
{
    return read_aaf_events(source_file).events;
}

} // namespace platewise::edit
