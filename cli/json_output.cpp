/*
 * Writes --json output in nlohmann's dump(2) layout without building the whole document.
 * JsonObjectWriter emits the top-level object member by member. It dumps small values whole
 * through write_nested and streams long arrays element by element through JsonPrinter. JsonPrinter
 * keeps a stack of open containers, each marking whether it is an array and whether it is still
 * empty, to place commas and line breaks. after_key_ keeps the value that follows a key on the
 * key's line. depth_ is the indentation level of the printed value's first line.
 */
#include "cli/json_output.h"

#include <string>

namespace platewise::cli {

namespace {

// Invalid UTF-8 is written as replacement characters instead of making dump throw.
constexpr auto replace_invalid = nlohmann::ordered_json::error_handler_t::replace;

// dump(2) of a value that stands `depth` levels deep: every line after its first moves right.
void write_nested(std::ostream& out, const nlohmann::ordered_json& value, std::size_t depth)
{
    const std::string text = value.dump(2, ' ', false, replace_invalid);
    const std::string indent(2 * depth, ' ');
    std::size_t start = 0;
    // After each line break the extra indent is written. The first line gets none, because it
    // follows "key: " on the same line.
    for (std::size_t newline = text.find('\n'); newline != std::string::npos;
         newline = text.find('\n', start)) {
        out.write(text.data() + start, static_cast<std::streamsize>(newline + 1 - start));
        out << indent;
        start = newline + 1;
    }
    out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

// True when dump writes the text unchanged between its quotes: printable ASCII without a quote
// or a backslash, as nearly every shot name and date is.
bool needs_no_escape(std::string_view text)
{
    for (const char c : text) {
        // Bytes above 0x7F fail this test whether char is signed or not, so non-ASCII text always
        // takes the escaping path.
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace

void JsonPrinter::new_line(std::size_t depth)
{
    out_ << '\n' << std::string(2 * depth, ' ');
}

void JsonPrinter::before_value()
{
    // The value follows a key that has already written the comma and the line break.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    // In an array, every element after the first is preceded by a comma, and each element starts a
    // line one level deeper than the array. At top level nothing is written before the value.
    if (!open_.empty() && open_.back().array) {
        out_ << (open_.back().empty ? "" : ",");
        open_.back().empty = false;
        // With array_member's depth 1, elements sit at depth 2, four spaces in, as dump(2) places
        // the elements of a top-level member's array.
        new_line(depth_ + open_.size());
    }
}

void JsonPrinter::string(std::string_view text)
{
    before_value();
    if (needs_no_escape(text)) {
        out_ << '"' << text << '"';
    } else {
        // Other text goes through nlohmann's escaping, dumped compactly.
        out_ << nlohmann::ordered_json(text).dump(-1, ' ', false, replace_invalid);
    }
}

void JsonPrinter::null()
{
    before_value();
    out_ << "null";
}

void JsonPrinter::begin_object()
{
    before_value();
    out_ << '{';
    open_.push_back({false});
}

void JsonPrinter::key(std::string_view name)
{
    // Needs an open object. The first key gets no comma, and each key starts its own line.
    out_ << (open_.back().empty ? "" : ",");
    open_.back().empty = false;
    new_line(depth_ + open_.size());
    out_ << nlohmann::ordered_json(name).dump() << ": ";
    after_key_ = true;
}

void JsonPrinter::close(char bracket)
{
    // An empty container closes on its opening line, giving "[]" or "{}" as dump does. Otherwise
    // the bracket goes on a new line at the container's own indentation.
    const bool empty = open_.back().empty;
    open_.pop_back();
    if (!empty) {
        new_line(depth_ + open_.size());
    }
    out_ << bracket;
}

void JsonPrinter::end_object()
{
    close('}');
}

void JsonPrinter::begin_array()
{
    before_value();
    out_ << '[';
    open_.push_back({true});
}

void JsonPrinter::end_array()
{
    close(']');
}

void JsonObjectWriter::key(std::string_view name)
{
    // The first key also opens the object, so nothing is written until a member arrives.
    out_ << (first_ ? "{\n  " : ",\n  ") << nlohmann::ordered_json(name).dump() << ": ";
    first_ = false;
}

void JsonObjectWriter::member(std::string_view name, const nlohmann::ordered_json& value)
{
    key(name);
    write_nested(out_, value, 1);
}

void JsonObjectWriter::array_member(std::string_view name,
                                    std::size_t count,
                                    const std::function<void(std::size_t, JsonPrinter&)>& element)
{
    key(name);
    JsonPrinter printer(out_, 1);
    printer.begin_array();
    for (std::size_t i = 0; i < count; ++i) {
        element(i, printer);
    }
    printer.end_array();
}

void JsonObjectWriter::finish()
{
    // With no members the object is written as "{}". Either way a line break ends the output.
    out_ << (first_ ? "{}" : "\n}") << '\n';
}

} // namespace platewise::cli
