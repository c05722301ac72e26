/*
 * Tests shot-code prefix detection. prefix_candidate takes the text before the first underscore
 * when the next segment holds a decimal digit. detect_prefix_in_rows collects candidates from the
 * first 1000 rows and first five columns, skipping numbers and blanks and trimming text. It then
 * accepts a candidate only if it is dominant, and reports the prefix with the smallest column it
 * appeared in.
 */
#include "tracking/prefix_detection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platewise::tracking {
namespace {

// A nullptr entry becomes a blank cell, so rows can have gaps at chosen columns.
std::vector<CellValue> text_row(std::initializer_list<const char*> cells)
{
    std::vector<CellValue> row;
    for (const char* cell : cells) {
        row.emplace_back(cell == nullptr ? CellValue{} : CellValue{std::string(cell)});
    }
    return row;
}

// `count` rows holding `text` in column `column`.
void add_rows(std::vector<CellRow>& rows,
              std::size_t count,
              const std::string& text,
              std::size_t column = 0)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Each row is only column + 1 cells wide, with blank cells before the text.
        std::vector<CellValue> row(column + 1);
        row[column] = text;
        rows.push_back(std::move(row));
    }
}

TEST(PrefixCandidate, FollowsTheShotCodeShapes)
{
    struct Case
    {
        const char* text;
        std::optional<std::string> expected;
    };
    // A segment such as "sc01" or "x" decides by whether it holds a decimal digit, not by its
    // first character. A missing second underscore still yields a candidate.
    const Case cases[] = {
        {"abc_001_0010", "abc"},
        {"abc_sc01_0010", "abc"},
        {"abc_001", "abc"},           // no second underscore
        {"my show_ep1", "my show"},   // the inner space belongs to the candidate
        {"abc_x_0010", std::nullopt}, // no digit before the second underscore
        {"_001_0010", std::nullopt},  // nothing before the first underscore
        {"abc_", std::nullopt},
        {"abc", std::nullopt},
        {"125", std::nullopt},
        {"abc_\xd9\xa3x", "abc"},           // ARABIC-INDIC DIGIT THREE is a decimal digit
        {"abc_\xe2\x85\xa0", std::nullopt}, // ROMAN NUMERAL ONE is a number but not a digit
        {"\xc3\xa9t\xc3\xa9_01", "\xc3\xa9t\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(prefix_candidate(c.text), c.expected);
    }
}

TEST(DetectPrefix, AcceptsADominantCandidateOnly)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::size_t>> counts; // text, occurrences
        std::optional<std::string> expected;
    };
    // Seven of ten reaches the bar, but two of three does not. Candidates shorter than two or
    // longer than twenty code points are dropped before the share is taken, so abc then has every
    // counted occurrence.
    const Case cases[] = {
        {"exactly 70 % passes", {{"abc_010_0010", 7}, {"xyz_010_0010", 3}}, "abc"},
        {"two thirds is too little", {{"abc_010_0010", 2}, {"xyz_010_0010", 1}}, std::nullopt},
        {"letter case splits candidates", {{"ABC_010", 6}, {"abc_010", 4}}, std::nullopt},
        {"one-letter candidates do not count", {{"abc_010", 5}, {"a_010", 10}}, "abc"},
        {"21 code points do not count", {{"abc_010", 1}, {std::string(21, 'q') + "_01", 9}}, "abc"},
        {"20 code points count",
         {{"abc_010", 1}, {std::string(20, 'q') + "_01", 9}},
         std::string(20, 'q')},
        {"two-letter candidate counts", {{"ab_010", 1}}, "ab"},
        {"code points, not bytes, are counted", {{"\xc3\xa9_010", 3}, {"abc_010", 1}}, "abc"},
        {"nothing counted", {{"plain", 4}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CellRow> rows;
        for (const auto& [text, count] : c.counts) {
            add_rows(rows, count, text);
        }
        const std::optional<DetectedPrefix> result = detect_prefix_in_rows(rows);
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(result->prefix, *c.expected);
        }
    }
}

TEST(DetectPrefix, ReportsTheSmallestColumn)
{
    std::vector<CellRow> rows;
    // Column B is filled first, yet column A, index 0, is reported because it is the smallest.
    add_rows(rows, 3, "abc_010_0010", 1); // column B first
    add_rows(rows, 3, "abc_020_0010", 0); // then column A
    EXPECT_EQ(detect_prefix_in_rows(rows), (DetectedPrefix{"abc", 0}));

    std::vector<CellRow> only_e;
    add_rows(only_e, 2, "abc_010_0010", 4);
    EXPECT_EQ(detect_prefix_in_rows(only_e), (DetectedPrefix{"abc", 4}));
}

TEST(DetectPrefix, LooksAtTheFirstThousandRowsAndFiveColumnsOnly)
{
    std::vector<CellRow> beyond_column_e;
    // Index 5 is column F, one past the five scanned columns.
    add_rows(beyond_column_e, 10, "abc_010_0010", 5);
    EXPECT_EQ(detect_prefix_in_rows(beyond_column_e), std::nullopt);

    std::vector<CellRow> late_rows;
    add_rows(late_rows, 1000, "title");
    add_rows(late_rows, 10, "abc_010_0010");
    EXPECT_EQ(detect_prefix_in_rows(late_rows), std::nullopt);

    // Row 1000 is still seen.
    std::vector<CellRow> last_seen;
    // 999 title rows put the shot code on row 1000, the last row scanned.
    add_rows(last_seen, 999, "title");
    add_rows(last_seen, 1, "abc_010_0010");
    EXPECT_EQ(detect_prefix_in_rows(last_seen), (DetectedPrefix{"abc", 0}));
}

TEST(DetectPrefix, TrimsCellsAndSkipsNumbersAndEmptyCells)
{
    std::vector<CellRow> rows;
    rows.push_back(text_row({nullptr, "  abc_010_0010  ", nullptr}));
    // Integer and real cells are skipped. "abc_1" in column C agrees with the trimmed text in
    // column B, and the smaller index, 1, is reported.
    rows.push_back({CellValue{std::int64_t{125}}, CellValue{2.5}, CellValue{std::string("abc_1")}});
    EXPECT_EQ(detect_prefix_in_rows(rows), (DetectedPrefix{"abc", 1}));
    EXPECT_EQ(detect_prefix_in_rows(std::vector<CellRow>{}), std::nullopt);
}

} // namespace
} // namespace platewise::tracking
