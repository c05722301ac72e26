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

namespace platewise::cli {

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

    // A member whose value is an array of `count` elements, each built by element(i) when it is
    // written.
    void array_member(std::string_view key,
                      std::size_t count,
                      const std::function<nlohmann::ordered_json(std::size_t)>& element);

    void finish();

private:
    void key(std::string_view name);

    std::ostream& out_;
    bool first_ = true;
};

} // namespace platewise::cli
