// core/file_read.h: the one way the product reads an input file whole.
// A file is opened without blocking and judged on the opened descriptor: only a regular file
// is read. A named pipe would block the reader forever, a device such as /dev/zero never ends,
// and deciding on the path first would let a file swapped in between get past. Reads stop at a
// caller's size bound, whatever the file's size claimed when it was opened.
#pragma once
#include "core/error.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace platewise {

// Why a file could not be read. what() is the bare reason ("it is a folder, not a file"), for
// callers to put their own words around; kind tells the reasons apart.
struct FileReadError : Error
{
    enum class Kind
    {
        missing,     // no such file
        folder,      // a folder
        not_regular, // a named pipe, a device or a socket
        cannot_open, // permission denied and the like
        too_large,   // larger than the caller's bound
        cannot_read, // an I/O error while reading
    };
    FileReadError(Kind kind_, const std::string& reason)
        : Error(reason)
        , kind(kind_)
    {}
    Kind kind;
};

// An opened regular file (owns its descriptor).
class RegularFile
{
public:
    // Opens `path` read-only without blocking and keeps it only if the descriptor is a regular
    // file. Throws FileReadError otherwise; never blocks on a pipe or a device.
    static RegularFile open(const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int descriptor() const { return fd_; }
    // The size fstat() reported when the file was opened (a claim: the file may change).
    std::uint64_t size() const { return size_; }

    // Everything from the start of the file. Throws FileReadError (too_large) as soon as the
    // content passes max_bytes, so a file that grows while it is read costs no more than that.
    std::string read_all(std::uint64_t max_bytes) const;

    // The first `count` bytes, or fewer when the file is shorter.
    std::string read_head(std::size_t count) const;

    // A path naming this very descriptor ("/proc/self/fd/N"), for libraries that only open by
    // path; empty where the system has no such folder.
    std::filesystem::path descriptor_path() const;

private:
    explicit RegularFile(int fd, std::uint64_t size)
        : fd_(fd)
        , size_(size)
    {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// RegularFile::open(path).read_all(max_bytes).
std::string read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes);

} // namespace platewise
