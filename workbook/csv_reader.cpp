// Tracking lists saved as text: comma-, semicolon- or tab-separated values (.csv, .tsv).
//
//   Shot;Pull Date;Handles                 <- header row, like a workbook's
//   ab_010_0010;14-05-2024;8+8             <- every cell is text
//   "ab_010_0020";"2024-05-14";"12"        <- quoted fields (RFC 4180):
//   "ab_""010""";"two                      <-   a doubled quote is one quote,
//   lines";12                              <-   delimiters and line breaks inside are text
//
// The delimiter of a .tsv is the tab; for a .csv it is decided from the first lines: comma,
// semicolon (spreadsheet programs in locales with a decimal comma) or tab, whichever splits
// those lines into the same number of fields most often. The encoding: UTF-8 with or without a
// byte-order mark, UTF-16 with one, otherwise what the encoding detector names. The list is one
// sheet, named after the file. Every cell is text (an empty field is an empty cell), so the
// list's rules read it as they read text cells of a workbook.
#include "core/text.h"
#include "core/text_encoding.h"
#include "workbook/workbook_format.h"

#include <algorithm>
#include <array>

namespace platewise::workbook {

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
constexpr std::string_view utf16le_bom = "\xFF\xFE";
constexpr std::string_view utf16be_bom = "\xFE\xFF";
constexpr std::size_t delimiter_probe_lines = 20;

// The file's text as UTF-8. Throws a workbook error when it cannot be decoded.
std::string decode(std::string bytes, const std::string& name)
{
    std::string encoding;
    if (bytes.starts_with(utf8_bom)) {
        bytes.erase(0, utf8_bom.size());
        encoding = "UTF-8";
    } else if (bytes.starts_with(utf16le_bom)) {
        bytes.erase(0, utf16le_bom.size());
        encoding = "UTF-16LE";
    } else if (bytes.starts_with(utf16be_bom)) {
        bytes.erase(0, utf16be_bom.size());
        encoding = "UTF-16BE";
    } else if (text::is_valid_utf8(bytes)) {
        return bytes;
    } else {
        // Windows-1252 is what spreadsheet programs on Windows write, when the detector is
        // unsure.
        encoding = detect_encoding(bytes).value_or("WINDOWS-1252");
    }
    try {
        return decode_strictly(bytes, encoding, name);
    } catch (const Error& e) {
        std::string reason = e.what();
        if (reason.starts_with(name + ": ")) {
            reason.erase(0, name.size() + 2);
        }
        throw workbook_error(name, reason);
    }
}

// Splits the text into fields and records, quotes as RFC 4180 has them. `field` is called for
// each field with its record and column; the walk stops after `max_records` records.
class FieldWalk
{
public:
    FieldWalk(std::string_view text,
              char delimiter,
              const std::string& name,
              std::uint64_t max_field_bytes)
        : text_(text)
        , delimiter_(delimiter)
        , name_(name)
        , max_field_bytes_(max_field_bytes)
    {}

    template <typename OnField> void run(std::size_t max_records, OnField&& on_field)
    {
        std::size_t record = 0;
        std::size_t column = 0;
        std::size_t line = 1;
        std::size_t at = 0;
        std::string field;
        while (at < text_.size() && record < max_records) {
            field.clear();
            if (text_[at] == '"') {
                const std::size_t opened_on = line;
                ++at;
                for (;;) {
                    const std::size_t quote = text_.find('"', at);
                    if (quote == std::string_view::npos) {
                        throw workbook_error(name_, "the quoted field opened on line " +
                                                        std::to_string(opened_on) +
                                                        " is never closed");
                    }
                    append(field, text_.substr(at, quote - at), line);
                    at = quote + 1;
                    if (at < text_.size() && text_[at] == '"') {
                        append(field, "\"", line); // a doubled quote stands for one
                        ++at;
                        continue;
                    }
                    break;
                }
            }
            // The unquoted field, or what follows a closing quote before the delimiter (kept,
            // as spreadsheet programs keep it).
            const std::size_t end = text_.find_first_of(stops(), at);
            const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
            append(field, text_.substr(at, stop - at), line);
            at = stop;
            on_field(record, column, std::move(field));
            field = std::string();
            if (at >= text_.size()) {
                break;
            }
            if (text_[at] == delimiter_) {
                ++at;
                ++column;
                if (at == text_.size()) {
                    on_field(record, column, std::string()); // a final empty field
                }
                continue;
            }
            // A line break: \r\n, \n or \r.
            if (text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n') {
                ++at;
            }
            ++at;
            ++line;
            ++record;
            column = 0;
        }
    }

private:
    std::string_view stops() const
    {
        return delimiter_ == ',' ? ",\r\n" : delimiter_ == ';' ? ";\r\n" : "\t\r\n";
    }

    void append(std::string& field, std::string_view piece, std::size_t& line)
    {
        line += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
        if (field.size() + piece.size() > max_field_bytes_) {
            throw workbook_error(name_, "a field on line " + std::to_string(line) +
                                            " is longer than " + std::to_string(max_field_bytes_) +
                                            " bytes");
        }
        field.append(piece);
    }

    std::string_view text_;
    char delimiter_;
    const std::string& name_;
    std::uint64_t max_field_bytes_;
};

// The delimiter that splits the first lines into the same number of fields most often.
char choose_delimiter(std::string_view text, const std::string& name, const ReadLimits& limits)
{
    constexpr std::array<char, 3> candidates = {',', ';', '\t'};
    char best = ',';
    std::size_t best_score = 0;
    for (const char candidate : candidates) {
        std::vector<std::size_t> widths;
        try {
            FieldWalk(text, candidate, name, limits.max_field_bytes)
                .run(delimiter_probe_lines, [&](std::size_t record, std::size_t column, auto&&) {
                    if (record >= widths.size()) {
                        widths.resize(record + 1, 0);
                    }
                    widths[record] = std::max(widths[record], column + 1);
                });
        } catch (const Error&) {
            continue; // this delimiter does not read the first lines; another may
        }
        if (widths.empty() || widths[0] < 2) {
            continue;
        }
        const auto score =
            static_cast<std::size_t>(std::count(widths.begin(), widths.end(), widths[0]));
        if (score > best_score) {
            best = candidate;
            best_score = score;
        }
    }
    return best;
}

class CsvFormat : public WorkbookFormat
{
public:
    CsvFormat(std::string name, std::string text, char delimiter, const ReadLimits& limits)
        : name_(std::move(name))
        , text_(std::move(text))
        , delimiter_(delimiter)
        , limits_(limits)
    {
        // One sheet, named after the file: "pulls.csv" gives "pulls".
        const std::size_t dot = name_.rfind('.');
        sheet_names_.push_back(dot == std::string::npos || dot == 0 ? name_ : name_.substr(0, dot));
    }

    const std::vector<std::string>& sheet_names() const override { return sheet_names_; }

    std::vector<CellRow> read_sheet(std::size_t, std::size_t max_rows) const override
    {
        RowCollector rows(name_, limits_.max_cells);
        std::uint64_t text_bytes = 0;
        // One record past the most a sheet may have, so that a longer file fails instead of
        // losing its end.
        FieldWalk(text_, delimiter_, name_, limits_.max_field_bytes)
            .run(std::min(max_rows, max_sheet_rows + 1), [&](std::size_t record, std::size_t column,
                                                             std::string&& field) {
                if (record >= max_sheet_rows) {
                    throw workbook_error(name_, "it has more than " +
                                                    std::to_string(max_sheet_rows) + " lines");
                }
                if (field.empty()) {
                    return;
                }
                if (column >= max_sheet_columns) {
                    throw workbook_error(name_, "line " + std::to_string(record + 1) +
                                                    " has more than " +
                                                    std::to_string(max_sheet_columns) + " fields");
                }
                text_bytes += field.size();
                if (text_bytes > limits_.max_text_bytes) {
                    throw workbook_error(name_, "it holds more than " +
                                                    std::to_string(limits_.max_text_bytes >> 20) +
                                                    " MiB of text in one read");
                }
                rows.put(record, column, CellValue(std::move(field)));
            });
        return rows.take();
    }

private:
    std::string name_;
    std::string text_;
    char delimiter_;
    ReadLimits limits_;
    std::vector<std::string> sheet_names_;
};

// Bytes that end what a field can be in any delimiter the list may have: a run without them
// lies within one field, whether it is quoted or not.
constexpr std::array<bool, 256> field_breaks = [] {
    std::array<bool, 256> breaks{};
    for (const unsigned char c : {',', ';', '\t', '"', '\r', '\n'}) {
        breaks[c] = true;
    }
    return breaks;
}();

} // namespace

TextListCheck::TextListCheck(const std::string& name, const ReadLimits& limits)
    : name_(name)
    // A run of bytes decodes to at least a quarter as many bytes of UTF-8 in every encoding a
    // list may have (two bytes of UTF-16 give one to three; UTF-32 has NUL bytes), so a run
    // four times the field bound is a field beyond it whatever the encoding turns out to be.
    , max_run_(limits.max_field_bytes * 4)
{}

void TextListCheck::feed(std::string_view bytes)
{
    if (!started_) {
        // The first two bytes tell UTF-16, whose characters hold NUL bytes, by its byte-order
        // mark; until they are there, nothing is judged.
        const std::size_t take = std::min(2 - head_.size(), bytes.size());
        head_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (head_.size() < 2) {
            return;
        }
        finish();
    }
    scan(bytes);
}

void TextListCheck::finish()
{
    if (started_) {
        return;
    }
    started_ = true;
    utf16_ = head_.starts_with(utf16le_bom) || head_.starts_with(utf16be_bom);
    scan(head_);
}

void TextListCheck::scan(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    for (; p != end; ++p) {
        const unsigned char c = *p;
        if (!field_breaks[c]) {
            if (c == 0 && !utf16_) {
                throw workbook_error(name_, "it is not a text list (it holds NUL bytes)");
            }
            after_cr_ = false;
            if (++run_ > max_run_) {
                throw workbook_error(name_, "a field on line " + std::to_string(line_ends_ + 1) +
                                                " is longer than " + std::to_string(max_run_ / 4) +
                                                " bytes");
            }
            continue;
        }
        run_ = 0;
        if (c == '"') {
            quote_seen_ = true;
        }
        if (c == '\n' && after_cr_) {
            after_cr_ = false; // the LF of a CR LF ends no further line
            continue;
        }
        after_cr_ = c == '\r';
        if (c == '\n' || c == '\r') {
            // Without quotes every line end ends a record, and the full read refuses a list with
            // a field after max_sheet_rows of them. UTF-16 holds these bytes inside characters.
            if (++line_ends_ > max_sheet_rows && !quote_seen_ && !utf16_) {
                throw workbook_error(name_, "it has more than " + std::to_string(max_sheet_rows) +
                                                " lines");
            }
        }
    }
}

bool is_delimited_text_name(std::string_view name)
{
    const std::string lowered = text::to_lower(name);
    return lowered.ends_with(".csv") || lowered.ends_with(".tsv");
}

std::shared_ptr<const WorkbookFormat> open_csv(const std::string& name,
                                               std::string bytes,
                                               const ReadLimits& limits,
                                               bool checked)
{
    if (bytes.size() > limits.max_part_bytes) {
        throw workbook_error(name, "the file is too large (more than " +
                                       std::to_string(limits.max_part_bytes) + " bytes)");
    }
    if (!checked) {
        TextListCheck check(name, limits);
        check.feed(bytes);
        check.finish();
    }
    std::string text = decode(std::move(bytes), name);
    const char delimiter =
        text::to_lower(name).ends_with(".tsv") ? '\t' : choose_delimiter(text, name, limits);
    return std::make_shared<CsvFormat>(name, std::move(text), delimiter, limits);
}

} // namespace platewise::workbook
