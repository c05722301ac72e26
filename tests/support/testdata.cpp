/*
 * Finds the shared sample folder named by the build-time PW_TESTDATA_DIR and makes uniquely named
 * temporary folders that are removed when their owner goes out of scope.
 */
#include "tests/support/testdata.h"

#include <random>
#include <string>
#include <system_error>

namespace platewise::testing {

std::optional<std::filesystem::path> testdata_dir()
{
    const std::filesystem::path dir(PW_TESTDATA_DIR);
    std::error_code ec;
    // The error_code overload returns false for a missing or unreadable path instead of throwing.
    if (std::filesystem::is_directory(dir, ec)) {
        return std::filesystem::weakly_canonical(dir, ec);
    }
    return std::nullopt;
}

TempDir::TempDir()
{
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a clash moves on to another
    // name; after 100 clashes construction throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("platewise-test-" + std::to_string(random()) + "-" + std::to_string(attempt));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary test folder");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; anything left behind is ignored.
    std::filesystem::remove_all(path_, ignored);
}

} // namespace platewise::testing
