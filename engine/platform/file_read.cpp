/*
 * Opens and reads files while refusing whatever is not a regular file or exceeds a size cap. The
 * open comes first and the kind is checked on the descriptor, so the file that was checked is the
 * very one that is read, even if the path is replaced meanwhile. Errors are phrases that continue
 * a sentence, leaving the caller to put the path in front.
 */
#include "engine/platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cascade {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

}  // namespace

// A larger unit is used only when it divides evenly: 65536 gives "64 KiB", but 1536 stays "1536
// bytes".
std::string DescribeBytes(std::uintmax_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

int OpenRegularFile(const std::filesystem::path& path, int flags, std::string& error) {
    // Non-blocking, so that opening a FIFO returns at once (for writing: fails) instead of
    // waiting for the other end for good.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        // Saved at once, since the stat below may overwrite errno.
        int code = errno;
        struct stat st {};
        // ENXIO is what a FIFO without a reader gives when opened for writing. No descriptor
        // exists then, so the path is looked up again just to name the kind.
        if (code == ENXIO && ::stat(path.c_str(), &st) == 0)
            error = "is " + KindOf(st.st_mode) + ", not a regular file";
        else if (code == ENOENT)
            error = "no such file";
        else if (code == EISDIR)
            error = "is a folder, not a regular file";
        else
            error = std::string("cannot be opened: ") + std::strerror(code);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // A FIFO opened for reading gets this far, because a non-blocking open of one succeeds without
    // a writer.
    if (!S_ISREG(st.st_mode)) {
        error = "is " + KindOf(st.st_mode) + ", not a regular file";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The caller now owns the descriptor and must close it; the failing branches have closed it
    // themselves.
    return fd;
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                           std::string& error, FileContent content) {
    int fd = OpenRegularFile(path, O_RDONLY, error);
    if (fd < 0) return std::nullopt;
    const std::string tooLarge = "is larger than " + DescribeBytes(maxBytes);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && std::uintmax_t(st.st_size) > maxBytes) {
        ::close(fd);
        error = tooLarge;
        return std::nullopt;
    }
    // The size may be wrong (a file still growing, /proc): read to the end, but never past the cap.
    std::string text;
    // If fstat failed, the zeroed struct reserves nothing; otherwise the size is already known to
    // be within the cap.
    text.reserve(size_t(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Tested before appending, so the text never outgrows the cap. A file of exactly maxBytes
        // passes, and one more byte is refused.
        if (text.size() + size_t(n) > maxBytes) {
            ::close(fd);
            error = tooLarge;
            return std::nullopt;
        }
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    if (content == FileContent::Text) {
        // The position counts from 0, so a file starting with NUL reports byte 0.
        if (size_t at = text.find('\0'); at != std::string::npos) {
            error = "holds a NUL byte at byte " + std::to_string(at) + ": not a text file";
            return std::nullopt;
        }
    }
    return text;
}

}  // namespace cascade
