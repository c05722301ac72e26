// The length a tracking list gives each shot: which heading names the column, which cell values
// are lengths, and what a handle text adds to the shot.
#include "tracking/list_length.h"

#include "fixtures/workbook_writer.h"
#include "tests/support/testdata.h"
#include "tracking/handle_detection.h"
#include "tracking/table_facts.h"
#include "tracking/tracking_table.h"

#include <gtest/gtest.h>

namespace platewise::tracking {
namespace {

TEST(ListLength, TheHeadingsThatNameTheColumn)
{
    struct Case
    {
        const char* heading;
        bool length;
    };
    const Case cases[] = {
        {"Frames", true},
        {"Frame Count", true},
        {"frame length", true},
        {"Cut Length", true},
        {"CUT DURATION", true},
        {"Cut Frames", true},
        {"Duration", true},
        {"Length", true},
        {"Dur", true},
        {"Shot Length", true},
        {"  Cut   Length ", true},        // trimmed, any run of spaces between words
        {"cut\tlength", true},            // a tab is white space too
        {"cut\xc2\xa0length", true},      // and so is a no-break space
        {"cutlength", false},             // the words need white space between them
        {"Cut_Length", false},            // an underscore is no white space
        {"Handles (frames)", false},      // the whole heading must be a length heading
        {"Frames (with handles)", false}, // likewise
        {"Frame", false},
        {"Durations", false},
        {"Cut Len", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(is_length_heading(c.heading), c.length);
    }
    EXPECT_EQ(find_length_column({"Shot", "Handles (frames)", "Duration", "Frames"}), 2u);
    EXPECT_EQ(find_length_column({"Shot", "Pull Date"}), std::nullopt);
}

TEST(ListLength, TheValuesThatAreLengths)
{
    struct Case
    {
        const char* what;
        CellValue value;
        std::optional<ListLength> expected;
    };
    const auto frames = [](long long n) { return ListLength{n, {}}; };
    const auto duration = [](const char* text) { return ListLength{0, text}; };
    const Case cases[] = {
        {"whole number", std::int64_t{51}, frames(51)},
        {"whole number stored as real", 51.0, frames(51)},
        {"one frame", std::int64_t{1}, frames(1)},
        {"the most frames", std::int64_t{1'000'000}, frames(1'000'000)},
        {"digits as text", std::string("51"), frames(51)},
        {"padded digits", std::string("  0051 "), frames(51)},
        {"digits and f", std::string("51f"), frames(51)},
        {"digits and fr", std::string("51 fr"), frames(51)},
        {"digits and frames", std::string("51 Frames"), frames(51)},
        {"duration", std::string("00:00:02:03"), duration("00:00:02:03")},
        {"one-digit hours", std::string("1:02:03:04"), duration("01:02:03:04")},
        {"semicolon before frames", std::string("00:01:00;02"), duration("00:01:00:02")},
        {"zero", std::int64_t{0}, std::nullopt},
        {"negative", std::int64_t{-51}, std::nullopt},
        {"beyond the most frames", std::int64_t{1'000'001}, std::nullopt},
        {"long digits", std::string("99999999999999999999999"), std::nullopt},
        {"fraction", 50.5, std::nullopt},
        {"decimal text", std::string("51.0"), std::nullopt},
        {"other unit", std::string("51 sec"), std::nullopt},
        {"frame alone", std::string("51 frame"), std::nullopt},
        {"words", std::string("TBD"), std::nullopt},
        {"empty text", std::string(""), std::nullopt},
        {"three fields", std::string("00:02:03"), std::nullopt},
        {"five fields", std::string("00:00:00:02:03"), std::nullopt},
        {"three-digit field", std::string("00:00:002:03"), std::nullopt},
        {"minute 60", std::string("00:60:00:00"), std::nullopt},
        {"semicolon between minutes", std::string("00;01:00:02"), std::nullopt},
        {"empty field", std::string("00::02:03"), std::nullopt},
        {"date-time", DateTime{2024, 1, 12, 0, 0, 2}, std::nullopt},
        {"boolean", true, std::nullopt},
        {"missing", Missing{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list_length(c.value), c.expected);
    }
}

TEST(ListLength, WhatAHandleTextAddsToTheShot)
{
    struct Case
    {
        const char* text;
        std::optional<long long> frames;
    };
    const Case cases[] = {
        {"8+8", 16},
        {"8 + 12", 20},
        {"12x12", 24},
        {"10 X 6", 16}, // letters in either case
        {"8/8", 16},
        {"8 8", 16},
        {"8", 16}, // one count: that handle at each end
        {"10 frames", 20},
        {"16f", 32},
        {"8+8 frames", 16},
        {"l12 r12", 24},
        {"r: 8 l: 8", 16},
        {"l.8 r.4", 12},
        {"l8", 8}, // one side only
        {"none", 0},
        {"-", 0},
        {"N/A", 0},
        {"8-8", std::nullopt},
        {"1000", std::nullopt},
        {"left 8", std::nullopt},
        {"", std::nullopt},
        {"\xd9\xa8", std::nullopt}, // an Arabic-Indic eight: a handle, but not counted here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(handle_frames(c.text), c.frames);
    }
}

TEST(ListLength, TheLoaderFindsTheColumnOnlyUnderAHeaderRow)
{
    testing::TempDir dir;
    using fixtures::cell;
    const auto with_header = dir.path() / "with_header.xlsx";
    fixtures::write_workbook(with_header,
                             {{"Pulls",
                               {{cell("Shot"), cell("Pull Date"), cell("Frames"), cell("Duration")},
                                {cell("ab_010"), cell("05-03-2024"), cell(51), cell("00:00:02:00")},
                                {cell("ab_020"), cell("05-03-2024"), cell("TBD"), cell("")}}}});
    const TrackingTable table = load_tracking_dataframe(with_header, std::nullopt);
    EXPECT_EQ(table.length_column, 2u); // the first of two length headings
    const TableFacts facts = make_table_facts(table);
    EXPECT_TRUE(facts.has_length_column);
    ASSERT_EQ(facts.rows.size(), 2u);
    EXPECT_EQ(facts.rows[0].length, (ListLength{51, {}}));
    EXPECT_EQ(facts.rows[1].length, std::nullopt);

    // No header row (no heading of a date, a handle or the shot among the first rows): no
    // column has a name, not even one whose first cell reads "Frames".
    const auto without_header = dir.path() / "without_header.xlsx";
    fixtures::write_workbook(
        without_header, {{"Pulls", {{cell("Code"), cell("Frames")}, {cell("ab_010"), cell(51)}}}});
    const TrackingTable plain = load_tracking_dataframe(without_header, std::nullopt);
    EXPECT_EQ(plain.header_row, std::nullopt);
    EXPECT_EQ(plain.length_column, std::nullopt);
    EXPECT_FALSE(make_table_facts(plain).has_length_column);
}

} // namespace
} // namespace platewise::tracking
