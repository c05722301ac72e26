// core/error.h: the one exception family of the product.
// what() is the text the user reads in "An error occurred:\n{detail}", so it names the file,
// the line and the offending text where there is one.
#pragma once
#include <stdexcept>
#include <string>

namespace platewise {

struct Error : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace platewise
