// The folded export options' one line: what Export Files would write with the options as they
// stand.
#include "session/export_summary.h"

#include <gtest/gtest.h>

#include <functional>

namespace platewise::session {
namespace {

// Each case changes a state built from default preferences and compares the whole summary line,
// parts joined by middle dots.
TEST(ExportOptionsSummary, NamesWhatTheExportWouldWrite)
{
    const struct
    {
        const char* what;
        // Applies the case's option changes to the state before the summary is taken.
        std::function<void(AppState&)> set;
        const char* expected;
    } cases[] = {
        {"the SubCap alone", [](AppState&) {}, "SubCap"},
        {"with the handle suffix", [](AppState& s) { s.add_handle_suffix = true; },
         "SubCap with handle suffix"},
        {"one marker colour",
         [](AppState& s) {
             s.generate_resolve_markers = true;
             s.marker_color = "Cyan";
         },
         "SubCap \u00b7 Resolve markers (Cyan)"},
        {"grouped markers and their log",
         [](AppState& s) {
             s.generate_resolve_markers = true;
             s.group_handle_colors = true;
             s.generate_handle_log = true;
         },
         "SubCap \u00b7 Resolve markers (grouped by handle length) \u00b7 overview log"},
        {"the Avid list in one colour",
         [](AppState& s) {
             s.generate_avid_markers = true;
             s.avid_marker_color = "green";
         },
         "SubCap \u00b7 Avid markers (green)"},
        {"the Avid list by handle length",
         [](AppState& s) {
             s.generate_avid_markers = true;
             // The colour value "group" makes the Avid part read "by handle length" instead of
             // naming a colour.
             s.avid_marker_color = "group";
         },
         "SubCap \u00b7 Avid markers (by handle length)"},
        {"captions before there is a source", [](AppState& s) { s.generate_srt = true; },
         "SubCap \u00b7 SRT captions (start automatic)"},
        {"captions with a start of their own",
         [](AppState& s) {
             s.generate_srt = true;
             // The spaces around the entry do not appear in the expected summary, so the start
             // time is trimmed.
             s.srt_start_entry = " 00:59:20:00 ";
         },
         "SubCap \u00b7 SRT captions (start 00:59:20:00)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppState state = initial_state(StartupPreferences{});
        // Clearing the suffix first makes the bare case read SubCap alone; the suffix case turns
        // it back on.
        state.add_handle_suffix = false;
        c.set(state);
        EXPECT_EQ(export_options_summary(state), c.expected);
    }
}

} // namespace
} // namespace platewise::session
