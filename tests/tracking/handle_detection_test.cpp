/*
 * Tests the handle detection done on tracking sheets, from single cells up to whole sheets.
 * looks_like_handle decides whether one cell reads as a handle length. sort_handles and
 * choose_handle_sheet cover ordering and sheet choice. detect_handles_in_sheet takes rows of cells
 * and finds a header row, a shot column and a handle column, then fills one HandleDetection. That
 * result holds an outcome, a report line, a spec, suffix settings, colour groups and per-shot
 * data. Sheets are written inline with the small cell helpers below, and each test compares whole
 * fields of the result.
 */
#include "tracking/handle_detection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platewise::tracking {
namespace {

// Builds a text cell, so that sheets below read like tables of strings.
CellValue t(const char* text)
{
    return CellValue{std::string(text)};
}
// Builds an integer cell; detection keeps it apart from the text with the same digits, so 8 and
// "8" count as two values.
CellValue n(std::int64_t number)
{
    return CellValue{number};
}
// A default CellValue is a blank cell, which is never a handle and never a value.
const CellValue empty{};

using Outcome = HandleDetection::Outcome;

TEST(LooksLikeHandle, AcceptsTheNumericAndSideForms)
{
    // The accepted forms are counts of up to three digits, and two counts joined by +, x in either
    // case, / or runs of spaces. A count may take an f or frame(s) suffix, or l/r side labels, and
    // none-like words are accepted too; surrounding spaces are ignored.
    const char* accepted[] = {
        "8",          "24",
        "999",        "8+8",
        "8 + 8",      "12x12",
        "12X12",      "8/8",
        "8 8",        "8  8",
        "10f",        "10 F",
        "10 frames",  "10frame",
        "8+8 frames", "l8",
        "L: 8",       "l.8 r.8",
        "r 12 l 12",  "l:.8",
        "none",       "N/A",
        "na",         "-",
        " 8 ",        "\xd9\xa8+\xd9\xa8", // Arabic-Indic eights
    };
    for (const char* text : accepted) {
        // Names the failing text in the test output, since one loop covers many cases.
        SCOPED_TRACE(text);
        EXPECT_TRUE(looks_like_handle(t(text)));
    }
    // Each rejected text breaks one rule: 1000 has four digits, 8.0 has a decimal point, 8-8 uses
    // a hyphen, 8+8+8 has three counts, and l8r8 lacks a space between its sides.
    const char* rejected[] = {
        "",       "  ",     "nan", "1000", "8.0", "8-8",  "8 fr",  "8+8+8", "l8r8",
        "l8, r8", "left 8", "8+",  "x8",   "l",   "l.:8", "8 f 8", "fr",    "8 ff",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(looks_like_handle(t(text)));
    }
    // Number cells follow the text rules: 12 passes, 1000 is too long and the fraction 8.5 is no
    // count.
    EXPECT_TRUE(looks_like_handle(n(12)));
    EXPECT_FALSE(looks_like_handle(n(1000)));
    EXPECT_FALSE(looks_like_handle(CellValue{8.5}));
    EXPECT_FALSE(looks_like_handle(empty));
}

TEST(SortHandles, PutsTheSpecialTextsFirstThenCodePointOrder)
{
    // Special texts lead, then comparison is by characters rather than numeric value: "10" and
    // "12" precede "8" because '1' sorts before '8'.
    EXPECT_EQ(sort_handles({"10", "8", "none", "12"}),
              (std::vector<std::string>{"none", "10", "12", "8"}));
    EXPECT_EQ(sort_handles({"8", "12", "N/A"}), (std::vector<std::string>{"N/A", "12", "8"}));
    // "-" and "NA" go first; the rest keep code point order, so digits precede uppercase,
    // uppercase precedes lowercase, and "8" precedes its longer form "8+8".
    EXPECT_EQ(sort_handles({"a", "B", "-", "NA", "8+8", "8"}),
              (std::vector<std::string>{"-", "NA", "8", "8+8", "B", "a"}));
    // Non-ASCII sorts after ASCII, by code point.
    EXPECT_EQ(sort_handles({"\xc3\xa9", "z"}), (std::vector<std::string>{"z", "\xc3\xa9"}));
}

TEST(ChooseHandleSheet, WantsPullsSpelledExactly)
{
    // Only the exact name "Pulls" is chosen; a different case or a leading space falls back to the
    // first sheet, index 0.
    EXPECT_EQ(choose_handle_sheet({"Notes", "Pulls"}), 1u);
    EXPECT_EQ(choose_handle_sheet({"Overview", "pulls"}), 0u);
    EXPECT_EQ(choose_handle_sheet({"Overview", " Pulls"}), 0u);
    EXPECT_EQ(choose_handle_sheet({"PULLS"}), 0u);
}

TEST(DetectHandles, ReportsTheFiveOutcomes)
{
    // One row per scenario, holding the sheet and the expected value of each field
    // detect_handles_in_sheet fills.
    struct Case
    {
        const char* what;
        std::vector<CellRow> sheet;
        Outcome outcome;
        const char* line;
        std::optional<std::string> spec;
        int suffix;
        bool suffix_enabled;
    };
    // Blank cells and a padded " nan " give no usable values. One distinct value sets a spec with
    // suffix 0, and several distinct values set suffix 1 with no spec. The suffix is enabled in
    // both cases, but stays off when no value is found.
    const Case cases[] = {
        {"no handle column",
         {{t("Shot"), t("Date")}, {t("abc_010"), t("x")}},
         Outcome::no_handle_column,
         "No handle data found.",
         std::nullopt,
         0,
         false},
        {"handle column without values",
         {{t("Shot"), t("Handles")}, {t("abc_010"), empty}, {t("abc_020"), t(" nan ")}},
         Outcome::no_usable_values,
         "No handle information found in selected tracking list\nHandles from column B 'Handles'",
         std::nullopt,
         0,
         false},
        {"one common length",
         {{t("Shot"), t("Handles")}, {t("abc_010"), n(8)}, {t("abc_020"), n(8)}},
         Outcome::common_length,
         "Common handle length detected: 8\nHandles from column B 'Handles'",
         "8",
         0,
         true},
        {"common length keeps its untrimmed text",
         {{t("Shot"), t("Handles")}, {t("abc_010"), t(" 8+8 ")}},
         Outcome::common_length,
         "Common handle length detected:  8+8 \nHandles from column B 'Handles'",
         " 8+8 ",
         0,
         true},
        {"several lengths in order of appearance",
         {{t("Shot"), t("Handles")},
          {t("abc_010"), n(10)},
          {t("abc_020"), n(8)},
          {t("abc_030"), t("none")},
          {t("abc_040"), n(12)},
          {t("abc_050"), n(8)}},
         Outcome::several_lengths,
         "Multiple handle lengths detected: 10, 8, none, 12\nHandles from column B 'Handles'",
         std::nullopt,
         1,
         true},
        {"a number and its text are two values",
         {{t("Shot"), t("Handles")}, {t("abc_010"), n(8)}, {t("abc_020"), t("8")}},
         Outcome::several_lengths,
         "Multiple handle lengths detected: 8, 8\nHandles from column B 'Handles'",
         std::nullopt,
         1,
         true},
        {"a whole real equals the whole number",
         {{t("Shot"), t("Handles")}, {t("abc_010"), n(8)}, {t("abc_020"), CellValue{8.0}}},
         Outcome::common_length,
         "Common handle length detected: 8\nHandles from column B 'Handles'",
         "8",
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HandleDetection result = detect_handles_in_sheet(c.sheet);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.handle_info, c.line);
        EXPECT_EQ(result.detected_handle_spec, c.spec);
        EXPECT_EQ(result.add_handle_suffix, c.suffix);
        EXPECT_EQ(result.handle_suffix_enabled, c.suffix_enabled);
        // Colour groups exist exactly when several lengths are found.
        EXPECT_EQ(result.handle_groups.has_value(), c.outcome == Outcome::several_lengths);
    }
}

TEST(DetectHandles, ColoursTheSortedLengths)
{
    // The lengths none, 10, 8 and 12 are sorted as none, 10, 12, 8 and coloured in that sorted
    // order.
    const std::vector<CellRow> sheet = {{t("Shot"), t("Handles")},
                                        {t("abc_010"), n(10)},
                                        {t("abc_020"), n(8)},
                                        {t("abc_030"), t("none")},
                                        {t("abc_040"), n(12)}};
    const HandleDetection result = detect_handles_in_sheet(sheet);
    ASSERT_TRUE(result.handle_groups);
    EXPECT_EQ(*result.handle_groups,
              (OrderedMap{{"none", "Blue"}, {"10", "Cyan"}, {"12", "Green"}, {"8", "Yellow"}}));

    // Seventeen lengths: the seventeenth in sorted order shares "Blue" with the first.
    std::vector<CellRow> many = {{t("Shot"), t("Handles")}};
    // Values 10 to 26 have two digits each, so text order equals numeric order and position 16
    // holds "26".
    for (int i = 10; i < 27; ++i) {
        many.push_back({t("abc"), n(i)});
    }
    const HandleDetection wrapped = detect_handles_in_sheet(many);
    ASSERT_TRUE(wrapped.handle_groups);
    ASSERT_EQ(wrapped.handle_groups->size(), 17u);
    EXPECT_EQ((*wrapped.handle_groups)[15].second, "Cream");
    EXPECT_EQ((*wrapped.handle_groups)[16], (std::pair<std::string, std::string>{"26", "Blue"}));

    // 8 and "8" share a text form: one entry, first position, the later colour.
    const std::vector<CellRow> twins = {
        {t("Shot"), t("Handles")}, {t("a"), n(8)}, {t("b"), t("8")}};
    // Both cells give the text "8", so they merge into one group. It keeps the first position and
    // takes the colour assigned to the later value.
    EXPECT_EQ(*detect_handles_in_sheet(twins).handle_groups, (OrderedMap{{"8", "Cyan"}}));
}

TEST(DetectHandles, RecordsTrimmedHandleDataByShotName)
{
    // The shot name is read from column B and the handle from column C, with both trimmed in
    // handle_data.
    const std::vector<CellRow> sheet = {
        {t("Vendor"), t("Shot Name"), t("Handles (frames)")},
        {t("x"), t(" abc_010 "), t(" 8 ")},
        {t("x"), t("abc_020"), n(12)},
        {t("x"), t("abc_010"), n(10)}, // a repeated name replaces, keeping its first position
        {t("x"), t("   "), n(16)},     // a name that trims to nothing is skipped
        {t("x"), empty, n(16)},
        {t("x"), t("abc_030"), empty},
    };
    const HandleDetection result = detect_handles_in_sheet(sheet);
    // The repeat of abc_010 replaces 8 with 10 but stays first. Rows without a name are left out
    // here, yet their 16 still appears in the report line, where " 8 " keeps its padding.
    EXPECT_EQ(result.handle_data, (OrderedMap{{"abc_010", "10"}, {"abc_020", "12"}}));
    EXPECT_EQ(result.handle_info, "Multiple handle lengths detected:  8 , 12, 10, 16\n"
                                  "Handles from column C 'Handles (frames)'");
}

TEST(DetectHandles, FindsTheHeaderRowAndColumnsByTheirWords)
{
    struct Case
    {
        const char* what;
        std::vector<CellRow> sheet;
        OrderedMap handle_data;
        const char* line;
    };
    // The header may follow title rows. PlateID and "VFX Shot #" name the shot column, while
    // shot_name and "Pull ID" do not. Without a header, the line omits the heading and the text
    // "Head/Tail" is still not counted as a length. Under a header, a column is only chosen by its
    // heading.
    const Case cases[] = {
        {"title rows above the header are skipped",
         {{t("Show title")},
          {empty},
          {t("Plate ID"), t("Pull date"), t("Handle")},
          {t("abc_010"), t("x"), n(8)}},
         {{"abc_010", "8"}},
         "Common handle length detected: 8\nHandles from column C 'Handle'"},
        {"plateid heads the header",
         {{t("PlateID"), t("Updated"), t("Handles")}, {t("abc_010"), t("x"), n(8)}},
         {{"abc_010", "8"}},
         "Common handle length detected: 8\nHandles from column C 'Handles'"},
        {"shot_name is not a shot word: the header names no shot column",
         {{t("shot_name"), t("handles")}, {t("abc_010"), n(8)}},
         {},
         "Common handle length detected: 8\nHandles from column B 'handles'"},
        {"Pull ID names no shot column",
         {{t("Pull ID"), t("Handles")}, {t("abc_010"), n(8)}},
         {},
         "Common handle length detected: 8\nHandles from column B 'Handles'"},
        {"without a header row a heading is never a length",
         {{t("Pull ID"), t("Hdl")}, {t("abc_010"), n(8)}, {t("abc_020"), t("Head/Tail")}},
         {},
         "Common handle length detected: 8\nHandles from column B"},
        {"under a header, values never make a handle column (Handle_L is no handle heading)",
         {{t("Shot"), t("Handle_L"), t("Date")}, {t("abc_010"), n(8), t("x")}},
         {},
         "No handle data found."},
        {"a vfx shot # heading names the shot column",
         {{t("VFX Shot #"), t("Handles")}, {t("abc_010"), t("l8 r8")}},
         {{"abc_010", "l8 r8"}},
         "Common handle length detected: l8 r8\nHandles from column B 'Handles'"},
        {"the column letters go on past Z",
         {[] {
              // A 27-column header puts HDL at index 26, which must be reported as column AA.
              CellRow header(27, t("x"));
              header[0] = t("Shot");
              header[26] = t("HDL");
              return header;
          }(),
          [] {
              CellRow row(27, empty);
              row[0] = t("abc_010");
              row[26] = n(8);
              return row;
          }()},
         {{"abc_010", "8"}},
         "Common handle length detected: 8\nHandles from column AA 'HDL'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HandleDetection result = detect_handles_in_sheet(c.sheet);
        EXPECT_EQ(result.handle_data, c.handle_data);
        EXPECT_EQ(result.handle_info, c.line);
    }
}

// A tracker's title block pushes its header below the first 15 rows: it is not read as the
// header, but the handle line names it; down to row 50.
TEST(DetectHandles, HeaderBelowRowFifteenIsNamed)
{
    struct Case
    {
        std::size_t header_row; // from 1
        const char* line;
    };
    // Headers on rows 16 to 50 are not used as the header but are named in the line; from row 51
    // they are not mentioned at all.
    const Case cases[] = {
        {16, "Common handle length detected: 8+8\nHandles from column B 'Handles'\n"
             "The header row is row 16, below the first 15 rows"},
        {20, "Common handle length detected: 8+8\nHandles from column B 'Handles'\n"
             "The header row is row 20, below the first 15 rows"},
        {50, "Common handle length detected: 8+8\nHandles from column B 'Handles'\n"
             "The header row is row 50, below the first 15 rows"},
        // Further down it is not looked for; the heading is still never a length.
        {51, "Common handle length detected: 8+8\nHandles from column B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header_row);
        // Fills header_row - 1 title rows, so the header lands on the 1-based row header_row.
        std::vector<CellRow> sheet(c.header_row - 1, CellRow{t("title")});
        sheet.push_back({t("Shot Name"), t("Handles"), t("Pull Date")});
        sheet.push_back({t("abc_010"), t("8+8"), t("12-03-2024")});
        sheet.push_back({t("abc_020"), t("8+8"), t("12-03-2024")});
        const HandleDetection result = detect_handles_in_sheet(sheet);
        EXPECT_TRUE(result.handle_data.empty()); // no header, so no shot column
        EXPECT_EQ(result.handle_info, c.line);
    }
}

TEST(DetectHandles, ValueFallbackPicksTheColumnWithMostHits)
{
    // Without a header row: row numbers win over a column with fewer handle-like values; the
    // leftmost wins a tie.
    std::vector<CellRow> sheet;
    // Column B holds 1 to 5, all handle-like, so it has five hits; column C has only two cells
    // with "8".
    for (int i = 1; i <= 5; ++i) {
        sheet.push_back({t("abc"), n(i), i <= 2 ? t("8") : t("ok")});
    }
    EXPECT_EQ(detect_handles_in_sheet(sheet).handle_info,
              "Multiple handle lengths detected: 1, 2, 3, 4, 5\nHandles from column B");

    // Columns B and C each have one hit, and the leftmost, B, is chosen.
    std::vector<CellRow> tie = {{t("abc"), t("8"), t("12")}};
    EXPECT_EQ(detect_handles_in_sheet(tie).handle_info,
              "Common handle length detected: 8\nHandles from column B");

    // Only the first 150 data rows count for the choice of column.
    std::vector<CellRow> late;
    // 150 blank data rows fill the scan window, so the 8 on the 151st row is never seen and no
    // column is found.
    for (int i = 0; i < 150; ++i) {
        late.push_back({t("abc"), empty, empty});
    }
    late.push_back({t("abc"), n(8), empty});
    EXPECT_EQ(detect_handles_in_sheet(late).outcome, Outcome::no_handle_column);
}

TEST(DetectHandles, FailureOutcome)
{
    // A failure keeps only the message, prefixed in handle_info; every other field stays empty or
    // off.
    const HandleDetection result = handle_detection_failure("cannot open x.xlsx");
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.handle_info, "Error detecting handles: cannot open x.xlsx");
    EXPECT_TRUE(result.handle_data.empty());
    EXPECT_FALSE(result.handle_groups);
    EXPECT_FALSE(result.add_handle_suffix);
    EXPECT_FALSE(result.handle_suffix_enabled);
}

} // namespace
} // namespace platewise::tracking
