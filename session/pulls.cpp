/*
 * Turns a pairing and its source events into pulls, and picks out the pulls to send again from a
 * change list. make_pulls groups the pairing rows by shot in cut order and merges each shot's
 * events on the same clip into one span of source frames. It numbers the plate's frames from the
 * start frame and the handles, and writes the handle-widened source range as timecode labels last.
 * select_repulls keeps the pulls of shots the change list flags, raises their versions and renames
 * their plates with the same plate_name used to create them.
 */
#include "session/pulls.h"

#include "edit/timecode.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace platewise::session {

namespace {

using exporting::Pull;

// Two events play the same clip when both name one and the names agree, else when their reels
// do: the rule the change list judges clips by, so a re-pull and its reason agree.
bool same_clip(const edit::SourceRange& a, const edit::SourceRange& b)
{
    // Clip names decide only when both events carry one; if either lacks a name, the reels are
    // compared instead.
    if (a.clip_name && b.clip_name) {
        return *a.clip_name == *b.clip_name;
    }
    return a.reel == b.reel;
}

// The events of one shot on one clip.
struct ClipSpan
{
    const edit::Clip* first = nullptr; // the first event's, naming the clip
    std::optional<long long> in;       // earliest source in
    std::optional<long long> out;      // latest source out, exclusive
    bool readable = true;              // every event's source timecodes were read
    double frame_rate = edit::default_frame_rate;
};

// Each shot with its rows, in order of first event.
struct ShotEvents
{
    std::string_view shot;
    std::vector<std::size_t> rows;
};

// The shot views point into the pairing's rows, so the pairing must outlive the result. Rows
// without a shot are skipped.
std::vector<ShotEvents> shots_in_cut_order(const Pairing& pairing)
{
    std::vector<ShotEvents> shots;
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(pairing.rows.size());
    for (std::size_t i = 0; i < pairing.rows.size(); ++i) {
        const PairingRow& row = pairing.rows[i];
        if (!row.shot) {
            continue;
        }
        // try_emplace inserts only on the first sight of a shot, recording its position; later
        // rows join that shot. Example: rows for A, B, A give A with rows [0, 2] and then B with
        // [1].
        const auto [at, inserted] = index.try_emplace(*row.shot, shots.size());
        if (inserted) {
            shots.push_back({*row.shot, {}});
        }
        shots[at->second].rows.push_back(i);
    }
    return shots;
}

bool labels_drop(double frame_rate, bool drop_frame)
{
    // Rounding maps 29.97 to 30 and 59.94 to 60. Only nominal rates of 30, 60 or 120 count in drop
    // frame, so 23.976 (nominal 24) gets non-drop labels even when flagged.
    const long nominal = std::lround(frame_rate);
    return drop_frame && (nominal == 30 || nominal == 60 || nominal == 120);
}

// The label of a frame count, with ";" before the frames of a drop-frame label: how an EDL and
// an ALE tell the reader which counting the label follows.
std::string label(long long frames, double frame_rate, bool drop)
{
    std::string text = edit::frames_to_timecode(static_cast<double>(frames), frame_rate, drop);
    if (drop) {
        // Only the last colon, the one before the frames, changes: "01:00:00:00" becomes
        // "01:00:00;00".
        const std::size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            text[colon] = ';';
        }
    }
    return text;
}

// The "* SOURCE FILE:" comment of an EDL event, where it has one.
std::optional<std::string> source_file_of(const edit::Clip& clip)
{
    constexpr std::string_view key = "source file:";
    for (const edit::CodeText& code : clip.codes) {
        // Comments shorter than the key cannot match. The comparison lowers only ASCII capitals,
        // so "SOURCE FILE:" and "Source File:" both match.
        if (code.kind != edit::CodeKind::comment || code.text.size() < key.size()) {
            continue;
        }
        bool matches = true;
        for (std::size_t i = 0; i < key.size() && matches; ++i) {
            const char c = code.text[i];
            matches = (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) == key[i];
        }
        if (matches) {
            std::string text = code.text.substr(key.size());
            const std::size_t start = text.find_first_not_of(" \t");
            // Blanks after the key are dropped. A comment with nothing after the key gives an
            // empty string, not none.
            return start == std::string::npos ? std::string() : text.substr(start);
        }
    }
    return std::nullopt;
}

std::string two_digits(int number)
{
    std::string text = std::to_string(number);
    // Numbers of two or more digits are kept whole: 7 gives "07", 123 gives "123".
    return text.size() < 2 ? "0" + text : text;
}

std::string three_digits(int number)
{
    std::string text = std::to_string(number);
    return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

// The frame numbers of a plate of `length` frames with these handles.
void number_frames(Pull& pull, long long start, long long length)
{
    pull.first_frame = start;
    // Example: start 1001, head 8, tail 8, length 50 give first 1001, cut_in 1009, cut_out 1058
    // and last 1066.
    pull.cut_in = start + pull.head;
    pull.cut_out = pull.cut_in + length - 1;
    pull.last_frame = pull.cut_out + pull.tail;
}

// The clip spans of one shot's events, in order of first event.
std::vector<ClipSpan> clip_spans(const Pairing& pairing,
                                 const edit::SourceRead& source,
                                 const std::vector<std::size_t>& rows)
{
    std::vector<ClipSpan> spans;
    const std::vector<edit::Clip>& clips = source.events.clips;
    for (const std::size_t index : rows) {
        // Rows number their events from 1. A number past the clip list, or an event without a
        // source range, adds nothing to any span.
        const std::size_t event = pairing.rows[index].number - 1;
        if (event >= clips.size() || !clips[event].source) {
            continue;
        }
        const edit::Clip& clip = clips[event];
        const edit::SourceRange& range = *clip.source;
        // Each event is compared with the first event of every span so far, so the search is
        // linear in the shot's clip count.
        auto span = std::find_if(spans.begin(), spans.end(), [&](const ClipSpan& s) {
            return same_clip(*s.first->source, range);
        });
        if (span == spans.end()) {
            span = spans.emplace(spans.end());
            span->first = &clip;
            // The span's rate is the clip's own, else the pairing's, else the default.
            span->frame_rate =
                clip.frame_rate.value_or(pairing.frame_rate.value_or(edit::default_frame_rate));
        }
        std::optional<long long> in;
        std::optional<long long> out;
        // A read made with source ranges carries the frames already; otherwise they are worked out
        // from the event.
        if (range.frames) {
            in = range.frames->start_frame;
            out = range.frames->end_frame;
        } else {
            const edit::EventFrames frames = edit::frames_of_event(source, event);
            in = frames.source_in;
            out = frames.source_out;
        }
        // An event without readable timecodes only marks the span. If no event in a span is
        // readable, its in and out stay empty.
        if (!in || !out) {
            span->readable = false;
            continue;
        }
        // The span widens to the earliest in and the latest out. Example: events covering 100–150
        // and 140–200 give 100–200, with out exclusive.
        if (!span->in || *in < *span->in) {
            span->in = in;
        }
        if (!span->out || *out > *span->out) {
            span->out = out;
        }
    }
    return spans;
}

} // namespace

std::string plate_name(std::string_view pattern,
                       std::string_view shot,
                       int plate_number,
                       int version)
{
    std::string name;
    name.reserve(pattern.size() + shot.size());
    // Example: "{shot}_PL{plate}_v{version}" with "SH010", plate 1, version 2 gives
    // "SH010_PL01_v002". Any other brace is copied one character at a time.
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        if (rest.starts_with("{shot}")) {
            name += shot;
            // Each placeholder is skipped by its own length: 6, 7 and 9 characters.
            i += 6;
        } else if (rest.starts_with("{plate}")) {
            name += two_digits(plate_number);
            i += 7;
        } else if (rest.starts_with("{version}")) {
            name += three_digits(version);
            i += 9;
        } else {
            name += pattern[i];
            ++i;
        }
    }
    return name;
}

std::vector<Pull> make_pulls(const Pairing& pairing,
                             const edit::SourceRead& source,
                             const OrderedMapIndex& handle_data,
                             const PullOptions& options)
{
    std::vector<Pull> pulls;
    const std::vector<ShotEvents> shots = shots_in_cut_order(pairing);
    // A shot gets one pull per clip, so at most one per event: growing past a guess would copy
    // every pull made so far.
    pulls.reserve(pairing.rows.size());
    for (const ShotEvents& shot : shots) {
        const std::string* handle_text = handle_data.find(shot.shot);
        const Handles handles = parse_handles(handle_text);
        // `base` holds what every plate of the shot shares (the shot, its handles and the handle
        // notes), and each plate's pull starts as a copy of it.
        Pull base;
        base.shot = shot.shot;
        base.head = handles.head;
        base.tail = handles.tail;
        if (!handles.given) {
            base.notes.emplace_back(pull_no_handles_note);
        } else if (!handles.readable) {
            base.notes.push_back("handles not read: " + *handle_text);
        }
        const std::vector<ClipSpan> spans = clip_spans(pairing, source, shot.rows);
        if (spans.empty()) {
            // Nothing to pull from; the plate's frame numbers still follow the cut's length.
            long long length = 0;
            for (const std::size_t index : shot.rows) {
                length += pairing.rows[index].frames.value_or(0);
            }
            base.plate = plate_name(options.plate_pattern, base.shot, 1, 1);
            base.frame_rate = pairing.frame_rate.value_or(edit::default_frame_rate);
            base.drop_frame = labels_drop(base.frame_rate, pairing.drop_frame);
            base.notes.emplace_back(no_source_range_note);
            number_frames(base, options.start_frame, length);
            pulls.push_back(std::move(base));
            continue;
        }
        for (std::size_t s = 0; s < spans.size(); ++s) {
            const ClipSpan& span = spans[s];
            Pull& pull = pulls.emplace_back(base);
            pull.plate_number = static_cast<int>(s + 1);
            pull.plate = plate_name(options.plate_pattern, pull.shot, pull.plate_number, 1);
            const edit::SourceRange& range = *span.first->source;
            pull.reel = range.reel;
            pull.clip = range.clip_name;
            pull.source_file = source_file_of(*span.first);
            pull.frame_rate = span.frame_rate;
            // The drop-frame flag comes from the source's events here, whereas a shot without
            // spans takes the pairing's flag.
            pull.drop_frame = labels_drop(span.frame_rate, source.events.drop_frame);
            if (spans.size() > 1) {
                pull.notes.push_back("shot plays " + std::to_string(spans.size()) +
                                     " clips: plate " + std::to_string(s + 1) + " of " +
                                     std::to_string(spans.size()));
            }
            if (!span.in || !span.out) {
                pull.notes.emplace_back("source timecode not read");
                // With no readable range the plate gets handle frame numbers for a length of zero
                // and no source labels.
                number_frames(pull, options.start_frame, 0);
                continue;
            }
            // Out is exclusive, so the length is out minus in: in 86400 and out 86448 give 48
            // frames.
            const long long length = *span.out - *span.in;
            number_frames(pull, options.start_frame, length);
            if (!span.readable) {
                pull.notes.emplace_back("an event's source timecode not read");
            }
            const long long in = *span.in - pull.head;
            // `out` stays one past the last frame, now with the tail included.
            const long long out = *span.out + pull.tail;
            // Labels wrap at 24 hours and do not go below zero: such a range is left without
            // labels rather than written as another stretch of the tape.
            const long long day =
                edit::timecode_to_frames("24:00:00:00", pull.frame_rate, pull.drop_frame);
            if (in < 0 || out >= day) {
                pull.notes.push_back("source range with handles beyond the timecode day (" +
                                     label(*span.in, pull.frame_rate, pull.drop_frame) + " - " +
                                     std::to_string(pull.head) + " to " +
                                     label(*span.out, pull.frame_rate, pull.drop_frame) + " + " +
                                     std::to_string(pull.tail) + ")");
                continue;
            }
            pull.source_in = label(in, pull.frame_rate, pull.drop_frame);
            pull.source_out = label(out, pull.frame_rate, pull.drop_frame);
        }
    }
    return pulls;
}

namespace {

// The first whole number in a version text ("v003", "3", "version 12"); none without one.
std::optional<int> version_number(const std::string& text)
{
    // Digits accumulate until the first non-digit after them: "v003" gives 3 and "version 12b4"
    // gives 12. Once the value passes 100000, a further digit yields none.
    std::optional<int> number;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            if (number.value_or(0) > 100'000) {
                return std::nullopt; // no plate gets this far; a longer run is not a version
            }
            number = number.value_or(0) * 10 + digit;
        } else if (number) {
            break;
        }
    }
    return number;
}

std::string repull_reason(const ChangeRow& row)
{
    // A new shot's reason is "new", whatever its notes say.
    if (row.status == ChangeStatus::new_shot) {
        return "new";
    }
    std::string reason;
    for (const std::string& note : row.notes) {
        std::string part;
        // Notes starting with "head short" or "tail short" are kept as written, with their counts.
        // "different clip" becomes "other clip", and other notes are dropped. Example: "head short
        // 14" and "tail short 3" give "head short 14, tail short 3". If no note matches, the
        // reason is empty.
        if (note.starts_with("head short") || note.starts_with("tail short")) {
            part = note;
        } else if (note.starts_with("different clip")) {
            part = "other clip";
        }
        if (!part.empty()) {
            reason += (reason.empty() ? "" : ", ") + part;
        }
    }
    return reason;
}

} // namespace

std::vector<Pull> select_repulls(std::vector<Pull> pulls,
                                 const ChangeList& changes,
                                 const PullOptions& options,
                                 const OrderedMapIndex* list_versions)
{
    std::unordered_map<std::string_view, const ChangeRow*> rows;
    rows.reserve(changes.rows.size());
    for (const ChangeRow& row : changes.rows) {
        // For a shot that appears twice, emplace keeps the first row.
        rows.emplace(row.shot, &row);
    }
    std::vector<Pull> kept;
    // Pulls keep their order. Every plate of a multi-clip shot is judged by the shot's single row,
    // and shots missing from the change list are dropped.
    for (Pull& pull : pulls) {
        const auto found = rows.find(pull.shot);
        if (found == rows.end()) {
            continue;
        }
        const ChangeRow& row = *found->second;
        if (row.status != ChangeStatus::needs_pull && row.status != ChangeStatus::new_shot) {
            continue;
        }
        if (row.status == ChangeStatus::new_shot) {
            pull.version = 1;
        } else {
            std::optional<int> previous;
            if (list_versions != nullptr) {
                if (const std::string* text = list_versions->find(pull.shot)) {
                    previous = version_number(*text);
                }
            }
            // Example: a list text of "v003" gives version 4; with no list, or no number in the
            // text, the version is 2.
            pull.version = previous.value_or(1) + 1;
        }
        pull.reason = repull_reason(row);
        // The plate keeps its number, so PL02 stays PL02 and only the version part changes.
        pull.plate = plate_name(options.plate_pattern, pull.shot, pull.plate_number, pull.version);
        kept.push_back(std::move(pull));
    }
    return kept;
}

} // namespace platewise::session
