/*
 * Runs the remote configuration start-up against local files and loopback servers, and checks
 * which source wins: the given file or download, the cached copy, or nothing. Load drives the
 * asynchronous task by stepping frames until it completes, and the tests then look at the result,
 * the captured warnings and the cache file on disk. Each loader test has its own temporary folder,
 * so a cached copy exists only where the test has put it or an earlier download in the same test
 * has left it. The last tests take the atomic file write alone: what a concurrent reader sees,
 * what a failure leaves behind, and which leftover temporaries are removed.
 */
#include "engine/publisher/remote_config_loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/app/manual_frames.h"
#include "engine/core/log.h"
#include "engine/platform/file_write.h"
#include "support/loopback_server.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// levelsConfig is a string that itself holds JSON, hence the escaped quotes. The other values are
// all non-zero, so none of them can be mistaken for a default.
const char* const kServed =
    R"({"gameMode":1,"featureLevel":2,"allowSkip":1,"levelsConfig":"{\"buildTime\":0.2}"})";
// featureLevel is 1 here, 2 in the served text and 0 by default, so that one field tells which
// source a result came from.
const char* const kCached = R"({"gameMode":0,"featureLevel":1,"allowSkip":1,"levelsConfig":""})";

// Binary mode keeps the bytes as they are, so results can be compared exactly. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once.
    std::ofstream(path, std::ios::binary) << text;
}

class RemoteConfigLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "remote-config-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path Cache() const { return _dir / "remote-config.json"; }

    /// Runs the start-up to its end, with a little real time between frames for the download.
    RemoteConfigResult Load(const std::string& address, float timeout = 3) {
        RemoteConfigRequest request;
        request.address = address;
        request.cacheFile = Cache();
        request.timeout = timeout;
        request.connectTimeout = timeout / 2;
        Task<RemoteConfigResult> task = LoadRemoteConfig(request);
        // 5000 frames of at least 2 ms give ten seconds or more, well above the default timeout of
        // 3 s. The limit only stops a task that never ends from hanging the test.
        for (int frame = 0; !task.IsCompleted() && frame < 5000; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ManualFrames::Step();
        }
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_FALSE(task.IsFaulted());
        // An unfinished or faulted task has already been reported above. Returning an empty result
        // lets the caller's own checks go on without asking such a task for its value.
        return task.IsCompleted() && !task.IsFaulted() ? task.Result() : RemoteConfigResult{};
    }

    fs::path _dir;
};

TEST_F(RemoteConfigLoaderTest, AFileOrAServedTextThatReadsIsTakenAndOnlyADownloadIsCached) {
    fs::path file = _dir / "mine.json";
    WriteAll(file, kServed);
    RemoteConfigResult fromFile = Load(file.string());
    EXPECT_EQ(fromFile.source, RemoteConfigSource::File);
    EXPECT_EQ(fromFile.config.gameMode, 1);
    // Parsing removes one level of escaping, so the inner JSON comes out as plain text and is
    // still a string.
    EXPECT_EQ(fromFile.config.levelsConfig, R"({"buildTime":0.2})");
    EXPECT_TRUE(fromFile.warning.empty());
    EXPECT_FALSE(fs::exists(Cache())) << "a local file needs no cached copy";

    LogCapture log(LogLevel::Warning);
    OneShotServer server(HttpReply("200 OK", kServed), "/config.json");
    RemoteConfigResult fetched = Load(server.Url());
    EXPECT_EQ(fetched.source, RemoteConfigSource::Fetched);
    // Both ways in must give the same configuration for the same text.
    EXPECT_EQ(fetched.config, fromFile.config);
    EXPECT_EQ(ReadAll(Cache()), kServed) << "the served text is cached as it came";
    EXPECT_EQ(log.Lines().size(), 0u);
    // The cache is written through a temporary file beside it, so a leftover would show up in this
    // folder.
    for (const auto& entry : fs::directory_iterator(_dir))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
}

TEST_F(RemoteConfigLoaderTest, AFailedSourceFallsBackToTheCachedCopyThenToNothingWithOneWarning) {
    struct Case {
        const char* name;
        std::string reply;  // served once; empty: see `address`
        std::string address;
        const char* reason;  // in the warning
    };
    const std::string missing = (_dir / "missing.json").string();
    const std::string brokenFile = (_dir / "broken.json").string();
    WriteAll(brokenFile, R"({"gameMode":1,)");
    // A case with a reply gets a server of its own; the others go straight to `address`. The 404
    // reply carries a perfectly readable configuration, to show that the status alone is enough to
    // refuse it.
    const Case cases[] = {
        {"invalid JSON", HttpReply("200 OK", R"({"gameMode":1,)"), "", "not valid JSON"},
        {"a wrong type", HttpReply("200 OK", R"({"gameMode":"1"})"), "", "/gameMode: expected an integer"},
        {"not an object", HttpReply("200 OK", "[1,2]"), "", "a JSON object"},
        {"an error status", HttpReply("404 Not Found", kServed), "", "404"},
        {"unreachable", "", RefusedUrl(), "127.0.0.1"},
        {"another scheme", "", "ftp://127.0.0.1/config.json", "only http and https"},
        {"a missing file", "", missing, "no such file"},
        {"a broken file", "", brokenFile, "not valid JSON"},
    };
    // Every failure runs twice, and the cache is set up again in each pass, so no case depends on
    // what the one before it left.
    for (bool cached : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cached ? ", with a cached copy" : ", without one"));
            if (cached)
                WriteAll(Cache(), kCached);
            else
                fs::remove(Cache());
            // Declared outside the condition so that the server lives until Load has finished with
            // it.
            std::unique_ptr<OneShotServer> server;
            if (!c.reply.empty()) server = std::make_unique<OneShotServer>(c.reply, "/config.json");
            const std::string address = server ? server->Url() : c.address;

            LogCapture log(LogLevel::Warning);
            RemoteConfigResult result = Load(address);
            EXPECT_EQ(result.source, cached ? RemoteConfigSource::Cached : RemoteConfigSource::None);
            EXPECT_EQ(result.config.featureLevel, cached ? 1 : 0);
            // Some refused replies contain gameMode 1, while the cached copy and the defaults both
            // have 0. A 1 here would mean that part of a refused text got through.
            EXPECT_EQ(result.config.gameMode, 0);
            EXPECT_NE(result.warning.find(address), std::string::npos) << result.warning;
            EXPECT_NE(result.warning.find(c.reason), std::string::npos) << result.warning;
            EXPECT_EQ(log.Lines().size(), 1u);
            // Together with the line count this means exactly one warning, and that it names the
            // address.
            EXPECT_EQ(log.Count(LogLevel::Warning, address), 1);
            if (cached) {
                EXPECT_EQ(ReadAll(Cache()), kCached) << "a failure never touches the cached copy";
            }
        }
    }
}

TEST_F(RemoteConfigLoaderTest, AServerThatNeverAnswersCostsOnlyTheTimeout) {
    WriteAll(Cache(), kCached);
    SilentServer server;
    // 0.4 s for the whole download keeps the test short, and Load sets the connect timeout to half
    // of that.
    RemoteConfigResult result = Load(server.Url(), 0.4f);
    EXPECT_EQ(result.source, RemoteConfigSource::Cached);
    EXPECT_NE(result.warning.find(server.Url()), std::string::npos);
    EXPECT_NE(result.warning.find("timed out"), std::string::npos) << result.warning;
}

TEST_F(RemoteConfigLoaderTest, AServedConfigurationThenTheServerGoneGivesTheCachedCopy) {
    std::string url;
    {
        OneShotServer server(HttpReply("200 OK", kServed), "/config.json");
        url = server.Url();
        // Leaving this scope destroys the server, so the second Load asks an address where nothing
        // listens any more. The copy cached by the first Load is then the only source left.
        EXPECT_EQ(Load(url).source, RemoteConfigSource::Fetched);
    }
    RemoteConfigResult later = Load(url);
    EXPECT_EQ(later.source, RemoteConfigSource::Cached);
    EXPECT_EQ(later.config.gameMode, 1);
    EXPECT_EQ(later.config.levelsConfig, R"({"buildTime":0.2})");
}

TEST_F(RemoteConfigLoaderTest, ACacheThatCannotBeWrittenIsAWarningAndTheDownloadStillCounts) {
    OneShotServer server(HttpReply("200 OK", kServed), "/config.json");
    RemoteConfigRequest request;
    request.address = server.Url();
    // The folder is missing, so only the caching can fail. The request is built by hand because
    // Load uses the fixture's own cache path.
    request.cacheFile = _dir / "no-such-folder" / "remote-config.json";
    LogCapture log(LogLevel::Warning);
    Task<RemoteConfigResult> task = LoadRemoteConfig(request);
    for (int frame = 0; !task.IsCompleted() && frame < 5000; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ManualFrames::Step();
    }
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result().source, RemoteConfigSource::Fetched);
    EXPECT_EQ(task.Result().config.allowSkip, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "not cached"), 1);
}

TEST_F(RemoteConfigLoaderTest, NoAddressIsNoConfigurationAndNoWarning) {
    WriteAll(Cache(), kCached);
    LogCapture log(LogLevel::Warning);
    // An empty address is a choice and not a failure, so even the cached copy written above is
    // left unused.
    RemoteConfigResult result = Load("");
    EXPECT_EQ(result.source, RemoteConfigSource::None);
    EXPECT_EQ(result.config, VeltoGameConfig{});
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AtomicWriteTest, AReaderSeesTheOldTextOrTheNewOneNeverAMix) {
    fs::path dir = fs::temp_directory_path() / ("atomic-write-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "remote-config.json";
    // The two texts differ in letter and in length, so a cut-off text, an empty file or a new
    // start over an old tail equals neither of them.
    const std::string a(200000, 'a'), b(300000, 'b');
    ASSERT_TRUE(WriteFileAtomically(file, a));

    std::atomic<bool> done{false};
    // Plain integers are enough: only the reader thread changes them, and they are read after
    // join().
    int mixed = 0, reads = 0;
    std::thread reader([&] {
        while (!done) {
            std::string seen = ReadAll(file);
            ++reads;
            if (seen != a && seen != b) ++mixed;
        }
    });
    // Even passes write b and odd ones a. As the file starts with a, every write changes its
    // content.
    for (int i = 0; i < 80; ++i) ASSERT_TRUE(WriteFileAtomically(file, i % 2 ? a : b));
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file stays behind";
    fs::remove_all(dir);
}

TEST(AtomicWriteTest, AWriteThatFailsSaysWhyAndLeavesTheOldFile) {
    fs::path dir = fs::temp_directory_path() / ("atomic-fail-" + std::to_string(::getpid()));
    fs::create_directories(dir / "taken");
    std::string error;
    // Here the folder is missing, so there is nowhere to put even the temporary file. The next
    // case gets as far as the rename.
    EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "file.json", "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    error.clear();
    // A folder where the file should go: the rename fails and the folder stays a folder.
    EXPECT_FALSE(WriteFileAtomically(dir / "taken", "x", &error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    // The one entry left is the "taken" folder itself.
    EXPECT_EQ(files, 1u) << "the temporary file is removed";
    fs::remove_all(dir);
}

TEST(AtomicWriteTest, TemporariesOfAKilledWriterAreRemovedByTheNextWrite) {
    fs::path dir = fs::temp_directory_path() / ("atomic-leftover-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A pid that is surely gone: a child that has exited and been reaped.
    pid_t gone = ::fork();
    // _exit ends the child without running the exit handlers or flushing the buffers it shares by
    // copy with the test process. Once the parent has waited for it, its pid no longer names a
    // process.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // A temporary's name holds the target's name and the writer's pid, and the clean-up goes by
    // both. The three files differ in just these: same target with a dead pid, same target with
    // the live parent process, and another target with the dead pid.
    const std::string killed = "remote-config.json.tmp-" + std::to_string(gone) + "-0";
    const std::string running = "remote-config.json.tmp-" + std::to_string(::getppid()) + "-3";
    const std::string other = "analytics.jsonl.tmp-" + std::to_string(gone) + "-0";
    for (const std::string& name : {killed, running, other}) std::ofstream(dir / name) << "half";
    ASSERT_TRUE(WriteFileAtomically(dir / "remote-config.json", "{}"));
    EXPECT_FALSE(fs::exists(dir / killed)) << "left by a writer that was killed";
    EXPECT_TRUE(fs::exists(dir / running)) << "another running writer keeps its own";
    EXPECT_TRUE(fs::exists(dir / other)) << "only the same file's temporaries are touched";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cascade
