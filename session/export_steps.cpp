#include "session/export_steps.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace platewise::session {

VfxSelection select_vfx_entries(const tracking::TrackingTable& table,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date,
                                const OrderedMap& handle_data)
{
    return select_vfx_entries(
        std::make_shared<const tracking::RowHandles>(
            std::make_shared<const tracking::TableFacts>(tracking::make_table_facts(table)),
            handle_data),
        prefix, filter_date);
}

VfxSelection select_vfx_entries(std::shared_ptr<const tracking::RowHandles> handles,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date)
{
    VfxSelection selection;
    selection.handles = std::move(handles);
    const tracking::TableFacts& facts = *selection.handles->facts;
    selection.distinct_names = facts.distinct_names;
    const bool date_filtering = filter_date.has_value() && facts.has_date_column;
    const std::string wanted = tracking::lowered_prefix(prefix);
    // A set beside the ordered list: a list with a length per plate must not cost a search of
    // every length found so far for each plate.
    std::unordered_set<std::string_view> seen_handles;
    for (std::size_t row = 0; row < facts.rows.size(); ++row) {
        const tracking::RowFacts& fact = facts.rows[row];
        if (!fact.name || (date_filtering && fact.date != filter_date) ||
            !fact.lowered_name.starts_with(wanted)) {
            continue;
        }
        const std::string* handle = selection.handles->of_row[row];
        selection.vfx_shotnames.push_back(*fact.name);
        selection.name_handles.push_back(handle);
        selection.name_ids.push_back(fact.name_id);
        if (facts.has_length_column) {
            selection.name_lengths.push_back(fact.length ? &*fact.length : nullptr);
            selection.name_handle_frames.push_back(selection.handles->frames_of_row[row]);
        }
        if (handle != nullptr && seen_handles.insert(*handle).second) {
            selection.handle_texts.push_back(*handle);
        }
    }
    return selection;
}

OrderedMap narrow_handle_groups(const OrderedMap& handle_groups,
                                bool filter_date_set,
                                const std::vector<std::string>& handle_texts)
{
    if (!filter_date_set || handle_groups.empty()) {
        return handle_groups;
    }
    OrderedMap narrowed;
    for (const auto& entry : handle_groups) {
        if (std::find(handle_texts.begin(), handle_texts.end(), entry.first) !=
            handle_texts.end()) {
            narrowed.push_back(entry);
        }
    }
    return narrowed;
}

std::optional<std::string> count_question(std::size_t n, std::size_t m)
{
    const std::string counts =
        " VFX entries (" + std::to_string(n) + ") than source clips (" + std::to_string(m) + ").";
    if (n > m) {
        return "More" + counts +
               "\n\nExtra VFX entries will be ignored.\n\nDo you want to continue?";
    }
    if (n < m) {
        return "Fewer" + counts +
               "\n\nExtra source clips will have empty names.\n\nDo you want to continue?";
    }
    return std::nullopt;
}

std::string unreadable_list_text(const std::filesystem::path& file, const std::string& detail)
{
    const std::string name = file.filename().string();
    // The reader's reason without its own "Cannot read the workbook "{name}": ", which would
    // say the name and the failure a second time.
    std::string reason = detail;
    constexpr std::string_view reader_start = "Cannot read the workbook \"";
    if (reason.rfind(reader_start, 0) == 0) {
        const std::size_t end = reason.find("\": ", reader_start.size());
        if (end != std::string::npos) {
            reason.erase(0, end + 3);
        }
    }
    std::error_code error;
    const bool exists = std::filesystem::exists(file, error);
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // That it is no workbook at all ("it is not a readable zip archive (...)", "it is neither
    // an .xlsx nor an .xls workbook") is said in the user's words, without the archive
    // library's; any other reason of the reader (a sheet too large, a format too old to read)
    // is the cause itself.
    const bool from_reader = reason.size() != detail.size();
    const bool not_a_workbook = reason.rfind("it is not ", 0) == 0 ||
                                reason.rfind("it is neither ", 0) == 0 ||
                                reason.rfind("it is a zip archive but not", 0) == 0;
    std::string cause;
    if (!exists) {
        cause = "the file is not there any more (moved, renamed or deleted)";
    } else if (from_reader && !not_a_workbook) {
        cause = reason;
    } else if (extension == ".xlsx" || extension == ".xls") {
        cause = "the file is damaged or is not an Excel workbook";
    } else {
        cause = "the file is damaged or is not a tracking list Platewise reads";
    }
    std::string text = "Platewise cannot read the tracking list \"" + name + "\": " + cause + ".";
    if (exists && !from_reader && !detail.empty()) {
        text += "\n\n" + detail; // not the workbook reader's: its own words, whatever they are
    }
    return text;
}

namespace {

// What one kind of warning means for the files and their import. A kind without an entry (one
// added later) is still listed, under its own name.
struct WarningMeaning
{
    PairingWarning warning;
    const char* one;  // after the count: "cue overlaps the one before"
    const char* many; // "cues overlap the one before"
    const char* meaning;
};

constexpr WarningMeaning warning_meanings[] = {
    {PairingWarning::zero_length, "event has zero length", "events have zero length",
     "their cues start and end on the same frame; caption imports skip or refuse them"},
    // Media Composer's caption import stops reading at the first cue that starts before the
    // previous one ends: every later cue is lost.
    {PairingWarning::overlaps_previous, "cue overlaps the one before",
     "cues overlap the one before", "Media Composer stops importing captions at the first overlap"},
    {PairingWarning::no_shot, "event has no shot", "events have no shot",
     "their captions are written empty and no marker is written for them (more events than "
     "shot names)"},
    {PairingWarning::unknown_timecode, "event has an unknown timecode",
     "events have an unknown timecode",
     "their cues carry that text as written and the import refuses them; no marker is "
     "written for them"},
    {PairingWarning::repeated_shot, "event shares its shot with another",
     "events share their shot with another", "the same shot name marks more than one event"},
    {PairingWarning::no_shot_code, "event names no shot code", "events name no shot code",
     "they receive no shot, so their captions are written empty and no marker is written "
     "for them"},
    {PairingWarning::two_shot_codes, "event names two shot codes", "events name two shot codes",
     "each receives the first shot its texts name: check that it is the right one"},
    {PairingWarning::code_names_other_shot, "event's own code names another shot",
     "events' own codes name another shot",
     "each of those cues will carry a name its own event contradicts"},
    {PairingWarning::length_differs, "event differs in length from its shot in the list",
     "events differ in length from their shots in the list",
     "the list and the cut may no longer match: check the pairing"},
    {PairingWarning::frame_beyond_rate, "event has a frame beyond the rate",
     "events have frames beyond the rate",
     "the timeline rate in use is not the edit's: every length and marker is off; choose the "
     "edit's rate on the Pairing tab"},
};

struct WarningCount
{
    std::size_t count = 0;
    std::string counted; // "3 cues overlap the one before"
    std::string which;   // "events 2, 57, 76", "… and 6 more" after the tenth
    std::string meaning;
};

// At most ten of the names or numbers, then how many more: "2, 57, 76 \u2026 and 6 more".
constexpr std::size_t listed_at_most = 10;
std::string first_ten(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < listed_at_most; ++i) {
        text += (i > 0 ? ", " : "") + items[i];
    }
    if (items.size() > listed_at_most) {
        text += " \u2026 and " + std::to_string(items.size() - listed_at_most) + " more";
    }
    return text;
}

std::vector<WarningCount> count_warnings(const Pairing& pairing)
{
    std::vector<WarningCount> counts;
    std::vector<std::string> numbers;
    for (const PairingWarning warning : pairing_warnings) {
        std::size_t count = 0;
        numbers.clear();
        for (const PairingRow& row : pairing.rows) {
            if (row.has(warning)) {
                ++count;
                if (numbers.size() <= listed_at_most) {
                    numbers.push_back(std::to_string(row.number));
                }
            }
        }
        if (count == 0) {
            continue;
        }
        // Only the first eleven numbers were kept: the rest is counted.
        numbers.resize(std::min(numbers.size(), listed_at_most));
        std::string which = (count == 1 ? "event " : "events ") + first_ten(numbers);
        if (count > listed_at_most) {
            which += " \u2026 and " + std::to_string(count - listed_at_most) + " more";
        }
        WarningCount entry{count, std::to_string(count) + " ", std::move(which), {}};
        const auto known =
            std::find_if(std::begin(warning_meanings), std::end(warning_meanings),
                         [&](const WarningMeaning& meaning) { return meaning.warning == warning; });
        if (known != std::end(warning_meanings)) {
            entry.counted += count == 1 ? known->one : known->many;
            entry.meaning = known->meaning;
        } else {
            entry.counted += std::string(count == 1 ? "event: " : "events: ") + to_string(warning);
        }
        counts.push_back(std::move(entry));
    }
    // Pairing by code, the list's shots that no event names: nothing is written for them.
    const std::vector<std::string>& missing = pairing.unpaired_shots;
    if (pairing.paired_by == PairBy::code && !missing.empty()) {
        counts.push_back({missing.size(),
                          std::to_string(missing.size()) +
                              (missing.size() == 1 ? " list shot is" : " list shots are") +
                              " not in the edit",
                          first_ten(missing), "no caption and no marker are written for them"});
    }
    return counts;
}

} // namespace

std::optional<std::string> warnings_question(const Pairing& pairing)
{
    const std::vector<WarningCount> counts = count_warnings(pairing);
    if (counts.empty() && !pairing.wrong_list) {
        return std::nullopt;
    }
    std::string text(warnings_question_start);
    if (pairing.wrong_list) {
        text += "\u2022 " + std::string(wrong_list_text) + "\n";
    }
    for (const WarningCount& entry : counts) {
        text += "\u2022 " + entry.counted + " (" + entry.which + ")";
        if (!entry.meaning.empty()) {
            text += ": " + entry.meaning;
        }
        text += "\n";
    }
    text += "\nThe Pairing tab shows these rows tinted, with their notes.\n\nExport anyway?";
    return text;
}

std::string warnings_counts(const Pairing& pairing)
{
    std::string text;
    for (const WarningCount& entry : count_warnings(pairing)) {
        text += (text.empty() ? "" : ", ") + entry.counted;
    }
    return text;
}

std::string overwrite_question(const std::vector<std::string>& existing_names)
{
    std::string text(overwrite_question_start);
    for (std::size_t i = 0; i < existing_names.size(); ++i) {
        if (i > 0) {
            text += "\n";
        }
        text += "\u2022 " + existing_names[i];
    }
    text += "\n\nDo you want to continue?";
    return text;
}

} // namespace platewise::session
