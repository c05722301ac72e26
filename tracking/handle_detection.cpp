#include "tracking/handle_detection.h"

#include "core/palette.h"
#include "core/text.h"
#include "tracking/name_ids.h"
#include "tracking/word_scan.h"
#include "workbook/workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <unordered_set>

namespace platewise::tracking {

namespace {

constexpr std::string_view no_handle_column_line = "No handle data found.";
constexpr std::string_view no_usable_values_line =
    "No handle information found in selected tracking list";
constexpr std::string_view common_length_line = "Common handle length detected: ";
constexpr std::string_view several_lengths_line = "Multiple handle lengths detected: ";
constexpr std::string_view failure_line = "Error detecting handles: ";

const CellValue missing_cell{};

const CellValue& cell_at(const CellRow& row, std::size_t column)
{
    return column < row.size() ? row[column] : missing_cell;
}

// Empty cells: missing values and empty texts (a text of spaces is not empty; it trims to
// nothing later, where the rules say so).
bool is_empty_cell(const CellValue& value)
{
    if (is_missing(value)) {
        return true;
    }
    const auto* text_value = std::get_if<std::string>(&value);
    return text_value != nullptr && text_value->empty();
}

bool is_special_handle(std::string_view lowered)
{
    return lowered == "none" || lowered == "n/a" || lowered == "na" || lowered == "-";
}

// --- looks_like_handle: a hand-written matcher over code points ---

class Scanner
{
public:
    explicit Scanner(std::u32string_view text)
        : text_(text)
    {}

    bool at_end() const { return pos_ == text_.size(); }
    std::size_t pos() const { return pos_; }
    void reset(std::size_t pos) { pos_ = pos; }

    std::size_t skip_white_space()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text::is_white_space(text_[pos_])) {
            ++pos_;
        }
        return pos_ - start;
    }
    bool take(char32_t c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool take_word(std::u32string_view word)
    {
        if (text_.substr(pos_, word.size()) == word) {
            pos_ += word.size();
            return true;
        }
        return false;
    }
    // One to three decimal digits, and no fourth one right after them (a fourth digit could not
    // start anything that may follow a count, so stopping at three would only fail later).
    // last_count() then holds its value, or none for digits of another script than ASCII.
    bool take_count()
    {
        std::size_t digits = 0;
        std::optional<long long> value = 0;
        while (pos_ < text_.size() && text::is_decimal_digit(text_[pos_])) {
            const char32_t c = text_[pos_];
            if (value && c >= U'0' && c <= U'9') {
                *value = *value * 10 + static_cast<long long>(c - U'0');
            } else {
                value.reset();
            }
            ++pos_;
            ++digits;
        }
        last_count_ = value;
        return digits >= 1 && digits <= 3;
    }
    std::optional<long long> last_count() const { return last_count_; }

private:
    std::u32string_view text_;
    std::size_t pos_ = 0;
    std::optional<long long> last_count_;
};

// Whether a text has a handle's shape, and the frames it adds to the shot when its digits can
// be read: head plus tail.
struct HandleReading
{
    bool matches = false;
    std::optional<long long> frames;
};

std::optional<long long> sum_of(std::optional<long long> a, std::optional<long long> b)
{
    return a && b ? std::optional<long long>(*a + *b) : std::nullopt;
}

// 8 | 8+8 | 8 x 8 | 8/8 | 8 8, optionally followed by f | frame | frames. One count is the
// handle at each end; two are head and tail.
HandleReading read_numeric_form(std::u32string_view text)
{
    Scanner s(text);
    if (!s.take_count()) {
        return {};
    }
    const std::optional<long long> head = s.last_count();
    std::optional<long long> frames = sum_of(head, head);
    const std::size_t after_first = s.pos();
    const std::size_t spaces = s.skip_white_space();
    bool second = false;
    if (s.take(U'+') || s.take(U'x') || s.take(U'/')) {
        s.skip_white_space();
        second = s.take_count();
    } else if (spaces > 0) {
        // The separator is a white-space character itself.
        second = s.take_count();
    }
    if (second) {
        frames = sum_of(head, s.last_count());
    } else {
        s.reset(after_first);
    }
    if (s.at_end()) {
        return {true, frames};
    }
    s.skip_white_space();
    // "frames" before "frame" before "f": each is a prefix of the one before.
    if ((s.take_word(U"frames") || s.take_word(U"frame") || s.take_word(U"f")) && s.at_end()) {
        return {true, frames};
    }
    return {};
}

bool take_side_part(Scanner& s)
{
    if (!s.take(U'l') && !s.take(U'r')) {
        return false;
    }
    s.skip_white_space();
    s.take(U':');
    s.take(U'.');
    s.skip_white_space();
    return s.take_count();
}

// l8 | l: 8 | r.12, optionally a second such part after white space (l8 r8). A lone side is a
// handle at that end only.
HandleReading read_side_form(std::u32string_view text)
{
    Scanner s(text);
    if (!take_side_part(s)) {
        return {};
    }
    const std::optional<long long> first = s.last_count();
    if (s.at_end()) {
        return {true, first};
    }
    if (s.skip_white_space() == 0 || !take_side_part(s) || !s.at_end()) {
        return {};
    }
    return {true, sum_of(first, s.last_count())};
}

HandleReading read_handle(std::string_view handle_text)
{
    const std::string lowered = text::to_lower(text::trim(handle_text));
    if (lowered.empty() || lowered == "nan") {
        return {};
    }
    if (is_special_handle(lowered)) {
        return {true, 0};
    }
    const std::u32string code_points = decode_code_points(lowered);
    if (HandleReading numeric = read_numeric_form(code_points); numeric.matches) {
        return numeric;
    }
    return read_side_form(code_points);
}

// Typed distinctness for the handle list: numbers by value (8 and 8.0 are one value), texts by
// exact text, and a number never equals a text (8 and "8" are two values). Written into `key`,
// whose room is reused from row to row.
void distinct_key(const CellValue& value, std::string& key)
{
    struct Visitor
    {
        std::string& key;
        void operator()(const Missing&) const { key = "m"; }
        void operator()(const std::string& text_value) const
        {
            key.assign(1, 't');
            key += text_value;
        }
        void operator()(std::int64_t number) const { key = "n" + std::to_string(number); }
        void operator()(double number) const
        {
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9e18) {
                key = "n" + std::to_string(static_cast<std::int64_t>(number));
                return;
            }
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
            key = "n" + std::string(buffer, result.ptr);
        }
        void operator()(const DateTime& d) const
        {
            key = "d" + std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
                  std::to_string(d.day) + " " + std::to_string(d.hour) + ":" +
                  std::to_string(d.minute) + ":" + std::to_string(d.second);
        }
        void operator()(bool flag) const { key = flag ? "b1" : "b0"; }
    };
    std::visit(Visitor{key}, value);
}

// A cell's text form, trimmed; a text cell is trimmed in place of a copy.
std::string trimmed_text(const CellValue& value)
{
    if (const auto* text_value = std::get_if<std::string>(&value)) {
        return std::string(text::trim_view(*text_value));
    }
    return text::trim(cell_text(value));
}

// "A", "B", ... "Z", "AA": a column's letters as spreadsheet programs show them.
std::string column_letters(std::size_t column)
{
    std::string letters;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

// The handle line's second line: which column the handles came from, with its heading when it
// has one ("Handles from column D 'Handles'").
std::string column_line(std::size_t column, std::string_view heading)
{
    std::string line = "Handles from column " + column_letters(column);
    if (!heading.empty()) {
        line += " '" + std::string(heading) + "'";
    }
    return line;
}

// A cell that holds a heading rather than a value: the header row read as data (a header below
// the first rows) must not give "Handles" or "Pull Date" as a handle length.
bool is_heading_cell(const CellValue& value)
{
    if (!std::holds_alternative<std::string>(value)) {
        return false;
    }
    const std::string& text_value = std::get<std::string>(value);
    return is_header_text(text_value) ||
           is_handle_heading(decode_code_points(text::to_lower(text::trim(text_value))));
}

HandleDetection with_line(HandleDetection::Outcome outcome, std::string line)
{
    HandleDetection result;
    result.outcome = outcome;
    result.handle_info = std::move(line);
    return result;
}

} // namespace

bool looks_like_handle(const CellValue& value)
{
    if (is_empty_cell(value)) {
        return false;
    }
    return read_handle(cell_text(value)).matches;
}

std::optional<long long> handle_frames(std::string_view handle_text)
{
    return read_handle(handle_text).frames;
}

std::vector<std::string> sort_handles(std::vector<std::string> handles)
{
    // std::string compares its bytes as unsigned char, and UTF-8 byte order is code-point order.
    std::sort(handles.begin(), handles.end(), [](const std::string& a, const std::string& b) {
        const bool a_special = is_special_handle(text::to_lower(a));
        const bool b_special = is_special_handle(text::to_lower(b));
        if (a_special != b_special) {
            return a_special;
        }
        return a < b;
    });
    return handles;
}

std::size_t choose_handle_sheet(const std::vector<std::string>& sheet_names)
{
    const auto it = std::find(sheet_names.begin(), sheet_names.end(), handle_sheet_name);
    return it == sheet_names.end() ? 0 : static_cast<std::size_t>(it - sheet_names.begin());
}

HandleDetection handle_detection_failure(std::string_view detail)
{
    return with_line(HandleDetection::Outcome::failed,
                     std::string(failure_line) + std::string(detail));
}

HandleDetection detect_handles_in_sheet(const SheetRows& sheet)
{
    // The header row the loader finds (a date word, "handle" or a shot heading in the first
    // rows): the handle column is then the one its heading names, and no other. Only a list
    // without any header row leaves the handle column to the values, as they are all there is.
    const std::optional<int> found_header = find_header_row(sheet);
    const std::optional<std::size_t> header_row =
        found_header ? std::optional<std::size_t>(static_cast<std::size_t>(*found_header - 1))
                     : std::nullopt;
    // A header below the first rows is read as data all the same, but named in the line.
    const std::optional<int> deep_header = find_deep_header_row(sheet);
    const std::size_t first_data_row = header_row ? *header_row + 1 : 0;

    std::size_t column_count = 0;
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        column_count = std::max(column_count, sheet[r].size());
    }

    // Columns by name; without a header row no column has a name that a test could match.
    std::optional<std::size_t> handle_column;
    std::optional<std::size_t> shot_column;
    if (header_row) {
        const CellRow& names = sheet[*header_row];
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (is_missing(names[c])) {
                continue;
            }
            const std::u32string lowered =
                decode_code_points(text::to_lower(text::trim(cell_text(names[c]))));
            if (!handle_column && is_handle_heading(lowered)) {
                handle_column = c;
            }
            // Column names never count "pull id" as a shot word, on either sheet.
            if (!shot_column && contains_shot_word(lowered, false)) {
                shot_column = c;
            }
        }
    }

    // Value fallback, only without a header row: the column with the most handle-like values
    // among its first 150 data values; the leftmost wins a tie; a column needs at least one hit.
    // A tracker whose header names no handle column ("Bid (MDs)" of man-days 1 to 6) has none.
    if (!handle_column && !header_row) {
        const std::size_t end_row = std::min(sheet.size(), first_data_row + handle_value_scan_rows);
        std::size_t best_hits = 0;
        for (std::size_t c = 0; c < column_count; ++c) {
            std::size_t hits = 0;
            for (std::size_t r = first_data_row; r < end_row; ++r) {
                const CellValue& value = cell_at(sheet[r], c);
                if (!is_empty_cell(value) && looks_like_handle(value)) {
                    ++hits;
                }
            }
            if (hits > best_hits) {
                best_hits = hits;
                handle_column = c;
            }
        }
    }

    // The lines that follow the outcome's: the column taken, and a header left unread.
    std::string notes;
    if (handle_column) {
        std::string heading;
        const std::optional<std::size_t> heading_row =
            header_row
                ? header_row
                : (deep_header ? std::optional<std::size_t>(*deep_header - 1) : std::nullopt);
        if (heading_row && *heading_row < sheet.size()) {
            heading = trimmed_text(cell_at(sheet[*heading_row], *handle_column));
        }
        notes += "\n" + column_line(*handle_column, heading);
    }
    if (deep_header) {
        notes += "\nThe header row is row " + std::to_string(*deep_header) + ", below the first " +
                 std::to_string(header_search_rows) + " rows";
    }

    if (!handle_column) {
        return with_line(HandleDetection::Outcome::no_handle_column,
                         std::string(no_handle_column_line) + notes);
    }
    // Without a header row the headings are data: never a shot's handle, never a length.
    const auto is_value = [&](const CellValue& value) {
        return header_row || !is_heading_cell(value);
    };

    HandleDetection result;
    if (shot_column) {
        // A repeated shot name replaces the earlier handle text in its first position.
        // A name's id is its position in handle_data, whose room is reserved for every row up
        // front so that no name moves while the ids' table views it.
        const std::size_t data_rows = sheet.size() - std::min(sheet.size(), first_data_row);
        result.handle_data.reserve(data_rows);
        std::optional<NameIds> positions(std::in_place, data_rows);
        for (std::size_t r = first_data_row; r < sheet.size(); ++r) {
            const CellValue& shot = cell_at(sheet[r], *shot_column);
            const CellValue& handle = cell_at(sheet[r], *handle_column);
            if (is_empty_cell(shot) || is_empty_cell(handle) || !is_value(handle)) {
                continue;
            }
            std::string name = trimmed_text(shot);
            if (name.empty()) {
                continue;
            }
            std::string handle_text = trimmed_text(handle);
            result.handle_data.emplace_back(std::move(name), std::move(handle_text));
            const auto [position, added] = positions->insert(result.handle_data.back().first);
            if (!added) {
                // Replaces the earlier handle text in its first position.
                result.handle_data[position].second = std::move(result.handle_data.back().second);
                result.handle_data.pop_back();
            }
        }
        positions.reset(); // before handle_data may move
        if (result.handle_data.size() < result.handle_data.capacity() / 2) {
            result.handle_data.shrink_to_fit();
        }
    }

    // The handle list: distinct typed values in order of first appearance, then the unusable
    // ones dropped. Each is used through its untrimmed text form.
    std::vector<std::string> handle_list;
    std::unordered_set<std::string> seen;
    std::string key;
    for (std::size_t r = first_data_row; r < sheet.size(); ++r) {
        const CellValue& value = cell_at(sheet[r], *handle_column);
        if (is_empty_cell(value) || !is_value(value)) {
            continue;
        }
        distinct_key(value, key);
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        std::string text_form = cell_text(value);
        const std::string lowered = text::to_lower(text::trim(text_form));
        if (lowered.empty() || lowered == "nan") {
            continue;
        }
        handle_list.push_back(std::move(text_form));
    }

    if (handle_list.empty()) {
        result.outcome = HandleDetection::Outcome::no_usable_values;
        result.handle_info = std::string(no_usable_values_line) + notes;
        return result;
    }
    if (handle_list.size() == 1) {
        result.outcome = HandleDetection::Outcome::common_length;
        result.handle_info = std::string(common_length_line) + handle_list.front() + notes;
        result.detected_handle_spec = handle_list.front();
        result.handle_suffix_enabled = true;
        return result;
    }

    result.outcome = HandleDetection::Outcome::several_lengths;
    result.handle_info = std::string(several_lengths_line);
    for (std::size_t i = 0; i < handle_list.size(); ++i) {
        if (i > 0) {
            result.handle_info += ", ";
        }
        result.handle_info += handle_list[i];
    }
    result.handle_info += notes;
    result.add_handle_suffix = true;
    result.handle_suffix_enabled = true;
    // Two values with one text form (8 and "8") leave one entry, with the later colour.
    OrderedMap groups;
    const std::vector<std::string> sorted = sort_handles(handle_list);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        set_value(groups, sorted[i], palette_color_at(i));
    }
    result.handle_groups = std::move(groups);
    return result;
}

} // namespace platewise::tracking

namespace platewise::tracking {

HandleDetection detect_handles(const std::filesystem::path& file_path)
{
    // Best effort by design: every failure becomes the handle line "Error detecting handles:
    // {detail}" and the sequence goes on.
    try {
        return detect_handles(Workbook::open(file_path));
    } catch (const std::exception& error) {
        return handle_detection_failure(error.what());
    }
}

HandleDetection detect_handles(const Workbook& workbook)
{
    // Best effort by design, as above.
    try {
        const std::size_t sheet = choose_handle_sheet(workbook.sheet_names());
        return detect_handles_in_sheet(workbook.read_sheet_rows(sheet, workbook::max_sheet_rows));
    } catch (const std::exception& error) {
        return handle_detection_failure(error.what());
    }
}

HandleDetection detect_handles(const Workbook& workbook, const TrackingTable& loaded)
{
    const std::size_t sheet = choose_handle_sheet(workbook.sheet_names());
    if (sheet != loaded.sheet_index) {
        return detect_handles(workbook);
    }
    // Never throws: the detection over a grid cannot fail.
    return detect_handles_in_sheet(sheet_rows_of(loaded));
}

} // namespace platewise::tracking
