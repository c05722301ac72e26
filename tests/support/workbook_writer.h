// tests/support/workbook_writer.h: small .xlsx workbooks for tests and benchmarks, written with
// libxlsxwriter (what a spreadsheet application writes), so every fixture is built from the
// table of cells written beside the test. Header-only so that only the binaries that include
// it need libxlsxwriter (PkgConfig::XLSXWRITER).
#pragma once
#include <xlsxwriter.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace platewise::testing {

struct DateCell
{
    int year, month, day, hour = 0, minute = 0, second = 0;
};

struct FormulaCell
{
    std::string formula;
    double result;
};

// An empty cell, a text, a number, a date-time (written with a date format), a boolean or a
// formula with its stored numeric result.
using WorkbookCell = std::variant<std::monostate, std::string, double, DateCell, bool, FormulaCell>;
using WorkbookRow = std::vector<WorkbookCell>;

struct WorkbookSheet
{
    std::string name;
    std::vector<WorkbookRow> rows; // rows[0] is sheet row 1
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
        throw std::runtime_error("cannot create " + path.string());
    }
    lxw_format* date_format = workbook_add_format(workbook);
    format_set_num_format(date_format, "dd-mm-yyyy");
    for (const WorkbookSheet& sheet : sheets) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                const WorkbookCell& value = sheet.rows[r][c];
                if (const auto* text = std::get_if<std::string>(&value)) {
                    worksheet_write_string(worksheet, row, col, text->c_str(), nullptr);
                } else if (const auto* number = std::get_if<double>(&value)) {
                    worksheet_write_number(worksheet, row, col, *number, nullptr);
                } else if (const auto* date = std::get_if<DateCell>(&value)) {
                    lxw_datetime when = {date->year,   date->month,
                                         date->day,    date->hour,
                                         date->minute, static_cast<double>(date->second)};
                    worksheet_write_datetime(worksheet, row, col, &when, date_format);
                } else if (const auto* flag = std::get_if<bool>(&value)) {
                    worksheet_write_boolean(worksheet, row, col, *flag ? 1 : 0, nullptr);
                } else if (const auto* formula = std::get_if<FormulaCell>(&value)) {
                    worksheet_write_formula_num(worksheet, row, col, formula->formula.c_str(),
                                                nullptr, formula->result);
                }
            }
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace platewise::testing
