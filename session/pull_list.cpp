/*
 * Builds a pull list from the application state. It first checks that the pairing, and for a
 * re-pull the change list, has something to show. It then gets the source events with their source
 * ranges, applies the pairing's rate, makes the pulls and renders the requested files in memory as
 * name and content pairs. write_pull_files puts those files on disk one after another.
 */
#include "session/pull_list.h"

#include "core/atomic_file.h"
#include "edit/source_reader.h"
#include "edit/timeline_rate.h"

#include <algorithm>
#include <optional>

namespace platewise::session {

PullList make_pull_list(const AppState& state, const PullListRequest& request)
{
    // The tab's own summary becomes the error message, so the caller shows why there is nothing to
    // pull.
    if (!state.pairing.shows_list || !state.pairing.source) {
        throw Error(state.pairing.summary);
    }
    if (request.repull && !state.changes.shows_list) {
        throw Error(state.changes.summary);
    }
    // The comparison has read the source with its ranges already; else it is read again here.
    // Either way the events are those the pairing was made from.
    std::optional<edit::SourceRead> read;
    // `read` only owns a fresh read when the comparison kept none; `ranged` refers either to the
    // comparison's stored read or to that fresh one.
    const edit::SourceRead& ranged =
        state.changes.new_source
            ? *state.changes.new_source
            : read.emplace(edit::read_source_events(std::filesystem::path(state.source_file),
                                                    edit::SourceRanges::read));
    std::optional<edit::SourceRead> rated;
    // `rated` likewise owns the rate-converted copy only when the pairing carries a rate;
    // otherwise `source` is the ranged read itself.
    const edit::SourceRead& source =
        state.pairing.rate ? rated.emplace(edit::apply_timeline_rate(ranged, state.pairing.rate))
                           : ranged;
    const OrderedMapIndex handles(state.handle_data);
    PullList list;
    list.pulls = make_pulls(state.pairing.pairing, source, handles, request.options);
    if (request.repull) {
        list.pulls = select_repulls(std::move(list.pulls), state.changes.list, request.options);
    }
    list.messages = exporting::pulls_left_out(list.pulls);
    const std::string base = edit::source_base_name(std::filesystem::path(state.source_file));
    if (request.ale) {
        list.files = exporting::pulls_ale_files(base, list.pulls, request.heading);
    }
    // Only pulls that got source labels have `source_in` set; pulls without a range, or whose
    // range falls outside the timecode day, leave it empty.
    const bool any_range = std::any_of(list.pulls.begin(), list.pulls.end(),
                                       [](const auto& p) { return p.source_in.has_value(); });
    // The pull EDL is skipped when no pull has a labelled range, since it would have no events.
    if (request.edl && any_range) {
        list.files.push_back({base + std::string(exporting::pulls_edl_suffix),
                              exporting::pulls_edl_text(base + " PULLS", list.pulls)});
    }
    if (request.sheet) {
        list.files.push_back({base + std::string(exporting::pulls_csv_suffix),
                              exporting::pulls_csv_text(list.pulls)});
    }
    return list;
}

void write_pull_files(const std::filesystem::path& folder,
                      const std::vector<exporting::PullFile>& files)
{
    for (const exporting::PullFile& file : files) {
        // A failure throws out of the loop, so the files already written stay on disk and the
        // later ones are not attempted.
        write_file_atomically(folder / file.name, file.content);
    }
}

} // namespace platewise::session
