#include "tracking/analysis_list.h"

namespace platewise::tracking {

void AnalysisList::show_rebuild(std::vector<AnalysisRow> rows, InfoContext context)
{
    rows_ = std::move(rows);
    apply_search(context);
}

void AnalysisList::clear_rows()
{
    rows_.clear();
    shown_.clear();
}

void AnalysisList::set_search(std::string search_text, InfoContext context)
{
    search_ = std::move(search_text);
    apply_search(context);
}

void AnalysisList::apply_search(InfoContext context)
{
    shown_ = search_rows(rows_, search_);
    info_ = analysis_info_text(context.has_tracking_list, context.filter_date_set, rows_,
                               shown_.size());
}

} // namespace platewise::tracking
