#include "session/change_list.h"

#include "core/atomic_file.h"
#include "core/text.h"
#include "export/csv_field.h"

#include <algorithm>
#include <unordered_map>

namespace platewise::session {

namespace {

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string signed_frames(long long frames)
{
    return frames > 0 ? "+" + std::to_string(frames) : std::to_string(frames);
}

} // namespace

const char* to_string(ChangeStatus status)
{
    switch (status) {
    case ChangeStatus::new_shot:
        return "new";
    case ChangeStatus::omitted:
        return "omitted";
    case ChangeStatus::unchanged:
        return "unchanged";
    case ChangeStatus::moved:
        return "moved";
    case ChangeStatus::trimmed:
        return "trimmed within handles";
    case ChangeStatus::needs_pull:
        return "needs pull";
    case ChangeStatus::changed:
        return "changed";
    }
    return "";
}

Handles parse_handles(const std::string* text)
{
    Handles handles;
    if (text == nullptr) {
        return handles;
    }
    std::string lower;
    for (const char c : *text) {
        lower += ascii_lower(c);
    }
    const std::string_view trimmed = text::trim_view(lower);
    if (trimmed.empty() || trimmed == "-" || trimmed == "none" || trimmed == "n/a" ||
        trimmed == "na") {
        return handles;
    }
    handles.given = true;
    // The numbers of the text, each with the letter right before it ("l8 r12": l and r).
    struct Number
    {
        long long value = 0;
        char tag = 0;
    };
    std::vector<Number> numbers;
    for (std::size_t i = 0; i < trimmed.size();) {
        if (!is_digit(trimmed[i])) {
            ++i;
            continue;
        }
        Number number;
        if (i > 0 && (trimmed[i - 1] == 'l' || trimmed[i - 1] == 'r')) {
            number.tag = trimmed[i - 1];
        }
        while (i < trimmed.size() && is_digit(trimmed[i])) {
            // No handle runs to a million frames; more digits only make the text unreadable.
            if (number.value > 1'000'000) {
                handles.readable = false;
                return {0, 0, true, false};
            }
            number.value = number.value * 10 + (trimmed[i] - '0');
            ++i;
        }
        numbers.push_back(number);
    }
    if (numbers.size() == 1) {
        // One side named ("l12", "r8") is that end's handle only, as the tracking rules count
        // it; a bare count is the handle at each end.
        const Number& number = numbers[0];
        handles.head = number.tag == 'r' ? 0 : number.value;
        handles.tail = number.tag == 'l' ? 0 : number.value;
        return handles;
    }
    if (numbers.size() == 2) {
        // "r12 l8" names the tail first.
        const bool swapped = numbers[0].tag == 'r' && numbers[1].tag == 'l';
        handles.head = numbers[swapped ? 1 : 0].value;
        handles.tail = numbers[swapped ? 0 : 1].value;
        return handles;
    }
    return {0, 0, true, false};
}

namespace {

// The events of one clip within one cut's events of a shot.
struct ClipGroup
{
    const edit::SourceRange* range = nullptr; // the first event's, naming the clip
    std::optional<long long> in;              // earliest source in
    std::optional<long long> out;             // latest source out
    std::string in_tc;
    std::string out_tc;
    bool readable = true; // every event's source timecodes could be read
};

// Two ranges play the same clip: the clip names agree when both cuts give one, else the reels.
bool same_clip(const edit::SourceRange& a, const edit::SourceRange& b)
{
    if (a.clip_name && b.clip_name) {
        return *a.clip_name == *b.clip_name;
    }
    return a.reel == b.reel;
}

struct SideFacts
{
    ShotSide side;
    std::vector<ClipGroup> groups; // in order of first event
};

SideFacts side_of(const ComparedCut& cut, const std::vector<std::size_t>& rows)
{
    SideFacts facts;
    ShotSide& side = facts.side;
    const bool drop = cut.source.events.drop_frame;
    const std::vector<edit::Clip>& clips = cut.source.events.clips;
    std::optional<long long> earliest_in;
    std::optional<long long> latest_out;
    for (const std::size_t index : rows) {
        const PairingRow& row = cut.pairing.rows[index];
        side.events.push_back(row.number);
        side.record_length += row.frames.value_or(0);
        const edit::Clip* clip = row.number - 1 < clips.size() ? &clips[row.number - 1] : nullptr;
        // The event's frames as read with the cut; a label that is not a timecode leaves that
        // figure out and the row notes it, instead of failing the comparison.
        const edit::EventFrames frames =
            clip != nullptr
                ? edit::frames_of_event(cut.source, row.number - 1)
                : edit::read_event_frames(edit::Clip{row.in_tc, row.out_tc, std::nullopt}, drop);
        const std::optional<long long>& in = frames.record_in;
        const std::optional<long long>& out = frames.record_out;
        if (side.record_in.empty() || (in && (!earliest_in || *in < *earliest_in))) {
            side.record_in = row.in_tc;
            earliest_in = in;
        }
        if (side.record_out.empty() || (out && (!latest_out || *out > *latest_out))) {
            side.record_out = row.out_tc;
            latest_out = out;
        }
        if (clip == nullptr || !clip->source) {
            continue;
        }
        const edit::SourceRange& range = *clip->source;
        auto group = std::find_if(facts.groups.begin(), facts.groups.end(),
                                  [&](const ClipGroup& g) { return same_clip(*g.range, range); });
        if (group == facts.groups.end()) {
            group = facts.groups.emplace(facts.groups.end());
            group->range = &range;
            group->in_tc = range.in_tc;
            group->out_tc = range.out_tc;
        }
        std::optional<long long> source_in;
        std::optional<long long> source_out;
        if (range.frames) {
            source_in = range.frames->start_frame;
            source_out = range.frames->end_frame;
        } else {
            source_in = frames.source_in;
            source_out = frames.source_out;
        }
        if (!source_in || !source_out) {
            group->readable = false;
            continue;
        }
        if (!group->in || *source_in < *group->in) {
            group->in = source_in;
            group->in_tc = range.in_tc;
        }
        if (!group->out || *source_out > *group->out) {
            group->out = source_out;
            group->out_tc = range.out_tc;
        }
    }
    side.record_in_frame = earliest_in;
    side.clips = facts.groups.size();
    return facts;
}

void show_group(ShotSide& side, const ClipGroup& group)
{
    side.clip = group.range->display_name();
    side.source_in = group.in_tc;
    side.source_out = group.out_tc;
    side.source_in_frame = group.in;
    side.source_out_frame = group.out;
}

// The two cuts play the same clip in these groups: by the rule above, or, where the clip was
// renamed between the cuts (a shot code written into or taken out of its name), on the same
// reel over overlapping source timecodes. Two takes of one camera roll never overlap.
bool same_clip_across_cuts(const ClipGroup& earlier, const ClipGroup& later)
{
    if (same_clip(*earlier.range, *later.range)) {
        return true;
    }
    return !earlier.range->reel.empty() && earlier.range->reel == later.range->reel && earlier.in &&
           earlier.out && later.in && later.out && *earlier.in < *later.out &&
           *later.in < *earlier.out;
}

// The two groups to compare: the first clip of the new cut that the old cut plays too, else
// each cut's first clip.
std::pair<const ClipGroup*, const ClipGroup*> compared_groups(const SideFacts& old_facts,
                                                              const SideFacts& new_facts)
{
    for (const ClipGroup& group : new_facts.groups) {
        for (const ClipGroup& earlier : old_facts.groups) {
            if (same_clip_across_cuts(earlier, group)) {
                return {&earlier, &group};
            }
        }
    }
    return {&old_facts.groups.front(), &new_facts.groups.front()};
}

void judge_by_record(ChangeRow& row)
{
    const ShotSide& old_side = *row.old_side;
    const ShotSide& new_side = *row.new_side;
    row.notes.emplace_back(record_only_note);
    if (old_side.record_length == new_side.record_length) {
        row.status = ChangeStatus::unchanged;
        return;
    }
    row.status = ChangeStatus::changed;
    row.notes.push_back("record length " + std::to_string(old_side.record_length) + " \u2192 " +
                        std::to_string(new_side.record_length));
}

void judge(ChangeRow& row, const SideFacts& old_facts, const SideFacts& new_facts)
{
    ShotSide& old_side = *row.old_side;
    ShotSide& new_side = *row.new_side;
    if (old_side.record_in_frame && new_side.record_in_frame) {
        row.record_move = *new_side.record_in_frame - *old_side.record_in_frame;
    }
    if (old_facts.groups.empty() || new_facts.groups.empty()) {
        judge_by_record(row);
        return;
    }
    const auto [old_group, new_group] = compared_groups(old_facts, new_facts);
    show_group(old_side, *old_group);
    show_group(new_side, *new_group);
    for (const SideFacts* facts : {&old_facts, &new_facts}) {
        if (facts->groups.size() > 1) {
            const bool is_old = facts == &old_facts;
            row.notes.push_back((is_old ? "old cut plays " : "new cut plays ") +
                                std::to_string(facts->groups.size()) + " clips: compared " +
                                (is_old ? *old_side.clip : *new_side.clip));
        }
    }
    if (!same_clip_across_cuts(*old_group, *new_group)) {
        row.status = ChangeStatus::needs_pull;
        row.notes.push_back("different clip (" + *old_side.clip + " \u2192 " + *new_side.clip +
                            ")");
        return;
    }
    if (!old_group->in || !old_group->out || !new_group->in || !new_group->out) {
        row.notes.emplace_back("source timecode not read");
        judge_by_record(row);
        return;
    }
    const long long head = *old_group->in - *new_group->in;
    const long long tail = *new_group->out - *old_group->out;
    row.head = head;
    row.tail = tail;
    if (head == 0 && tail == 0) {
        row.status =
            row.record_move.value_or(0) != 0 ? ChangeStatus::moved : ChangeStatus::unchanged;
        return;
    }
    const Handles handles = parse_handles(row.handles ? &*row.handles : nullptr);
    if (!handles.given) {
        row.notes.emplace_back(no_handles_note);
    } else if (!handles.readable) {
        row.notes.push_back("handles not read: " + *row.handles);
    }
    if (head <= handles.head && tail <= handles.tail) {
        row.status = ChangeStatus::trimmed;
        return;
    }
    row.status = ChangeStatus::needs_pull;
    if (head > handles.head) {
        row.notes.push_back("head short " + std::to_string(head - handles.head));
    }
    if (tail > handles.tail) {
        row.notes.push_back("tail short " + std::to_string(tail - handles.tail));
    }
}

// Each shot of a cut with the rows it is on, in order of first appearance.
struct ShotRows
{
    std::vector<std::pair<std::string_view, std::vector<std::size_t>>> shots;
    std::unordered_map<std::string_view, std::size_t> index;
};

ShotRows shot_rows(const Pairing& pairing)
{
    ShotRows found;
    found.index.reserve(pairing.rows.size());
    for (std::size_t i = 0; i < pairing.rows.size(); ++i) {
        const PairingRow& row = pairing.rows[i];
        if (!row.shot) {
            continue;
        }
        const auto [at, inserted] = found.index.try_emplace(*row.shot, found.shots.size());
        if (inserted) {
            found.shots.emplace_back(*row.shot, std::vector<std::size_t>{});
        }
        found.shots[at->second].second.push_back(i);
    }
    return found;
}

// Moves the omitted rows (from `new_rows` on, in the earlier cut's order) each behind the
// new row whose index plus one `after` gives for it (0: before them all).
void place_omitted_rows(std::vector<ChangeRow>& rows,
                        std::size_t new_rows,
                        const std::vector<std::size_t>& after)
{
    // The omitted rows behind each place, in the earlier cut's order.
    std::vector<std::vector<std::size_t>> behind(new_rows + 1);
    for (std::size_t i = 0; i < after.size(); ++i) {
        behind[after[i]].push_back(new_rows + i);
    }
    std::vector<ChangeRow> placed;
    placed.reserve(rows.size());
    for (std::size_t place = 0; place <= new_rows; ++place) {
        if (place > 0) {
            placed.push_back(std::move(rows[place - 1]));
        }
        for (const std::size_t omitted : behind[place]) {
            placed.push_back(std::move(rows[omitted]));
        }
    }
    rows = std::move(placed);
}

} // namespace

ChangeList compare_cuts(const ComparedCut& old_cut,
                        const ComparedCut& new_cut,
                        const OrderedMapIndex& handle_data)
{
    const ShotRows old_shots = shot_rows(old_cut.pairing);
    const ShotRows new_shots = shot_rows(new_cut.pairing);
    ChangeList list;
    list.rows.reserve(new_shots.shots.size() + old_shots.shots.size());
    const auto start_row = [&](std::string_view shot) -> ChangeRow& {
        ChangeRow& row = list.rows.emplace_back();
        row.shot = shot;
        if (const std::string* handle = handle_data.find(shot)) {
            row.handles = *handle;
        }
        return row;
    };
    for (const auto& [shot, rows] : new_shots.shots) {
        ChangeRow& row = start_row(shot);
        SideFacts new_facts = side_of(new_cut, rows);
        const auto old_entry = old_shots.index.find(shot);
        if (old_entry == old_shots.index.end()) {
            row.status = ChangeStatus::new_shot;
            if (!new_facts.groups.empty()) {
                show_group(new_facts.side, new_facts.groups.front());
            }
            row.new_side = std::move(new_facts.side);
            continue;
        }
        SideFacts old_facts = side_of(old_cut, old_shots.shots[old_entry->second].second);
        row.old_side = old_facts.side;
        row.new_side = new_facts.side;
        judge(row, old_facts, new_facts);
    }
    // Each omitted shot goes where the earlier cut had it: after the row of the nearest shot
    // before it that both cuts hold (first when none does), so a change list read top to bottom
    // follows the cut. `after` holds, for each row from here on, that row's index plus one.
    const std::size_t new_rows = list.rows.size();
    std::vector<std::size_t> after;
    std::size_t anchor = 0; // 0: before every new row
    for (const auto& [shot, rows] : old_shots.shots) {
        if (const auto kept = new_shots.index.find(shot); kept != new_shots.index.end()) {
            anchor = kept->second + 1;
            continue;
        }
        after.push_back(anchor);
        ChangeRow& row = start_row(shot);
        row.status = ChangeStatus::omitted;
        SideFacts old_facts = side_of(old_cut, rows);
        if (!old_facts.groups.empty()) {
            show_group(old_facts.side, old_facts.groups.front());
        }
        row.old_side = std::move(old_facts.side);
    }
    place_omitted_rows(list.rows, new_rows, after);
    for (const ChangeRow& row : list.rows) {
        ++list.counts[static_cast<std::size_t>(row.status)];
    }
    return list;
}

std::string change_summary(const ChangeList& list)
{
    std::string summary =
        std::to_string(list.rows.size()) + (list.rows.size() == 1 ? " shot" : " shots");
    const auto add = [&](ChangeStatus status, const char* one, const char* many) {
        const std::size_t count = list.count(status);
        if (count != 0) {
            summary += " \u00b7 " + std::to_string(count) + " " + (count == 1 ? one : many);
        }
    };
    add(ChangeStatus::new_shot, "new", "new");
    add(ChangeStatus::omitted, "omitted", "omitted");
    add(ChangeStatus::moved, "moved", "moved");
    add(ChangeStatus::trimmed, "trimmed within handles", "trimmed within handles");
    add(ChangeStatus::needs_pull, "needs a pull", "need a pull");
    add(ChangeStatus::changed, "changed", "changed");
    return summary;
}

namespace {

std::string source_text(const std::optional<ShotSide>& side)
{
    if (!side || !side->source_in || !side->source_out) {
        return {};
    }
    std::string text = side->clip.value_or(std::string());
    if (!text.empty()) {
        text += ' ';
    }
    return text + *side->source_in + "-" + *side->source_out;
}

std::string joined_notes(const ChangeRow& row)
{
    std::string text;
    for (const std::string& note : row.notes) {
        if (!text.empty()) {
            text += "; ";
        }
        text += note;
    }
    return text;
}

std::string optional_frames(const std::optional<long long>& frames, bool with_plus)
{
    if (!frames) {
        return {};
    }
    return with_plus ? signed_frames(*frames) : std::to_string(*frames);
}

std::string cell(const ChangeRow& row, std::size_t column, bool with_plus)
{
    switch (column) {
    case 0:
        return row.shot;
    case 1:
        return to_string(row.status);
    case 2:
        return optional_frames(row.head, with_plus);
    case 3:
        return optional_frames(row.tail, with_plus);
    case 4:
        return row.handles.value_or(std::string());
    case 5:
        return source_text(row.old_side);
    case 6:
        return source_text(row.new_side);
    case 7:
        return optional_frames(row.record_move, with_plus);
    case 8:
        return joined_notes(row);
    default:
        return {};
    }
}

// The columns that hold frame counts: numbers in the CSV file, so a spreadsheet can sort them.
bool is_number_column(std::size_t column)
{
    return column == 2 || column == 3 || column == 7;
}

} // namespace

std::string change_cell(const ChangeRow& row, std::size_t column)
{
    return cell(row, column, true);
}

std::string change_list_csv(const ChangeList& list)
{
    std::string out = "\xEF\xBB\xBF"; // UTF-8 byte-order mark: see the header
    const auto end_line = [&] { out += "\r\n"; };
    for (std::size_t column = 0; column < std::size(change_columns); ++column) {
        if (column != 0) {
            out += ',';
        }
        exporting::append_csv_field(out, change_columns[column], false);
    }
    end_line();
    for (const ChangeRow& row : list.rows) {
        for (std::size_t column = 0; column < std::size(change_columns); ++column) {
            if (column != 0) {
                out += ',';
            }
            exporting::append_csv_field(out, cell(row, column, false), is_number_column(column));
        }
        end_line();
    }
    return out;
}

void write_change_list_csv(const std::filesystem::path& path, const ChangeList& list)
{
    write_file_atomically(path, change_list_csv(list));
}

} // namespace platewise::session
