/*
 * Table-driven tests pin down the tracking rules that read shot lists. parse_excel_date turns
 * text, serials and date cells into a calendar day. cleaned_shot_name drops placeholder shot
 * names. is_vfx_entry and normalise_prefix match names against a prefix, and is_shot_heading
 * recognises the heading of the shot column. Each test walks an array of cases under SCOPED_TRACE,
 * so a failure names its case while the rest still run.
 */
#include "core/text.h"
#include "tracking/tracking_table.h"
#include "tracking/word_scan.h"

#include <gtest/gtest.h>

namespace platewise::tracking {
namespace {

// Gives the ISO text of a date, or the word none when there is no date, so both successes and
// failures to parse compare as plain strings.
std::string describe(const std::optional<CalendarDate>& date)
{
    return date ? format_date_iso(*date) : "none";
}

TEST(ParseExcelDate, ReadsTextsSerialsAndDateCells)
{
    struct Case
    {
        const char* what;
        CellValue value;
        const char* expected;
    };
    // Only four-digit years, one separator used throughout and no surrounding white space are
    // accepted. For 03/04/2024 both readings fit and day first wins, giving 3 April; 03-13-2024
    // has no month 13, so it falls back to month first. Numbers count days from 1899-12-30, so
    // serial 1 is 1899-12-31 and -1 is 1899-12-29. Fractions are floored, so -0.5 also lands on
    // 1899-12-29. A number written as text is not read as a serial.
    const Case cases[] = {
        {"year first", std::string("2024-03-05"), "2024-03-05"},
        {"day first with slashes", std::string("5/3/2024"), "2024-03-05"},
        {"month 13 falls to month first", std::string("03-13-2024"), "2024-03-13"},
        {"day first wins when both fit", std::string("03/04/2024"), "2024-04-03"},
        {"month-first slash", std::string("04/13/2024"), "2024-04-13"},
        {"year first with slashes", std::string("2024/3/5"), "2024-03-05"},
        {"leap day", std::string("29-02-2024"), "2024-02-29"},
        {"year 1", std::string("01-01-0001"), "0001-01-01"},
        {"leading space", std::string(" 05-03-2024"), "none"},
        {"trailing space", std::string("05-03-2024 "), "none"},
        {"full stops", std::string("05.03.2024"), "none"},
        {"time part", std::string("2024-3-5 10:00"), "none"},
        {"no 29 February in 2023", std::string("29-02-2023"), "none"},
        {"year 0", std::string("01-01-0000"), "none"},
        {"two-digit year", std::string("05-03-24"), "none"},
        {"three-digit day", std::string("005-03-2024"), "none"},
        {"mixed separators", std::string("05-03/2024"), "none"},
        {"Arabic-Indic digits", std::string("\xd9\xa5-03-2024"), "none"},
        {"a number as text", std::string("45000"), "none"},
        {"empty text", std::string(""), "none"},
        {"missing", Missing{}, "none"},
        {"date cell keeps its date", DateTime{2024, 3, 5, 23, 59, 59}, "2024-03-05"},
        {"serial 1", std::int64_t{1}, "1899-12-31"},
        {"serial 45000", std::int64_t{45000}, "2023-03-15"},
        {"fraction keeps the day", 45000.75, "2023-03-15"},
        {"negative serial", std::int64_t{-1}, "1899-12-29"},
        {"negative fraction rounds down", -0.5, "1899-12-29"},
        {"past year 9999", 1e9, "none"},
        {"far negative", -1e9, "none"},
        {"boolean", true, "none"},
    };
    for (const Case& c : cases) {
        // Labels every failed expectation with the case's description; the loop carries on through
        // the remaining cases.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(parse_excel_date(c.value)), c.expected);
    }
}

TEST(CleanedShotName, DropsPlaceholdersAndTrims)
{
    struct Case
    {
        CellValue value;
        std::optional<std::string> expected;
    };
    // Placeholder words are refused in any letter case and after trimming, but only when they fill
    // the whole cell, so n/a shot is kept. TBD is not a placeholder. Numeric cells become their
    // text, so 8.0 gives 8.
    const Case cases[] = {
        {std::string("Shot_010 "), "Shot_010"},
        {std::string("\xc2\xa0Shot_010\xe3\x80\x80"), "Shot_010"}, // no-break and ideographic
        {std::string("N/A"), std::nullopt},
        {std::string("  null  "), std::nullopt},
        {std::string("nan"), std::nullopt},
        {std::string("NONE"), std::nullopt},
        {std::string("#N/A"), std::nullopt},
        {std::string("   "), std::nullopt},
        {Missing{}, std::nullopt},
        {std::string("TBD"), "TBD"},
        {std::int64_t{1001}, "1001"},
        {8.0, "8"},
        {std::string("n/a shot"), "n/a shot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cell_text(c.value));
        // Each case gets a fresh table whose shot column is the second of two, so the call must
        // read row 0 column 1 and never the Notes cell beside it.
        TrackingTable table;
        table.columns = {"Notes", "Shot"};
        table.shot_column = 1;
        table.rows = {{std::string("x"), c.value}};
        EXPECT_EQ(cleaned_shot_name(table, 0), c.expected);
    }
}

TEST(VfxEntry, ComparesTheNormalisedPrefixLiterally)
{
    struct Case
    {
        const char* name;
        const char* prefix;
        bool expected;
    };
    // The prefix is trimmed and given a trailing underscore unless it already has one. The name
    // must then start with it literally, regardless of letter case, accented capitals included:
    // abcd_010 fails against abc_, and ab* is no wildcard. A prefix that is empty after trimming
    // matches every name.
    const Case cases[] = {
        {"ABC_010_0020", "abc", true},  {"abc_x", "abc", true},       {"abcd_010", "abc", false},
        {"xabc_010", "abc", false},     {"abc_010", "  abc  ", true}, {"abc_010", "abc_", true},
        {"abc.010", "abc.", false},                                // becomes "abc._"
        {"abc._010", "abc.", true},     {"abX_010", "ab*", false}, // no wildcards
        {"ÉCLAIR_010", "éclair", true}, {"anything", "", true},       {"anything", "   ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.prefix);
        EXPECT_EQ(is_vfx_entry(c.name, c.prefix), c.expected);
    }
    // A blank prefix normalises to an empty string rather than a lone underscore, which is why the
    // empty prefix above matches anything.
    EXPECT_EQ(normalise_prefix(" abc "), "abc_");
    EXPECT_EQ(normalise_prefix("abc_"), "abc_");
    EXPECT_EQ(normalise_prefix(""), "");
}

TEST(ShotHeading, NamesTheShotAsAWhole)
{
    struct Case
    {
        const char* heading; // as written in the cell
        bool expected;
    };
    // A heading counts only when, trimmed and lower-cased, it is one of the known names in full.
    // White space between the words may be any kind or none, but other characters break the match,
    // so Shot_Name, Shots and Plate ID 2 are refused.
    const Case cases[] = {
        {"Shot", true},
        {"Shot Name", true},
        {"shot code", true},
        {"SHOT ID", true},
        {"Shot #", true},
        {"Shot No", true},
        {"Shot No.", true},
        {"VFX Shot Name", true},
        {"vfx shot #", true},
        {"Plate ID", true},
        {"VFX Plate ID", true},
        {"VFX ID", true},
        {"ShotName", true},               // no white space between the words
        {"plateid", true},                // likewise
        {"vfx\t  shot\xc2\xa0no.", true}, // any white space, Unicode included
        {"  Shot Name  ", true},          // trimmed first
        {"Shot list for reel 1", false},
        {"Shots", false},
        {"Shot Tag", false},
        {"Shot_Name", false},
        {"Shot No .", false},
        {"VFX", false},
        {"ID", false},
        {"Plate", false},
        {"Show Name", false},
        {"Plate ID 2", false},
        {"New Shot", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        // The test trims and lower-cases the heading itself and then decodes it, so
        // is_shot_heading receives code points and can treat the no-break space as white space.
        const std::string lowered = text::to_lower(text::trim(c.heading));
        EXPECT_EQ(is_shot_heading(decode_code_points(lowered)), c.expected);
    }
}

} // namespace
} // namespace platewise::tracking
