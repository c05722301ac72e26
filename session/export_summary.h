// session/export_summary.h: the folded "Export Files" section's one line: what Export Files
// would write now, as the check boxes, drop-downs and enabling rules leave it.
#pragma once
#include "session/app_state.h"

#include <string>

namespace platewise::session {

// "SubCap with handle suffix · Resolve markers (Blue) · overview log · Avid markers (red) ·
// SRT captions (start 01:00:00:00)": the SubCap always, then each output the export would
// write, with the choice that tells it apart. The Resolve markers read "(grouped by handle
// length)" when grouped; the Avid list "(by handle length)" when grouped; the SRT start is the
// Start field's, or its proposal ("automatic" before there is a source).
std::string export_options_summary(const AppState& state);

} // namespace platewise::session
