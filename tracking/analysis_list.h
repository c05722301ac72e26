// tracking/analysis_list.h: the analysis view's own state, without a window: every row of the
// last rebuild (all_tree_items), the search text (search_var), the rows the list shows and the
// info line (analysis_info). The Qt list model takes snapshots of it; the command-line companion
// prints it.
#pragma once
#include "tracking/analysis.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platewise::tracking {

class AnalysisList
{
public:
    using Rows = std::vector<AnalysisRow>;
    using Positions = std::vector<std::size_t>;

    // What the info line depends on besides the rows: whether a tracking list is chosen and
    // whether a date filter is set. Passed with every change, so the line always uses the
    // application's current values.
    struct InfoContext
    {
        bool has_tracking_list = false;
        bool filter_date_set = false;
    };

    // The end of a successful rebuild: the new rows, then the current search applied to them,
    // which also sets the info line.
    void show_rebuild(Rows rows, InfoContext context);

    // Empties the rows and the list (no tracking list, or a failed rebuild); the info line stays.
    void clear_rows();

    // A change of the search text, typed or set by the program: the list shows the rows whose
    // plate ID contains it (without regard to case), and the info line is updated.
    void set_search(std::string search_text, InfoContext context);

    const Rows& all_tree_items() const { return *rows_; }
    const std::string& search_var() const { return search_; }
    const std::string& analysis_info() const { return info_; }

    // The rows the list shows, in order: positions into all_tree_items().
    const Positions& shown() const { return *shown_; }

    // Shared, unchanging snapshots for a view: a change replaces them rather than altering
    // them, so a view keeps drawing what it took until it takes the new ones.
    std::shared_ptr<const Rows> rows_snapshot() const { return rows_; }
    std::shared_ptr<const Positions> shown_snapshot() const { return shown_; }
    // Grows with every change of the rows, the shown rows or the info line.
    std::uint64_t revision() const { return revision_; }

private:
    void apply_search(InfoContext context);

    std::shared_ptr<const Rows> rows_ = std::make_shared<const Rows>();
    std::string search_;
    std::shared_ptr<const Positions> shown_ = std::make_shared<const Positions>();
    std::string info_ = no_data_loaded;
    std::uint64_t revision_ = 0;
};

} // namespace platewise::tracking
