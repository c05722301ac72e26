#include "workbook/cell_value.h"

#include "workbook/number_format.h"

#include <gtest/gtest.h>

namespace platewise::workbook {
namespace {

TEST(CellText, FollowsTheProductWideTextForm)
{
    struct Case
    {
        const char* what;
        CellValue value;
        const char* expected;
    };
    const Case cases[] = {
        {"missing", Missing{}, ""},
        {"text unchanged", std::string(" N/A "), " N/A "},
        {"whole number", std::int64_t{1001}, "1001"},
        {"negative whole number", std::int64_t{-3}, "-3"},
        {"real stored whole", 8.0, "8"}, // no decimal point for 8.0
        {"largest plain whole", 999999999999999.0, "999999999999999"},
        {"1e15 is past the plain range", 1e15, "1e+15"},
        {"fraction", 8.5, "8.5"},
        {"shortest round trip", 0.1, "0.1"},
        {"large", 1e20, "1e+20"},
        {"negative fraction", -0.25, "-0.25"},
        {"date-time", DateTime{2024, 3, 5, 9, 7, 0}, "2024-03-05 09:07:00"},
        {"true", true, "True"},
        {"false", false, "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cell_text(c.value), c.expected);
    }
}

TEST(CellText, FormatsDatesForPeopleAndForMachines)
{
    EXPECT_EQ(format_date_dmy({2024, 3, 5}), "05-03-2024");
    EXPECT_EQ(format_date_iso({2024, 3, 5}), "2024-03-05");
    EXPECT_EQ(format_date_dmy({987, 12, 31}), "31-12-0987");
    EXPECT_EQ(format_date_iso({1, 1, 1}), "0001-01-01");
    EXPECT_EQ(format_date_dmy({9999, 12, 31}), "31-12-9999");
    // Out of the calendar's range the fields are written as they are, never cut.
    EXPECT_EQ(format_date_iso({10000, 1, 2}), "10000-01-02");
    EXPECT_EQ(format_date_dmy({-1, 1, 2}), "02-01--001");
}

TEST(NumberFormat, TellsDatesFromTimesAndNumbers)
{
    using K = NumberFormatKind;
    struct Case
    {
        int id;
        const char* code;
        K expected;
    };
    const Case cases[] = {
        {0, "", K::number},     // General
        {2, "", K::number},     // 0.00
        {14, "", K::date},      // built-in m/d/yyyy
        {17, "", K::date},      // mmm-yy
        {22, "", K::date},      // m/d/yyyy h:mm
        {18, "", K::time_only}, // h:mm AM/PM
        {20, "", K::time_only}, // h:mm
        {46, "", K::time_only}, // [h]:mm:ss duration
        {49, "", K::number},    // @ text
        {164, "dd-mm-yyyy", K::date},
        {164, "yyyy-mm-dd h:mm:ss", K::date},
        {164, "[$-409]d-mmm-yy;@", K::date}, // locale bracket skipped, tokens still seen
        {164, "mmm", K::date},               // m without h/s is a month
        {164, "h:mm", K::time_only},
        {164, "mm:ss", K::time_only},  // m beside s is minutes
        {164, "[h]:mm", K::time_only}, // elapsed hours: a duration, not a date
        {164, "[Red]0.00", K::number}, // colour bracket holds no tokens
        {164, "0.00\"d\"", K::number}, // quoted d is literal text
        {164, "#,##0 \\d", K::number}, // escaped d is literal text
        {164, "0_d", K::number},       // padding character
        {164, "General", K::number},
        {164, "0.00E+00", K::number},
        {164, "0;\"yyyy\"", K::number}, // only the first section decides
        {14, "0.00", K::number},        // a custom code overrides the built-in id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.code);
        EXPECT_EQ(classify_number_format(c.id, c.code), c.expected);
    }
}

TEST(SerialToDateTime, HonoursBothDateSystems)
{
    struct Case
    {
        double serial;
        bool date_1904;
        std::optional<DateTime> expected;
    };
    const Case cases[] = {
        {1, false, DateTime{1900, 1, 1}},
        {59, false, DateTime{1900, 2, 28}},
        {60, false, DateTime{1900, 3, 1}}, // the day that never was lands on the next real one
        {61, false, DateTime{1900, 3, 1}},
        {45446, false, DateTime{2024, 6, 3}},
        {45456.58333333334, false, DateTime{2024, 6, 13, 14, 0, 0}},
        {45446.999999, false, DateTime{2024, 6, 4, 0, 0, 0}}, // rounds to the next midnight
        {2958465, false, DateTime{9999, 12, 31}},
        {2958466, false, std::nullopt},
        {-1, false, std::nullopt},
        {0, true, DateTime{1904, 1, 1}},
        {1.5, true, DateTime{1904, 1, 2, 12, 0, 0}},
        {43984, true, DateTime{2024, 6, 3}}, // 1462 days fewer than in the 1900 system
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.serial) + (c.date_1904 ? " (1904)" : " (1900)"));
        EXPECT_EQ(serial_to_date_time(c.serial, c.date_1904), c.expected);
    }
}

} // namespace
} // namespace platewise::workbook
