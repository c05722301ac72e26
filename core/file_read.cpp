#include "core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platewise {

namespace {

using Kind = FileReadError::Kind;

std::string kind_of_special(mode_t mode)
{
    if (S_ISFIFO(mode)) {
        return "it is a named pipe, not a file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a file";
    }
    return "it is not a regular file";
}

// pread from `offset` until `size` bytes or the end; retried on EINTR.
std::size_t read_at(int fd, char* buffer, std::size_t size, std::uint64_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileReadError(Kind::cannot_read, std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

RegularFile RegularFile::open(const std::filesystem::path& path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. O_NOCTTY: a
    // terminal device named as input must not become our controlling terminal.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            throw FileReadError(Kind::missing, "no such file");
        }
        if (error == ENXIO) { // a socket, or a device without a driver
            throw FileReadError(Kind::not_regular, "it is not a regular file");
        }
        throw FileReadError(Kind::cannot_open, std::strerror(error));
    }
    struct stat info
    {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileReadError(Kind::cannot_open, std::strerror(error));
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw FileReadError(Kind::folder, "it is a folder, not a file");
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileReadError(Kind::not_regular, kind_of_special(info.st_mode));
    }
    // Regular files ignore O_NONBLOCK, but later readers of the descriptor should see a plain one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return RegularFile(fd, static_cast<std::uint64_t>(info.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(other.fd_)
    , size_(other.size_)
{
    other.fd_ = -1;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string RegularFile::read_all(std::uint64_t max_bytes) const
{
    const auto too_large = [&] {
        return FileReadError(Kind::too_large,
                             "it is larger than " + std::to_string(max_bytes) + " bytes");
    };
    if (size_ > max_bytes) {
        throw too_large();
    }
    // One read of the size fstat() gave, then blocks until the end: a file that grew since is
    // still read whole, up to the bound.
    std::string bytes(static_cast<std::size_t>(size_), '\0');
    bytes.resize(read_at(fd_, bytes.data(), bytes.size(), 0));
    char block[1 << 16];
    for (;;) {
        const std::size_t n = read_at(fd_, block, sizeof block, bytes.size());
        if (n == 0) {
            break;
        }
        if (bytes.size() + n > max_bytes) {
            throw too_large();
        }
        bytes.append(block, n);
    }
    return bytes;
}

std::string RegularFile::read_head(std::size_t count) const
{
    std::string bytes(count, '\0');
    bytes.resize(read_at(fd_, bytes.data(), count, 0));
    return bytes;
}

std::filesystem::path RegularFile::descriptor_path() const
{
#if defined(__linux__)
    return std::filesystem::path("/proc/self/fd") / std::to_string(fd_);
#else
    return std::filesystem::path("/dev/fd") / std::to_string(fd_);
#endif
}

std::string read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes)
{
    return RegularFile::open(path).read_all(max_bytes);
}

} // namespace platewise
