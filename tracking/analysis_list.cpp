/*
 * Holds the analysis view's rows, search text, shown positions and info line. Each change swaps in
 * a new shared vector, so existing snapshots stay unchanged, and increments revision_.
 */
#include "tracking/analysis_list.h"

namespace platewise::tracking {

void AnalysisList::show_rebuild(Rows rows, InfoContext context)
{
    rows_ = std::make_shared<const Rows>(std::move(rows));
    apply_search(context);
}

void AnalysisList::clear_rows()
{
    rows_ = std::make_shared<const Rows>();
    shown_ = std::make_shared<const Positions>();
    ++revision_;
}

void AnalysisList::set_search(std::string search_text, InfoContext context)
{
    search_ = std::move(search_text);
    apply_search(context);
}

void AnalysisList::apply_search(InfoContext context)
{
    // Positions index into *rows_, so they are recomputed whenever rows_ is replaced.
    shown_ = std::make_shared<const Positions>(search_rows(*rows_, search_));
    info_ = analysis_info_text(context.has_tracking_list, context.filter_date_set, *rows_,
                               shown_->size());
    ++revision_;
}

} // namespace platewise::tracking
