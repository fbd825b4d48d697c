#include "engine/storage/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace cascade {

std::unique_ptr<FolderLock> FolderLock::Acquire(const std::filesystem::path& folder,
                                                std::chrono::milliseconds wait, std::string* error) {
#ifdef __EMSCRIPTEN__
    // The browser's files live in the page's memory; there is no other process to share them.
    (void)wait;
    (void)error;
    return std::unique_ptr<FolderLock>(new FolderLock(folder, -1));
#else
    const std::filesystem::path path = folder / FileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot make the lock file " + path.string() + ": " + std::strerror(errno);
        return std::unique_ptr<FolderLock>(new FolderLock(folder, -1));
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            int why = errno;
            char holder[32] = {};
            ssize_t got = ::pread(fd, holder, sizeof holder - 1, 0);
            ::close(fd);
            std::string pid = got > 0 ? std::string(holder, size_t(got)) : std::string();
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
            if (error)
                *error = why == EWOULDBLOCK
                             ? "the data folder " + folder.string() + " is in use by another game" +
                                   (pid.empty() ? std::string() : " (process " + pid + ")") +
                                   "; close that one first, or give this one another --data-dir"
                             : "cannot lock " + path.string() + ": " + std::strerror(why);
            if (why == EWOULDBLOCK) return nullptr;
            return std::unique_ptr<FolderLock>(new FolderLock(folder, -1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Whoever finds the folder in use can say which process holds it.
    std::string pid = std::to_string(::getpid()) + "\n";
    // The number is only for the message of a second game; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return std::unique_ptr<FolderLock>(new FolderLock(folder, fd));
#endif
}

FolderLock::~FolderLock() {
#ifndef __EMSCRIPTEN__
    if (_fd >= 0) ::close(_fd);  // closing lets go of the lock
#endif
}

}  // namespace cascade
