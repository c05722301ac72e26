/*
 * Checks read_regular_file and RegularFile. A regular file within the byte bound is read whole. A
 * missing path, a folder, a named pipe, a device, a socket or a file over the bound throws
 * FileReadError with the matching kind and a message saying what was found.
 */
#include "core/file_read.h"

#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

namespace platewise {
namespace {

using Kind = FileReadError::Kind;

TEST(RegularFile, ReadsARegularFileWhole)
{
    testing::TempDir dir;
    testing::write_all(dir.path() / "a.txt", "abc\ndef");
    // The bound of 7 equals the file's size, so a size equal to the bound is accepted. read_head
    // returns at most its count of bytes, and the whole file when the count is larger.
    EXPECT_EQ(read_regular_file(dir.path() / "a.txt", 7), "abc\ndef");
    EXPECT_EQ(RegularFile::open(dir.path() / "a.txt").read_head(3), "abc");
    EXPECT_EQ(RegularFile::open(dir.path() / "a.txt").read_head(100), "abc\ndef");
}

// Every one of these must fail at once: a pipe without a writer would block a blocking open
// forever, and /dev/zero would never end.
TEST(RegularFile, RefusesWhatIsNotARegularFileAtOnce)
{
    testing::TempDir dir;
    const auto fifo = dir.path() / "pipe.edl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto socket_path = dir.path() / "s.sock";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    // Binding the socket creates its file at socket_path, which is the entry read_regular_file
    // then meets.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // This file is 100 bytes, one more than the bound of 99 passed below, so the message cites 99.
    testing::write_all(dir.path() / "big.bin", std::string(100, 'x'));

    struct Case
    {
        const char* what;
        std::filesystem::path path;
        Kind kind;
        const char* message;
    };
    const Case cases[] = {
        {"missing", dir.path() / "none.edl", Kind::missing, "no such file"},
        {"folder", dir.path(), Kind::folder, "it is a folder, not a file"},
        {"named pipe", fifo, Kind::not_regular, "it is a named pipe, not a file"},
        {"device", "/dev/zero", Kind::not_regular, "it is a device, not a file"},
        {"socket", socket_path, Kind::not_regular, "not a regular file"},
        {"larger than the bound", dir.path() / "big.bin", Kind::too_large,
         "it is larger than 99 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            read_regular_file(c.path, 99);
            ADD_FAILURE() << "no error";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.kind, c.kind);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    ::close(sock);
}

} // namespace
} // namespace platewise
