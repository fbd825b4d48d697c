// The analytics file over a long run, and in the hands of a FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/core/log.h"
#include "engine/publisher/analytics_log.h"
#include "engine/publisher/analytics_report.h"
#include "engine/publisher/velto_sdk.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, removed with everything in it afterwards.
class AnalyticsBounds : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
        // folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "analytics-bounds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(AnalyticsBounds, AFullFileMovesAsideOnceAndTheReportReadsBothAsOneRecord) {
    const fs::path file = _dir / VeltoSdk::kAnalyticsFile, older = file.string() + AnalyticsLog::kOlderSuffix;
    constexpr std::uintmax_t kCap = 4000;
    AnalyticsLog log(file, {}, kCap);
    int written = 0;
    // Writes 600 events, far more than two files of 4000 bytes can hold, so the file moves aside
    // many times. Each level is completed half a second after it starts and half a second before
    // the next one.
    for (int level = 1; level <= 300; ++level) {
        Json started = {{"t", level}, {"tag", "Default Level_001"}, {"level", level}};
        Json completed = {{"t", level + 0.5}, {"tag", "Default Level_001"}, {"level", level}};
        ASSERT_TRUE(log.Append(VeltoSdk::kLevelStarted, started));
        ASSERT_TRUE(log.Append(VeltoSdk::kLevelCompleted, completed));
        written += 2;
        ASSERT_LE(fs::file_size(file), kCap) << "after level " << level;
    }
    ASSERT_TRUE(fs::exists(older));
    EXPECT_LE(fs::file_size(older), kCap);
    // Exactly two entries show that a newly set aside file replaces the previous one and does not
    // pile up beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(_dir), fs::directory_iterator()), 2)
        << "two files, no more";

    std::string error;
    std::optional<AnalyticsReport> report = AnalyticsReport::ReadFile(file, error);
    ASSERT_TRUE(report) << error;
    EXPECT_TRUE(report->problems.empty()) << report->problems.front();
    EXPECT_GT(report->events, int(kCap / 100)) << "more than the newer file alone";
    // The oldest events went with the replaced files, so the report must hold fewer than were
    // written.
    EXPECT_LT(report->events, written);
    EXPECT_EQ(report->levelsStarted, report->levelsCompleted)
        << "no level split across the two files is lost";
    // With 100 events, 50 levels remain: 49 whole seconds from the first start to the last, plus
    // the final half second, which is 100 / 2 - 0.5 = 49.5. A gap between the files taken as a new
    // run would give less.
    EXPECT_DOUBLE_EQ(report->playSeconds, report->events / 2 - 0.5) << "one run across both files";
}

// Runs `use` with a deadline; a call still waiting on the FIFO is let go by holding its other
// end open for a moment (a writer's line goes into the pipe, a reader then meets its end), so a
// fault fails the test instead of hanging it.
template <typename F>
bool EndsWithoutWaiting(const fs::path& fifo, F use) {
    // The call runs on a thread of its own, so this one stays free to time it and to release it.
    std::future<void> done = std::async(std::launch::async, use);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    // On Linux, opening a FIFO for both reading and writing does not block and serves as the
    // missing end for a waiting reader or writer.
    int other = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    done.wait_for(std::chrono::seconds(1));
    if (other >= 0) ::close(other);
    // The call uses the caller's local variables by reference, so it must have ended before this
    // function returns.
    done.wait();
    return false;
}

TEST_F(AnalyticsBounds, AFifoInPlaceOfTheFilesIsRefusedAtOnceAndTheGameGoesOn) {
    const fs::path fifo = _dir / VeltoSdk::kAnalyticsFile;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    {
        LogCapture log(LogLevel::Warning);
        // Starts as true, so a false afterwards proves that Append ran and refused.
        bool appended = true;
        EXPECT_TRUE(
            EndsWithoutWaiting(fifo, [&] { appended = AnalyticsLog(fifo).Append(VeltoSdk::kLevelStarted); }));
        EXPECT_FALSE(appended);
        EXPECT_EQ(log.Count(LogLevel::Warning, "is a FIFO, not a regular file"), 1);
    }
    std::string error;
    EXPECT_TRUE(EndsWithoutWaiting(fifo, [&] { EXPECT_FALSE(AnalyticsReport::ReadFile(fifo, error)); }));
    EXPECT_EQ(error, fifo.string() + " is a FIFO, not a regular file");

    // The analytics FIFO is still in the folder, so the SDK has to start with both of its files
    // replaced.
    const fs::path settings = _dir / VeltoSdk::kSettingsFile;
    ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);
    LogCapture log(LogLevel::Warning);
    VeltoSdk::Options options;
    options.dataFolder = _dir;
    EXPECT_TRUE(EndsWithoutWaiting(settings, [&] {
        VeltoSdk sdk(options);
        sdk.init({});
        EXPECT_TRUE(sdk.Started());
    }));
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        settings.string() + ": is a FIFO, not a regular file; the SDK's defaults hold"),
              1);
}

TEST_F(AnalyticsBounds, ALineAfterANulByteIsRefusedNotDropped) {
    const fs::path file = _dir / VeltoSdk::kAnalyticsFile;
    // The first line takes 45 characters and a line break, bytes 0 to 45, so the first NUL is at
    // byte 46. The NULs need an explicit length, because a plain C string would end at the first
    // of them.
    std::ofstream(file, std::ios::binary) << "{\"event\":\"level_started\",\"tag\":\"a\",\"level\":1}\n"
                                          << std::string("\0\0", 2) << "{\"event\":\"level_started\"}\n";
    std::string error;
    EXPECT_FALSE(AnalyticsReport::ReadFile(file, error));
    EXPECT_EQ(error, file.string() + " holds a NUL byte at byte 46: not a text file");
}

}  // namespace
}  // namespace cascade
