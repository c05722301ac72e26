/*
 * Loads one sheet of a tracking workbook and prints what was found in it: the sheet name, the
 * header row, the column titles, which columns hold shot names and dates, and each row's cleaned
 * shot name with its date. run_table reads a single workbook operand and an optional
 * --prefix-column position, then passes both to load_tracking_dataframe. A load that throws ends
 * with the failure code and prints nothing on the output stream. Otherwise row_views turns each
 * row into a name and an ISO date, and the text and JSON printers both use those views.
 */
#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/json_output.h"
#include "tracking/tracking_table.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <optional>

namespace platewise::cli {

namespace {

// The parsed command line: the one workbook path, a column position only when --prefix-column is
// given, and the --json switch.
struct TableArgs
{
    std::string workbook;
    std::optional<int> prefix_column;
    bool json = false;
};

// from_chars accepts a leading '-' but not '+', so both signs are refused explicitly. The
// end-pointer test refuses trailing text, so "3x" fails, and an int overflow fails through ec.
// "007" gives 7. The empty test comes first so that front() is never read on an empty string.
int parse_column(const std::string& text)
{
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        value < 0 || text.front() == '+' || text.front() == '-') {
        throw UsageError("--prefix-column needs a column position (0, 1, 2, ...), not \"" + text +
                         "\"");
    }
    return value;
}

// Exactly one operand is allowed, so front() of the returned operands is the workbook path; none
// or two of them become the usage errors set here.
TableArgs parse_args(const std::vector<std::string>& args)
{
    TableArgs out;
    CommandSyntax syntax;
    syntax.options = {
        flag_option("--json", [&] { out.json = true; }),
        value_option("--prefix-column",
                     [&](const std::string& value) { out.prefix_column = parse_column(value); }),
    };
    syntax.min_operands = 1;
    syntax.max_operands = 1;
    syntax.unknown_option = [](const std::string& word) { return "table: unknown option " + word; };
    syntax.extra_operand = [](const std::string&) {
        return std::string("table: more than one workbook given");
    };
    syntax.missing_operand = "table: no workbook given";
    out.workbook = read_arguments(args, syntax).front();
    return out;
}

struct RowView
{
    std::optional<std::string> name;
    std::optional<std::string> date; // YYYY-MM-DD
};

// Builds one view per table row, in row order. A name that cleaned_shot_name gives no value for
// stays empty. A date is set only when the table has a date column and that cell parses as an
// Excel date; an unparseable cell leaves the date null rather than failing.
std::vector<RowView> row_views(const tracking::TrackingTable& table)
{
    std::vector<RowView> rows;
    rows.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        RowView view;
        view.name = tracking::cleaned_shot_name(table, r);
        if (table.date_column) {
            if (const auto date = tracking::parse_excel_date(table.rows[r][*table.date_column])) {
                view.date = tracking::format_date_iso(*date);
            }
        }
        rows.push_back(std::move(view));
    }
    return rows;
}

void print_json(std::ostream& stream, const tracking::TrackingTable& table)
{
    using Json = nlohmann::ordered_json;
    JsonObjectWriter out(stream);
    out.member("sheet", table.sheet_name);
    out.member("header_row", table.header_row ? Json(*table.header_row) : Json());
    out.member("columns", table.columns);
    out.member("shot_column", table.columns[table.shot_column]);
    out.member("date_column", table.date_column ? Json(table.columns[*table.date_column]) : Json());
    // A row per plate: written one by one (see json_output.h).
    const std::vector<RowView> rows = row_views(table);
    // Writes the string, or JSON null when the optional is empty, so absent names and dates appear
    // as null in each row object.
    const auto text_or_null = [](JsonPrinter& json, const std::optional<std::string>& text) {
        if (text) {
            json.string(*text);
        } else {
            json.null();
        }
    };
    // array_member takes the count and a callback for each index, so each row object is written
    // from rows[i] in turn.
    out.array_member("rows", rows.size(), [&](std::size_t i, JsonPrinter& json) {
        json.begin_object();
        json.key("name");
        text_or_null(json, rows[i].name);
        json.key("date");
        text_or_null(json, rows[i].date);
        json.end_object();
    });
    out.finish();
}

void print_text(std::ostream& out, const tracking::TrackingTable& table)
{
    out << "Sheet:       " << table.sheet_name << '\n';
    out << "Header row:  " << (table.header_row ? std::to_string(*table.header_row) : "none")
        << '\n';
    out << "Columns:     ";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        out << (i == 0 ? "" : " | ") << table.columns[i];
    }
    out << '\n';
    out << "Shot column: " << table.columns[table.shot_column] << '\n';
    out << "Date column: " << (table.date_column ? table.columns[*table.date_column] : "none")
        << '\n';
    const std::vector<RowView> rows = row_views(table);
    // Singular only for exactly one row: "1 row", but "0 rows" and "2 rows".
    out << rows.size() << (rows.size() == 1 ? " row" : " rows") << '\n';
    if (rows.empty()) {
        return;
    }
    const std::string no_value = "-";
    // Starts at 4, the width of the "Name" header, so name_width - 4 and name_width - name.size()
    // below can never underflow. A missing name counts as the width of "-".
    std::size_t name_width = 4;
    for (const RowView& view : rows) {
        name_width = std::max(name_width, view.name ? view.name->size() : no_value.size());
    }
    // The digit count of the largest row number, used to right-align the numbers: with 12 rows the
    // width is 2, so row 1 is printed as " 1".
    const std::size_t number_width = std::to_string(rows.size()).size();
    out << '\n'
        << std::string(number_width, ' ') << "  "
        << "Name" << std::string(name_width - 4, ' ') << "  Date\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string& name = rows[i].name ? *rows[i].name : no_value;
        out << std::string(number_width - number.size(), ' ') << number << "  " << name
            << std::string(name_width - name.size(), ' ') << "  "
            << (rows[i].date ? *rows[i].date : no_value) << '\n';
    }
}

} // namespace

// Loading is the only step that can fail here. Usage errors from parse_args propagate out of
// run_table uncaught, while load errors become the failure exit.
int run_table(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const TableArgs parsed = parse_args(args);
    tracking::TrackingTable table;
    try {
        table = tracking::load_tracking_dataframe(parsed.workbook, parsed.prefix_column);
    } catch (const std::exception& e) {
        print_failure(err, error_occurred(e.what()));
        return exit_failure;
    }
    if (parsed.json) {
        print_json(out, table);
    } else {
        print_text(out, table);
    }
    return exit_success;
}

} // namespace platewise::cli
