#include "engine/platform/file_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/platform/file_read.h"

namespace cascade {

namespace {

std::string Reason(const std::string& what, int code) {
    return what + ": " + std::strerror(code);
}

void Set(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Writes everything, going on after interruptions and partial writes.
bool WriteAll(int fd, std::string_view text, int& code) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            code = errno;
            return false;
        }
        if (n == 0) {
            code = ENOSPC;
            return false;
        }
        text.remove_prefix(size_t(n));
    }
    return true;
}

// A temporary of this file left by a writer that was killed: "<name>.tmp-<pid>-<n>" of a process
// that is gone. One still running (another instance of the game) keeps its own.
void RemoveLeftovers(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = path.filename().string() + ".tmp-";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid <= 0 || pid == long(::getpid())) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::string* error) {
    // Unique within the process too, so two writers of the same file never share a temporary.
    static std::atomic<unsigned> counter{0};
    RemoveLeftovers(path);
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Set(error, Reason("cannot create " + temp.string(), errno));
        return false;
    }
    int code = 0;
    bool ok = WriteAll(fd, text, code);
    if (ok && ::fsync(fd) != 0) {
        code = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        code = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Set(error, Reason("cannot write " + temp.string(), code));
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(temp.c_str());
        Set(error, Reason("cannot rename " + temp.string() + " to " + path.string(), code));
        return false;
    }
    // The rename itself lives in the folder: without this a power cut may bring the old file back.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

AppendFile::AppendFile(std::filesystem::path path) : _path(std::move(path)) {}

AppendFile::~AppendFile() {
    Close();
}

bool AppendFile::Open(std::string* error) {
    if (_fd >= 0) return true;
    // Only a regular file: a FIFO put in its place would hold the game at the first event for good.
    std::string why;
    _fd = OpenRegularFile(_path, O_WRONLY | O_APPEND | O_CREAT, why);
    if (_fd < 0) {
        Set(error, "cannot open " + _path.string() + ": " + why);
        return false;
    }
    return true;
}

std::optional<std::uintmax_t> AppendFile::Size(std::string* error) {
    if (!Open(error)) return std::nullopt;
    struct stat now {};
    if (::fstat(_fd, &now) != 0) {
        Set(error, Reason("cannot read the size of " + _path.string(), errno));
        return std::nullopt;
    }
    return std::uintmax_t(now.st_size);
}

void AppendFile::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

bool AppendFile::AppendLine(std::string_view line, std::string* error) {
    if (!Open(error)) return false;
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line).push_back('\n');
    struct stat before {};
    bool sized = ::fstat(_fd, &before) == 0;
    int code = 0;
    if (WriteAll(_fd, whole, code)) return true;
    // A part of the line may have gone in; a half line would spoil the next one too.
    if (sized && S_ISREG(before.st_mode)) (void)::ftruncate(_fd, before.st_size);
    Close();
    Set(error, Reason("cannot append to " + _path.string(), code));
    return false;
}

}  // namespace cascade
