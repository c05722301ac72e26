/*
 * Tests the date filter controls. populate_date_dropdown sets the check box, the dropdown and the
 * filter date from the pull dates and the auto-enable preference. toggle_date_fields and
 * on_date_selected then change the filter as the box is switched and a date picked, and
 * requested_filter_date reads a date from the shown text. Each test builds an AppState, calls
 * these functions and compares the resulting fields.
 */
#include "session/date_controls.h"

#include <gtest/gtest.h>

namespace platewise::session {
namespace {

// Dates are listed newest first and shown as DD-MM-YYYY, so jan12 appears as "12-01-2024".
constexpr tracking::CalendarDate jan12{2024, 1, 12};
constexpr tracking::CalendarDate jan5{2024, 1, 5};

// The six values the date controls show, for comparing one state with another.
struct Shown
{
    bool date_filter_var;
    bool check_enabled;
    bool dropdown_enabled;
    std::vector<std::string> choices;
    std::string shown_text;
    std::optional<tracking::CalendarDate> filter_date;
    // The defaulted equality lets one EXPECT_EQ compare all six fields and report the whole state
    // on failure.
    bool operator==(const Shown&) const = default;
};

Shown shown(const AppState& state)
{
    // This is aggregate initialisation, so the values must stay in Shown's field order.
    return {state.date_filter_var, state.enabled.date_check, state.enabled.date_dropdown,
            state.date_choices,    state.date_dropdown_text, state.filter_date};
}

AppState with_dates(const std::vector<tracking::CalendarDate>& dates, bool auto_enable)
{
    AppState state;
    // Set before populating, since the expected states show this flag decides whether the box
    // starts on.
    state.auto_enable_date_filter = auto_enable;
    populate_date_dropdown(state, dates);
    return state;
}

TEST(DateControls, StartByTheNumberOfPullDates)
{
    struct Case
    {
        const char* what;
        std::vector<tracking::CalendarDate> dates;
        bool auto_enable;
        Shown expected;
    };
    // Several dates enable the box, but only auto-enable sets the filter to the newest. One date
    // or none leaves everything disabled, even with auto-enable on.
    const Case cases[] = {
        {"several dates, auto-enable on",
         {jan12, jan5},
         true,
         {true, true, true, {"12-01-2024", "05-01-2024"}, "12-01-2024", jan12}},
        {"several dates, auto-enable off",
         {jan12, jan5},
         false,
         {false, true, false, {"12-01-2024", "05-01-2024"}, "12-01-2024", std::nullopt}},
        {"one date",
         {jan5},
         true,
         {false, false, false, {"05-01-2024"}, "05-01-2024", std::nullopt}},
        {"no dates", {}, true, {false, false, false, {}, "", std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(with_dates(c.dates, c.auto_enable)), c.expected);
    }

    // Nothing of the last list carries over.
    AppState state = with_dates({jan12, jan5}, true);
    // Repopulating with no dates clears the previous choices, text and filter.
    populate_date_dropdown(state, {});
    EXPECT_EQ(shown(state), (Shown{false, false, false, {}, "", std::nullopt}));
}

TEST(DateControls, SwitchingAndPicking)
{
    // Auto-enable off: switching the check box on filters on the shown newest date.
    AppState state = with_dates({jan12, jan5}, false);
    state.date_filter_var = true;
    toggle_date_fields(state);
    EXPECT_TRUE(state.enabled.date_dropdown);
    EXPECT_EQ(state.filter_date, jan12);

    state.date_dropdown_text = "05-01-2024";
    on_date_selected(state);
    EXPECT_EQ(state.filter_date, jan5);

    // Unparsable or empty text clears the filter instead of keeping the last date.
    state.date_dropdown_text = "not a date";
    on_date_selected(state);
    EXPECT_EQ(state.filter_date, std::nullopt);
    state.date_dropdown_text = "";
    on_date_selected(state);
    EXPECT_EQ(state.filter_date, std::nullopt);

    state.date_dropdown_text = "05-01-2024";
    // Switching off clears the filter even though the text still holds a valid date.
    state.date_filter_var = false;
    toggle_date_fields(state);
    EXPECT_FALSE(state.enabled.date_dropdown);
    EXPECT_EQ(state.filter_date, std::nullopt);

    // Without choices, switching on changes nothing but the value.
    AppState empty = with_dates({}, true);
    empty.date_filter_var = true;
    toggle_date_fields(empty);
    EXPECT_FALSE(empty.enabled.date_dropdown);
    EXPECT_EQ(empty.filter_date, std::nullopt);
}

TEST(DateControls, RequestedFilterDateReadsTheShownTextWhileTheBoxIsOn)
{
    struct Case
    {
        bool on;
        const char* text;
        std::optional<tracking::CalendarDate> expected;
    };
    // Surrounding spaces are trimmed and single-digit fields are accepted, but year-first order is
    // rejected.
    const Case cases[] = {
        {true, "12-01-2024", jan12},
        {true, " 5-1-2024 ", jan5}, // spaces around it are not part of the date
        {true, "", std::nullopt},
        {true, "2024-01-12", std::nullopt},  // not DD-MM-YYYY
        {false, "12-01-2024", std::nullopt}, // the box is off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.on ? "on, " : "off, ") + c.text);
        AppState state;
        state.date_filter_var = c.on;
        state.date_dropdown_text = c.text;
        EXPECT_EQ(requested_filter_date(state), c.expected);
    }
}

} // namespace
} // namespace platewise::session
