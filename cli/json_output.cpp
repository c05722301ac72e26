#include "cli/json_output.h"

#include <string>

namespace platewise::cli {

namespace {

// dump(2) of a value that stands `depth` levels deep: every line after its first moves right.
void write_nested(std::ostream& out, const nlohmann::ordered_json& value, std::size_t depth)
{
    const std::string text =
        value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    const std::string indent(2 * depth, ' ');
    std::size_t start = 0;
    for (std::size_t newline = text.find('\n'); newline != std::string::npos;
         newline = text.find('\n', start)) {
        out.write(text.data() + start, static_cast<std::streamsize>(newline + 1 - start));
        out << indent;
        start = newline + 1;
    }
    out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

} // namespace

void JsonObjectWriter::key(std::string_view name)
{
    out_ << (first_ ? "{\n  " : ",\n  ") << nlohmann::ordered_json(name).dump() << ": ";
    first_ = false;
}

void JsonObjectWriter::member(std::string_view name, const nlohmann::ordered_json& value)
{
    key(name);
    write_nested(out_, value, 1);
}

void JsonObjectWriter::array_member(
    std::string_view name,
    std::size_t count,
    const std::function<nlohmann::ordered_json(std::size_t)>& element)
{
    key(name);
    if (count == 0) {
        out_ << "[]";
        return;
    }
    out_ << "[";
    for (std::size_t i = 0; i < count; ++i) {
        out_ << (i == 0 ? "\n    " : ",\n    ");
        write_nested(out_, element(i), 2);
    }
    out_ << "\n  ]";
}

void JsonObjectWriter::finish()
{
    out_ << (first_ ? "{}" : "\n}") << '\n';
}

} // namespace platewise::cli
