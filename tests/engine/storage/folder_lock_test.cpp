// One game per data folder: the lock a game holds on its folder for the run.
#include "engine/storage/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace cascade {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Gives a test a fresh folder of its own, so locks left or held by other tests cannot meet it.
class LockFolder : public testing::Test {
protected:
    LockFolder() {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable string, and the
        // folder is read from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "cascade-lock-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        folder = pattern;
    }
    ~LockFolder() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

TEST_F(LockFolder, ASecondGameIsRefusedNamingTheFolderAndTheProcessUntilTheFirstLetsGo) {
    std::unique_ptr<FolderLock> first = FolderLock::Acquire(folder, milliseconds(0));
    ASSERT_TRUE(first && first->Held());
    std::string error;
    EXPECT_EQ(FolderLock::Acquire(folder, milliseconds(0), &error), nullptr);
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
    // Both attempts come from this one process, so the holder named is our own pid: a lock
    // excludes a second holder even within its own process.
    EXPECT_NE(error.find("in use by another game (process " + std::to_string(::getpid()) + ")"),
              std::string::npos)
        << error;
    first.reset();
    std::unique_ptr<FolderLock> again = FolderLock::Acquire(folder, milliseconds(0));
    EXPECT_TRUE(again && again->Held()) << "the folder is free once the first game closed";
}

TEST_F(LockFolder, TheLockOfAGameThatWasKilledNeverBlocks) {
    // SIGKILL cannot be caught, so the child dies without running a destructor. If it failed to
    // get the lock it aborts instead, and the parent tells the two apart by the signal.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = FolderLock::Acquire(folder, milliseconds(0));
        ::raise(held && held->Held() ? SIGKILL : SIGABRT);  // killed while holding it, no clean-up
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child did not take the lock";
    // The file outlives its holder, so its mere presence must not count as a lock.
    ASSERT_TRUE(fs::exists(folder / FolderLock::FileName)) << "the dead game's file is still there";
    std::unique_ptr<FolderLock> next = FolderLock::Acquire(folder, milliseconds(0));
    EXPECT_TRUE(next && next->Held());
}

TEST_F(LockFolder, AGameThatIsClosingIsWaitedFor) {
    auto closing = std::make_unique<std::unique_ptr<FolderLock>>(FolderLock::Acquire(folder, milliseconds(0)));
    ASSERT_TRUE(*closing);
    // Resetting the outer pointer destroys the inner one and with it the lock, about 100 ms into
    // the wait below. The 60 seconds are only an upper bound.
    std::thread closer([&] {
        std::this_thread::sleep_for(milliseconds(100));
        closing.reset();
    });
    std::unique_ptr<FolderLock> next = FolderLock::Acquire(folder, std::chrono::seconds(60));
    // Joined before the check, since the thread uses a local by reference.
    closer.join();
    EXPECT_TRUE(next && next->Held());
}

TEST_F(LockFolder, AFolderWhereNoLockFileCanBeMadeLocksNothingAndSaysWhy) {
    std::string error;
    std::unique_ptr<FolderLock> lock = FolderLock::Acquire(folder / "missing", milliseconds(0), &error);
    // Null means another game holds the folder; here the result is an object that holds nothing.
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->Held());
    EXPECT_NE(error.find("cascade.lock"), std::string::npos) << error;
}

}  // namespace
}  // namespace cascade
