/*
 * Checks that pull dates come out of a table's date column as distinct calendar days, newest
 * first, and that day-month-year text parses only when it is in the exact form and names a real
 * day.
 */
#include "tracking/pull_dates.h"

#include <gtest/gtest.h>

namespace platewise::tracking {
namespace {

constexpr CalendarDate jan12{2024, 1, 12};
constexpr CalendarDate jan5{2024, 1, 5};

TrackingTable table_with_dates(std::vector<CellValue> dates)
{
    TrackingTable table;
    table.columns = {"Shot", "Date"};
    table.date_column = 1;
    for (CellValue& date : dates) {
        table.rows.push_back({CellValue{}, std::move(date)}); // rows without names count too
    }
    return table;
}

TEST(PullDates, DistinctNewestFirst)
{
    const TrackingTable table = table_with_dates(
        {CellValue{DateTime{2024, 1, 12, 10, 0, 0}}, CellValue{DateTime{2024, 1, 5, 0, 0, 0}},
         CellValue{std::string("later")}, CellValue{}, CellValue{DateTime{2024, 1, 12, 0, 0, 0}}});
    // The two cells on 12 January at different times count as one day, while the text "later" and
    // the empty cell add none.
    EXPECT_EQ(pull_dates_of(table), (std::vector<CalendarDate>{jan12, jan5}));

    TrackingTable no_dates = table;
    no_dates.date_column.reset();
    EXPECT_TRUE(pull_dates_of(no_dates).empty());

    const TableSource failing = []() -> std::shared_ptr<const TrackingTable> {
        throw Error("unreadable");
    };
    // A source whose loading throws gives an empty list instead of passing the error on.
    EXPECT_TRUE(detect_all_pull_dates(failing).empty());
}

TEST(ParseDmyDate, ReadsDayMonthYear)
{
    EXPECT_EQ(parse_dmy_date("12-01-2024"), jan12);
    EXPECT_EQ(parse_dmy_date("5-1-2024"), jan5); // one-digit day and month
    EXPECT_EQ(parse_dmy_date("29-02-2024"), (CalendarDate{2024, 2, 29}));
    EXPECT_EQ(parse_dmy_date("29-02-2000"), (CalendarDate{2000, 2, 29})); // every 400 years
    EXPECT_EQ(parse_dmy_date("31-12-9999"), (CalendarDate{9999, 12, 31}));
    // These are rejected: impossible days (29 February in 2023 or 1900, 31 April), two- or
    // five-digit years, other separators or field orders, spaces or text around the date,
    // three-digit days, zero fields and a sign.
    for (const char* bad :
         {"", "29-02-2023", "29-02-1900", "31-04-2024", "32-01-2024", "12-13-2024", "12-01-24",
          "12-01-20245", "12/01/2024", "2024-01-12", " 12-01-2024", "12-01-2024 ", "12-01-2024x",
          "123-1-2024", "00-01-2024", "12-00-2024", "12-01-0000", "+1-01-2024"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parse_dmy_date(bad), std::nullopt);
    }
}

} // namespace
} // namespace platewise::tracking
