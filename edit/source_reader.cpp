#include "edit/source_reader.h"

#include "core/text.h"
#include "edit/aaf/aaf_reader.h"
#include "edit/edl_reader.h"
#include "edit/subcap_reader.h"
#include "edit/timecode.h"

namespace platewise::edit {

namespace {

SourceRead read_edl(const std::filesystem::path& source_file, SourceRanges ranges)
{
    SourceRead result;
    result.reader = SourceKind::edl;
    result.events = edit::extract_edl_clips(source_file, ranges);
    // A file without events fails above, and every clip carries the one rate of the file.
    result.frame_rate = result.events.clips.front().frame_rate;
    return result;
}

SourceRead read_aaf(const std::filesystem::path& source_file, SourceRanges ranges)
{
    edit::AafReadResult aaf = edit::read_aaf_events(source_file, ranges);
    SourceRead result;
    result.reader = SourceKind::aaf;
    result.events = std::move(aaf.events);
    // None for a file without a top-level composition: no rate is detected then.
    result.frame_rate = aaf.frame_rate;
    result.positions = std::move(aaf.positions);
    return result;
}

SourceRead read_subcap(const std::filesystem::path& source_file)
{
    SubcapSource subcap = read_subcap_file(source_file);
    SourceRead result;
    result.reader = SourceKind::subcap;
    result.events.clips = std::move(subcap.clips);
    result.events.drop_frame = false;
    result.encoding = std::move(subcap.encoding);
    return result;
}

} // namespace

const char* to_string(SourceKind kind)
{
    switch (kind) {
    case SourceKind::edl:
        return "edl";
    case SourceKind::aaf:
        return "aaf";
    case SourceKind::subcap:
        return "subcap";
    }
    return "subcap";
}

std::string source_extension(const std::filesystem::path& source_file)
{
    return text::to_lower(source_file.filename().extension().string());
}

std::string source_base_name(const std::filesystem::path& source_file)
{
    return source_file.filename().stem().string();
}

namespace {

// A label's frame count, or none with the reason kept when it is not a timecode.
std::optional<long long> frames_of_label(const std::string& label,
                                         double frame_rate,
                                         bool drop_frame,
                                         HeapOptional<std::string>* error)
{
    try {
        return timecode_to_frames(label, frame_rate, drop_frame);
    } catch (const TimecodeError& failure) {
        // Not a timecode: the event says so where it is used (a warning in the pairing, the
        // one message of an output that needs it).
        if (error != nullptr && !*error) {
            error->emplace() = failure.what();
        }
        return std::nullopt;
    }
}

SourceRead read_any(const std::filesystem::path& source_file, SourceRanges ranges)
{
    const std::string extension = source_extension(source_file);
    if (extension == ".txt") {
        return read_subcap(source_file);
    }
    if (extension == ".edl") {
        return read_edl(source_file, ranges);
    }
    if (extension == ".aaf") {
        return read_aaf(source_file, ranges);
    }
    // Unknown or no extension: each reader in turn; any failure of the first two only means
    // "not this kind of file".
    try {
        return read_edl(source_file, ranges);
    } catch (const std::exception&) {
    }
    try {
        return read_aaf(source_file, ranges);
    } catch (const std::exception&) {
    }
    return read_subcap(source_file);
}

} // namespace

EventFrames read_event_frames(const Clip& clip, bool drop_frame)
{
    EventFrames frames;
    const double rate = clip.frame_rate.value_or(default_frame_rate);
    frames.record_in = frames_of_label(clip.in_tc, rate, drop_frame, &frames.record_error);
    frames.record_out = frames_of_label(clip.out_tc, rate, drop_frame, &frames.record_error);
    if (clip.source && !clip.source->frames) {
        frames.source_in = frames_of_label(clip.source->in_tc, rate, drop_frame, nullptr);
        frames.source_out = frames_of_label(clip.source->out_tc, rate, drop_frame, nullptr);
    }
    return frames;
}

EventFrames frames_of_event(const SourceRead& source, std::size_t index)
{
    if (source.frames.size() == source.events.clips.size()) {
        return source.frames[index];
    }
    return read_event_frames(source.events.clips[index], source.events.drop_frame);
}

void read_event_frames(SourceRead& source)
{
    source.frames.clear();
    source.frames.reserve(source.events.clips.size());
    for (const Clip& clip : source.events.clips) {
        source.frames.push_back(read_event_frames(clip, source.events.drop_frame));
    }
}

SourceRead read_source_events(const std::filesystem::path& source_file, SourceRanges ranges)
{
    SourceRead read = read_any(source_file, ranges);
    read_event_frames(read);
    return read;
}

} // namespace platewise::edit
