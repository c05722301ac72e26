// tests/tracking/workbook_builder.h: writes small .xlsx workbooks for tests and benchmarks with
// libxlsxwriter, so every fixture is built from the table of cells written beside the test.
#pragma once
#include "app/core/error.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace platewise::testing {

struct DateCell
{
    int year;
    int month;
    int day;
};

// empty | text | number | date (stored as a date-time serial with a date format)
using WorkbookCell = std::variant<std::monostate, std::string, double, DateCell>;
using WorkbookRow = std::vector<WorkbookCell>;

struct WorkbookSheet
{
    std::string name;
    std::vector<WorkbookRow> rows;
};

inline WorkbookCell cell(const char* text)
{
    return std::string(text);
}
inline WorkbookCell cell(double number)
{
    return number;
}
inline WorkbookCell cell(int number)
{
    return static_cast<double>(number);
}

// Writes the sheets in order. constant_memory streams rows to disk (for the big benchmark lists).
inline void write_workbook(const std::filesystem::path& path,
                           const std::vector<WorkbookSheet>& sheets,
                           bool constant_memory = false)
{
    lxw_workbook_options options{};
    options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (workbook == nullptr) {
        throw Error("cannot create " + path.string());
    }
    lxw_format* date_format = workbook_add_format(workbook);
    format_set_num_format(date_format, "dd/mm/yyyy");
    for (const WorkbookSheet& sheet : sheets) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            const auto row = static_cast<lxw_row_t>(r);
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
                const auto column = static_cast<lxw_col_t>(c);
                const WorkbookCell& value = sheet.rows[r][c];
                if (const auto* text = std::get_if<std::string>(&value)) {
                    worksheet_write_string(worksheet, row, column, text->c_str(), nullptr);
                } else if (const auto* number = std::get_if<double>(&value)) {
                    worksheet_write_number(worksheet, row, column, *number, nullptr);
                } else if (const auto* date = std::get_if<DateCell>(&value)) {
                    lxw_datetime when{date->year, date->month, date->day, 0, 0, 0.0};
                    worksheet_write_datetime(worksheet, row, column, &when, date_format);
                }
            }
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw Error("cannot write " + path.string());
    }
}

} // namespace platewise::testing
