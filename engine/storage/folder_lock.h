#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace cascade {

/// One game per data folder: an advisory lock on the file "cascade.lock" in the folder, held
/// for as long as this object lives. Two games on one folder would each write their progress
/// whole from their own memory, and the one that wrote last would wipe what the other won.
/// The system lets go of the lock when the process ends however it ends, so the file left by a
/// game that was killed or crashed never blocks the next start.
/// Another game holds the data folder; the message names the folder and the process.
class FolderInUseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FolderLock {
public:
    static constexpr const char* FileName = "cascade.lock";

    /// Takes the folder's lock, waiting up to `wait` for a game that is closing. Nothing, with
    /// `error` saying which folder and which process holds it, when another game keeps it; a
    /// folder where no lock file can be made (read-only) is not locked against anyone, and
    /// answers a lock that holds nothing, with the reason in `error`.
    static std::unique_ptr<FolderLock> Acquire(const std::filesystem::path& folder,
                                               std::chrono::milliseconds wait, std::string* error = nullptr);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;  // owns the open lock file
    FolderLock& operator=(const FolderLock&) = delete;

    /// Whether the lock is held (false where the folder takes no lock file).
    bool Held() const { return _fd >= 0; }
    const std::filesystem::path& Folder() const { return _folder; }

private:
    FolderLock(std::filesystem::path folder, int fd) : _folder(std::move(folder)), _fd(fd) {}
    std::filesystem::path _folder;
    int _fd = -1;
};

}  // namespace cascade
