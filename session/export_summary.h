// session/export_summary.h: the folded "Export Files" section's one line: what Export Files
// would write now, as the check boxes, drop-downs and enabling rules leave it.
#pragma once
#include "session/app_state.h"

#include <string>

namespace platewise::session {

// "SubCap with handle suffix · Resolve markers (Blue) · overview log · Avid markers (red) ·
// SRT captions (start automatic)": the SubCap always, then each output that is on and enabled,
// with the choice that tells it apart. The Resolve markers read "(grouped by handle length)"
// when grouped; the Avid list "(by handle length)" when grouped.
std::string export_options_summary(const AppState& state);

} // namespace platewise::session
