/*
 * Copies files and folder trees with POSIX calls, following links through stat() and carrying
 * permission bits and access and modification times onto each copy. copy_folder_entries goes over
 * the top-level entries of a folder, sending files to copy_file_with_attributes and folders to
 * copy_folder_tree, which recurses through copy_tree. Every file goes through copy_contents, a
 * read and write loop over two owned descriptors, then keep_mode_and_times; a folder gets its mode
 * and times only after its contents are in. Failures throw platewise::Error carrying the path and
 * the system's reason.
 */
#include "help/file_copy.h"

#include "core/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace platewise::help {

namespace fs = std::filesystem;

namespace {

// The message is "what path: reason", e.g. "Cannot open /a/b.py: No such file or directory".
[[noreturn]] void fail(const std::string& what, const fs::path& path, int error_number)
{
    throw Error(what + " " + path.string() + ": " + std::strerror(error_number));
}

// stat() follows links; empty when the path (or a link's target) does not exist.
std::optional<struct stat> stat_following(const fs::path& path)
{
    struct stat info
    {};
    // ENOTDIR counts as absent too: a path running through a file as if it were a folder cannot
    // exist. Any other error, such as EACCES, throws instead.
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        fail("Cannot read", path, errno);
    }
    return info;
}

// Owns one descriptor and closes it on scope exit, so every throw inside copy_contents still
// closes both files.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {}
    ~FileDescriptor()
    {
        // After release_and_close the value is -1, so the destructor does not close the descriptor
        // a second time.
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now so a failing close (a full disk on some file systems) is reported.
    int release_and_close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits
// of st_mode. Callers run this only after the content is written and closed, since writing would
// move the modification time again.
void keep_mode_and_times(const fs::path& target, const struct stat& info)
{
    if (::chmod(target.c_str(), info.st_mode & 07777) != 0) {
        fail("Cannot set the permissions of", target, errno);
    }
#if defined(__APPLE__)
    // macOS names the nanosecond time fields st_atimespec and st_mtimespec; other systems name
    // them st_atim and st_mtim.
    const struct timespec times[2] = {info.st_atimespec, info.st_mtimespec};
#else
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
#endif
    if (::utimensat(AT_FDCWD, target.c_str(), times, 0) != 0) {
        fail("Cannot set the times of", target, errno);
    }
}

void copy_contents(const fs::path& source, const fs::path& target)
{
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        fail("Cannot open", source, errno);
    }
    // Created owner-only until keep_mode_and_times applies the source's bits; O_TRUNC empties a
    // file already there, whose old mode stays until that chmod.
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        fail("Cannot write", target, errno);
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        // A read cut short by a signal (EINTR) is simply retried; 0 bytes means end of file.
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("Cannot read", source, errno);
        }
        if (got == 0) {
            break;
        }
        // write may take fewer bytes than asked, so the chunk is finished in a loop: got 65536,
        // put 40000, the next write starts 40000 bytes in with 25536 left.
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put =
                ::write(out.get(), buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("Cannot write", target, errno);
            }
            done += put;
        }
    }
    // close can report a write error the kernel held back, so its result is checked instead of
    // left to the destructor.
    if (out.release_and_close() != 0) {
        fail("Cannot write", target, errno);
    }
}

using Ancestors = std::vector<std::pair<dev_t, ino_t>>;

// ancestors holds the device and inode of each folder on the path from the root down to this one.
// It is pushed before listing and popped after, so two links to the same folder in separate
// branches are both copied; only a folder reached again inside itself throws.
void copy_tree(const fs::path& source,
               const struct stat& source_info,
               const fs::path& target,
               Ancestors& ancestors)
{
    const std::pair<dev_t, ino_t> identity{source_info.st_dev, source_info.st_ino};
    if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) {
        throw Error("Cannot copy " + source.string() +
                    ": it is a link back into a folder that is being copied.");
    }
    // 0700 until the contents are in: the source's own bits may forbid writing into it.
    if (::mkdir(target.c_str(), 0700) != 0) {
        // A target that already exists fails here with EEXIST, which is why copy_folder_tree needs
        // the target to be absent.
        fail("Cannot create folder", target, errno);
    }
    ancestors.push_back(identity);
    std::error_code ec;
    fs::directory_iterator entries(source, ec);
    if (ec) {
        throw Error("Cannot list " + source.string() + ": " + ec.message());
    }
    for (const fs::directory_entry& entry : entries) {
        const fs::path from = entry.path();
        const fs::path to = target / from.filename();
        // Links are followed, so a link to a folder recurses as a folder and a link to a file is
        // copied as a plain file.
        const auto info = stat_following(from);
        if (!info) {
            throw Error("Cannot copy " + from.string() + ": it is a link that leads nowhere.");
        }
        if (S_ISDIR(info->st_mode)) {
            copy_tree(from, *info, to, ancestors);
        } else if (S_ISREG(info->st_mode)) {
            copy_contents(from, to);
            keep_mode_and_times(to, *info);
        } else {
            throw Error("Cannot copy " + from.string() + ": it is neither a file nor a folder.");
        }
    }
    ancestors.pop_back();
    // Set only after the children are in: adding entries would change the folder's modification
    // time, and the source's bits may deny writing into it.
    keep_mode_and_times(target, source_info);
}

} // namespace

void copy_file_with_attributes(const fs::path& source, const fs::path& target)
{
    const auto info = stat_following(source);
    // Reported as ENOENT, so a link that leads nowhere reads "No such file or directory" as a
    // missing file does.
    if (!info) {
        fail("Cannot copy", source, ENOENT);
    }
    fs::path destination = target;
    const auto existing = stat_following(target);
    // stat follows links, so a link to a folder counts as a folder and the copy goes inside its
    // target.
    if (existing && S_ISDIR(existing->st_mode)) {
        destination = target / source.filename();
    }
    copy_contents(source, destination);
    keep_mode_and_times(destination, *info);
}

void copy_folder_tree(const fs::path& source, const fs::path& target)
{
    const auto info = stat_following(source);
    if (!info || !S_ISDIR(info->st_mode)) {
        throw Error("Cannot copy " + source.string() + ": it is not a folder.");
    }
    Ancestors ancestors;
    copy_tree(source, *info, target, ancestors);
}

// Throws if source_folder cannot be listed; the count covers top-level entries only, so a copied
// folder of 30 files adds one.
std::size_t copy_folder_entries(const fs::path& source_folder, const fs::path& target_folder)
{
    std::error_code ec;
    fs::directory_iterator entries(source_folder, ec);
    if (ec) {
        throw Error("Cannot list " + source_folder.string() + ": " + ec.message());
    }
    std::size_t count = 0;
    // Listing order on purpose: the installer promises no sorting.
    for (const fs::directory_entry& entry : entries) {
        const fs::path from = entry.path();
        const fs::path to = target_folder / from.filename();
        const auto info = stat_following(from);
        // A link that leads nowhere is skipped here, where copy_tree would throw on it.
        if (!info) {
            continue;
        }
        if (S_ISREG(info->st_mode)) {
            copy_file_with_attributes(from, to);
            ++count;
        } else if (S_ISDIR(info->st_mode)) {
            struct stat existing
            {};
            // lstat, unlike stat_following, sees a link at the target as a link, so a link to a
            // folder is refused rather than treated as the folder.
            if (::lstat(to.c_str(), &existing) == 0) {
                // Only a real folder is removed whole; a file or a link in the way of a folder
                // is a failure rather than something to delete silently.
                if (!S_ISDIR(existing.st_mode)) {
                    fail("Cannot replace", to, ENOTDIR);
                }
                fs::remove_all(to, ec);
                if (ec) {
                    throw Error("Cannot remove " + to.string() + ": " + ec.message());
                }
            }
            // After the removal the target is absent, as copy_folder_tree requires.
            copy_folder_tree(from, to);
            ++count;
        }
    }
    return count;
}

} // namespace platewise::help
