/*
 * Writes a file whole by first putting the content in a uniquely named hidden temporary file
 * beside the target, then flushing it and renaming it over the target. The temporary sits in the
 * target's own folder, so the rename never crosses filesystems. Every failure after the temporary
 * exists removes it before throwing Error.
 */
#include "core/atomic_file.h"

#include "core/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace platewise {

namespace {

std::string describe_errno(int error_number)
{
    return std::strerror(error_number);
}

} // namespace

void write_file_atomically(const std::filesystem::path& target, std::string_view content)
{
    // A bare name such as "plan.txt" has no parent, so the temporary goes in the current folder.
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // For "out/plan.txt" this gives "out/.plan.txt.tmp-XXXXXX"; mkstemp rewrites the X's in place,
    // so the string must be mutable.
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();

    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw Error("Cannot write " + target.string() + ": " + describe_errno(errno));
    }
    const std::filesystem::path temporary(pattern);

    // errno is taken as an argument because close can change it before the message is built.
    auto fail = [&](const std::string& what, int error_number) {
        ::close(fd);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw Error("Cannot write " + target.string() + ": " + what + ": " +
                    describe_errno(error_number));
    };

    std::size_t written = 0;
    while (written < content.size()) {
        // A short write is resumed from the offset already reached; EINTR simply retries.
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write failed", errno);
        }
        written += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file 0600. A replaced file keeps its permissions; a new one gets the
    // permissions any other new file of the user would get.
    struct stat existing
    {};
    if (::stat(target.c_str(), &existing) == 0) {
        ::fchmod(fd, existing.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is restored at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // EINVAL is tolerated because some file kinds cannot be synced.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        fail("flush failed", errno);
    }
    if (::close(fd) != 0) {
        // Saved before remove can overwrite errno.
        const int error_number = errno;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw Error("Cannot write " + target.string() + ": " + describe_errno(error_number));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error_number = errno;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw Error("Cannot write " + target.string() + ": " + describe_errno(error_number));
    }
}

} // namespace platewise
