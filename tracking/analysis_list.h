// tracking/analysis_list.h: the analysis view's own state, without a window: every row of the
// last rebuild (all_tree_items), the search text (search_var), the rows the list shows and the
// info line (analysis_info). The Qt list model reads it; the command-line companion prints it.
#pragma once
#include "tracking/analysis.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platewise::tracking {

class AnalysisList
{
public:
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
    void show_rebuild(std::vector<AnalysisRow> rows, InfoContext context);

    // Empties the rows and the list (no tracking list, or a failed rebuild); the info line stays.
    void clear_rows();

    // A change of the search text, typed or set by the program: the list shows the rows whose
    // plate ID contains it (without regard to case), and the info line is updated.
    void set_search(std::string search_text, InfoContext context);

    const std::vector<AnalysisRow>& all_tree_items() const { return rows_; }
    const std::string& search_var() const { return search_; }
    const std::string& analysis_info() const { return info_; }

    // The rows the list shows, in order: positions into all_tree_items().
    const std::vector<std::size_t>& shown() const { return shown_; }
    std::size_t shown_count() const { return shown_.size(); }
    const AnalysisRow& shown_row(std::size_t index) const { return rows_[shown_[index]]; }

private:
    void apply_search(InfoContext context);

    std::vector<AnalysisRow> rows_;
    std::string search_;
    std::vector<std::size_t> shown_;
    std::string info_ = "No data loaded";
};

} // namespace platewise::tracking
