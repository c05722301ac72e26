// cli/json_output.h: writes a --json document exactly as nlohmann's dump(2) lays it out, with
// the arrays that grow with the list (a row per plate) written element by element: a list of a
// million plates would otherwise be built as a document of millions of nodes, several times the
// size of everything the application holds, before a byte is written.
#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

namespace platewise::cli {

// Writes one value at a given depth in dump(2)'s layout (two spaces a level, "[]" and "{}" for
// empty containers), without building it: call the functions in the order of the value's text.
class JsonPrinter
{
public:
    JsonPrinter(std::ostream& out, std::size_t depth)
        : out_(out)
        , depth_(depth)
    {}

    void string(std::string_view text);
    void null();
    void begin_object();
    void key(std::string_view name); // then the member's value
    void end_object();
    void begin_array();
    void end_array();

private:
    void before_value();
    void new_line(std::size_t depth);
    void close(char bracket);

    struct Open
    {
        bool array;
        bool empty = true;
    };
    std::ostream& out_;
    std::size_t depth_;
    std::vector<Open> open_;
    bool after_key_ = false;
};

// The members of one top-level object, in order. Nothing is written until the first member;
// finish() closes the object and the line.
class JsonObjectWriter
{
public:
    explicit JsonObjectWriter(std::ostream& out)
        : out_(out)
    {}

    // A member whose value is built whole.
    void member(std::string_view key, const nlohmann::ordered_json& value);

    // A member whose value is an array of `count` elements, each written by element(i, printer)
    // when its turn comes.
    void array_member(std::string_view key,
                      std::size_t count,
                      const std::function<void(std::size_t, JsonPrinter&)>& element);

    void finish();

private:
    void key(std::string_view name);

    std::ostream& out_;
    bool first_ = true;
};

} // namespace platewise::cli
