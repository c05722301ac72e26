// tests/support/testdata.h: where the shared sample files are.
// They are read in place (never copied into the repository: some carry licences that must not
// ship). Tests that need them call PW_REQUIRE_TESTDATA, which skips with a clear message when
// the folder is absent.
#pragma once
#include <filesystem>
#include <optional>

namespace platewise::testing {

// The shared testdata folder, or empty when it is absent on this machine.
std::optional<std::filesystem::path> testdata_dir();

// A fresh, empty temporary folder removed when the object goes out of scope.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace platewise::testing

// Skips the current test when the shared testdata folder is absent; otherwise declares
// `const std::filesystem::path testdata` naming it.
#define PW_REQUIRE_TESTDATA()                                                                      \
    const auto pw_testdata_opt = ::platewise::testing::testdata_dir();                             \
    if (!pw_testdata_opt) {                                                                        \
        GTEST_SKIP() << "shared testdata folder not found beside the repository "                  \
                        "(../shared/testdata); skipping tests on real sample files";               \
    }                                                                                              \
    const std::filesystem::path testdata = *pw_testdata_opt
