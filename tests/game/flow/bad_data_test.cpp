// Bad data and a bad device, one table: each case prepares the data folder (or the device) as a
// player's phone might have it, and the real game then plays on, headless, with one clear line in
// its log saying what it did about it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/screen.h"
#include "engine/publisher/velto_sdk.h"
#include "engine/storage/sqlite_store.h"
#include "game/flow/autoplay.h"
#include "game/flow/game_app.h"
#include "game/levels/game_assets.h"
#include "support/loopback_server.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// A temporary folder for one case, removed with all its contents when the case ends.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "cascade-bad-data-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it is given the string's own buffer,
        // which then holds the real path.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        _path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        // The owner's rights are restored first, since a folder without them couldn't be emptied.
        // Errors go to a code because a destructor must not throw.
        fs::permissions(_path, fs::perms::owner_all, ignored);
        fs::remove_all(_path, ignored);
    }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read at once.
void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

/// What a case leaves for the game: its data folder, its options, a device that fails.
struct Prepared {
    // Set before prepare runs. A case that moves the folder has to change the path in the options
    // too, as the game reads that one.
    fs::path data;
    GameApp::Options options;
    /// Called before every frame once a level has been won: the device failing during play.
    std::function<void(int64_t framesSinceFirstWin)> duringPlay;
    std::function<void()> undo;                  ///< restores the device after the run
    std::function<void(const Prepared&)> check;  ///< what must hold of the data folder afterwards
    std::shared_ptr<void> keep;                  ///< what the case needs alive during the run
    int levels = 3;
};

// One row of the table. Rows are found by index, so the name needn't be unique.
struct Case {
    const char* name;
    std::function<void(Prepared&)> prepare;
    /// The line the log must hold (at warning level or above), and how often (0: at least once).
    std::string line;
    int times = 0;
    /// The start is refused instead (a broken shipped asset); `line` is in the refusal.
    bool refused = false;
};

// A stored value of its own kind written straight into the store file, as another program might.
std::function<void(Prepared&)> Stored(std::string key,
                                      std::function<void(SqliteStore&, const std::string&)> put) {
    // The store is closed when this returns, before the game opens the same file.
    return [key, put](Prepared& s) {
        SqliteStore store((s.data / GameApp::StoreFile).string());
        put(store, key);
    };
}
auto Text(const std::string& text) {
    return [text](SqliteStore& store, const std::string& key) { store.SetString(key, text); };
}
auto Integer(int32_t value) {
    return [value](SqliteStore& store, const std::string& key) { store.SetInt(key, value); };
}
auto Float(float value) {
    return [value](SqliteStore& store, const std::string& key) { store.SetFloat(key, value); };
}

std::string RandomBytes(size_t n, uint32_t seed) {
    // The seed fixes the sequence, so the same bytes come out on every run.
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

// {"list":[…]} of every shipped level's hash code.
std::string EveryLevelCompleted() {
    std::string list;
    for (const auto& entry : fs::directory_iterator(FindAssetsDirectory() / "levels")) {
        std::ifstream in(entry.path());
        Json level = Json::parse(in);
        // Codes 101 and 102 would give {"list":[101,102]}, with a comma only from the second entry
        // on.
        list += (list.empty() ? "" : ",") + std::to_string(level.at("hashCode").get<int32_t>());
    }
    return "{\"list\":[" + list + "]}";
}

// A well-formed generator state, so that in the case using it the column alone is at fault.
const std::string kState = R"({"s0":-84652898,"s1":1108502381,"s2":626203079,"s3":1209481446})";

// The whole table is built anew on each call: to count the cases, to name them and to run each
// one. So a row must touch files, limits or the environment only inside its functions, and the
// order must be the same every time, because a test knows its case by index alone.
std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"a store file of random bytes",
         [](Prepared& s) { Write(s.data / GameApp::StoreFile, RandomBytes(20000, 7)); }, "moved it aside", 1},
        {"a store file cut short",
         [](Prepared& s) {
             {
                 // The inner block closes the store before its file is cut.
                 SqliteStore store((s.data / GameApp::StoreFile).string());
                 // A hundred values of 200 characters make about 20,000 bytes of content, so
                 // cutting the file in half loses stored data.
                 for (int i = 0; i < 100; ++i)
                     store.SetString("Padding" + std::to_string(i), std::string(200, 'p'));
                 store.SetInt("LevelsPlayed", 40);
             }
             fs::resize_file(s.data / GameApp::StoreFile, fs::file_size(s.data / GameApp::StoreFile) / 2);
         },
         "moved it aside", 1},
        // Progress texts: garbage, the wrong kind, numbers past 32 bits.
        {"CompletedLevels garbage", Stored("CompletedLevels", Text("{\"list\":[1001,")),
         "\"CompletedLevels\"", 1},
        {"CompletedLevels wrong kind", Stored("CompletedLevels", Integer(17)), "\"CompletedLevels\"", 1},
        {"CompletedLevels past 32 bits",
         Stored("CompletedLevels", Text(R"({"list":[1001,99999999999,-1e300]})")), "\"CompletedLevels\"", 1},
    };
    for (const char* key : {"ShuffleState", "MutatorState", "SpecialShuffleState", "SpecialMutatorState",
                            "SpecialLevelsCountGenerator", "MazeSeed"}) {
        std::string k = key;
        // Every level completed, so the first start shuffles and mutates from the stored states.
        auto after = [k](std::function<void(SqliteStore&, const std::string&)> put) {
            // The put function comes last, so the bad value is written over an otherwise usable
            // store.
            return [k, put](Prepared& s) {
                SqliteStore store((s.data / GameApp::StoreFile).string());
                // The interval's state is drawn from at once on a fresh start.
                if (k != "SpecialLevelsCountGenerator") {
                    store.SetString("CompletedLevels", EveryLevelCompleted());
                    store.SetInt("LevelsTillNextSpecial", 0);
                }
                put(store, k);
            };
        };
        // Three kinds of damage for each key: text that isn't JSON, a value of the wrong kind, and
        // good JSON whose first number, 2147483648, is one more than 32 signed bits hold. The
        // count of 0 accepts the line more than once.
        cases.push_back({key, after(Text("\x01garbage\xff")), "\"" + k + "\"", 0});
        cases.push_back({key, after(Float(2.5f)), "\"" + k + "\"", 0});
        cases.push_back({key, after(Text(R"({"s0":2147483648,"s1":1,"s2":1,"s3":1})")), "\"" + k + "\"", 0});
    }
    cases.push_back(
        {"ProgressBar_State garbage", Stored("ProgressBar_State", Text("[[[[")), "\"ProgressBar_State\"", 1});
    // The wrong kind reads as absent, said by the store, and the bar then finds no state: two lines.
    cases.push_back({"ProgressBar_State wrong kind", Stored("ProgressBar_State", Integer(3)),
                     "\"ProgressBar_State\"", 0});
    cases.push_back({"ProgressBar_State extreme column",
                     Stored("ProgressBar_State", Text(R"({"GeneratorState":)" + kState +
                                                      R"(,"CurrentPosition":{"x":2147483647,"y":1}})")),
                     "\"ProgressBar_State\"", 1});
    // Counters: the wrong kind, and the ends of their range. The indexes are set to 0 before they
    // are read while levels are left to win, and "Initialized" is only looked for: neither has
    // anything to say then.
    for (const char* key : {"LevelsPlayed", "LevelsTillNextSpecial", "SpecialLevelsPlayed", "CurrentIndex",
                            "SpecialCurrentIndex", "Vibration", "Initialized"}) {
        std::string k = key;
        bool read = k != "CurrentIndex" && k != "SpecialCurrentIndex" && k != "Initialized";
        bool till = k == "LevelsTillNextSpecial";
        // A text in "LevelsPlayed" must give exactly one line naming the key. For "CurrentIndex"
        // the expected line is empty, so only the run itself is checked.
        cases.push_back({key, Stored(k, Text("many")), read ? "\"" + k + "\"" : "", read ? 1 : 0});
        // The largest integer is worth a line only as a countdown to the next special level, where
        // it would put that level out of reach.
        cases.push_back(
            {key, Stored(k, Integer(kMax)), till ? "more than the longest interval" : "", till ? 1 : 0});
        cases.push_back({key, Stored(k, Integer(kMin)), "", 0});
    }
    // Stored choices: a name the assets do not have, and the wrong kind.
    for (const char* key : {"Palette", "Effect"}) {
        std::string k = key;
        cases.push_back({key,
                         [k](Prepared& s) {
                             SqliteStore store((s.data / GameApp::StoreFile).string());
                             // Only the key's presence counts, so the value 0 will do.
                             store.SetInt("Initialized", 0);
                             store.SetString(k, std::string(5000, 'x') + "/../../etc/passwd");
                         },
                         "", 0});
        cases.push_back({key,
                         [k](Prepared& s) {
                             SqliteStore store((s.data / GameApp::StoreFile).string());
                             store.SetInt("Initialized", 0);
                             store.SetInt(k, 12);
                         },
                         "\"" + k + "\"", 1});
    }
    // The remote configuration: huge, deeply nested, of the wrong types, slow to arrive.
    cases.push_back({"a huge remote configuration",
                     [](Prepared& s) {
                         std::string text =
                             R"({"gameMode":0,"featureLevel":2,"allowSkip":0,"levelsConfig":")";
                         // 9 << 20 is 9,437,184 spaces inside a JSON string. The text is well
                         // formed, so its size is the one reason to turn it down.
                         text += std::string(9u << 20, ' ');
                         Write(s.data / "remote.json", text + "\"}");
                         s.options.remoteConfig = (s.data / "remote.json").string();
                     },
                     "larger than", 1});
    cases.push_back({"a deeply nested remote configuration",
                     [](Prepared& s) {
                         // The brackets balance, so the depth is the problem: a parser that calls
                         // itself for every level would need 200,000 nested calls.
                         Write(s.data / "remote.json", std::string(200000, '[') + std::string(200000, ']'));
                         s.options.remoteConfig = (s.data / "remote.json").string();
                     },
                     "Remote configuration", 1});
    cases.push_back(
        {"a remote configuration of the wrong types",
         [](Prepared& s) {
             Write(s.data / "remote.json",
                   R"({"gameMode":"two","featureLevel":[2],"allowSkip":{"yes":1},"levelsConfig":7})");
             s.options.remoteConfig = (s.data / "remote.json").string();
         },
         "Remote configuration", 1});
    // The levels text is JSON held in a JSON string, hence the escaped quotes. The outer object is
    // good and the errors lie one layer further in. Several values are wrong, but the case looks
    // for the line on /specialLevelIn.
    cases.push_back(
        {"a remote levels text of the wrong types",
         [](Prepared& s) {
             Write(
                 s.data / "remote.json",
                 R"({"gameMode":0,"featureLevel":2,"allowSkip":0,"levelsConfig":"{\"specialLevelIn\":\"often\",\"buildTime\":-1,\"easeOut\":\"fast\"}"})");
             s.options.remoteConfig = (s.data / "remote.json").string();
         },
         "/specialLevelIn", 1});
    cases.push_back(
        {"a remote interval as long as 32 bits allow",
         [](Prepared& s) {
             Write(
                 s.data / "remote.json",
                 R"({"gameMode":0,"featureLevel":2,"allowSkip":0,"levelsConfig":"{\"specialLevelIn\":{\"x\":2147483647,\"y\":2147483647}}"})");
             s.options.remoteConfig = (s.data / "remote.json").string();
         },
         "/specialLevelIn: expected at most", 1});
    // Remote levels texts that would leave the game nothing to play or nothing to see.
    const std::string camera = R"(\"horizontal\":0.7,\"vertical\":0.45)";
    // The text goes straight into the cache file, and the configured path names a file that
    // doesn't exist, so the cache is what remains to read. The completed list holds the same two
    // codes as the text, 101 and 102, which leaves no level to win. The camera factors are
    // included here and below so that their absence isn't what gets reported.
    cases.push_back(
        {"a cached remote text whose levels all ran out",
         [camera](Prepared& s) {
             // Cached by a game that took it: the player has won both of its levels, played once.
             Write(s.data / VeltoSdk::kCacheFile,
                   R"({"gameMode":0,"featureLevel":0,"allowSkip":0,"levelsConfig":"{)" + camera +
                       R"(,\"defaultLevels\":\"{\\\"list\\\":[{\\\"useInRandom\\\":false,\\\"hashCodes\\\":[101,102]}]}\"}"})");
             SqliteStore store((s.data / GameApp::StoreFile).string());
             store.SetString("CompletedLevels", R"({"list":[101,102]})");
             s.options.remoteConfig = (s.data / "gone.json").string();
         },
         "/defaultLevels: no ordinary level has useInRandom set", 1});
    // An interval from 1 to 1 leaves no chance in when a special level comes, so the run is sure
    // to reach some.
    cases.push_back(
        {"a remote NoBoss feature level with only boss levels",
         [camera](Prepared& s) {
             Write(s.data / "remote.json",
                   R"({"gameMode":0,"featureLevel":1,"allowSkip":0,"levelsConfig":"{)" + camera +
                       R"(,\"specialLevelIn\":{\"x\":1,\"y\":1},\"specialLevels\":\"{\\\"list\\\":[{\\\"useInRandom\\\":true,\\\"hashCodes\\\":[2005,2502]}]}\"}"})");
             s.options.remoteConfig = (s.data / "remote.json").string();
             s.levels = 4;  // the second and the fourth are special
         },
         "/specialLevels: with the feature level 1 (NoBoss)", 1});
    cases.push_back(
        {"a remote levels text without camera factors",
         [](Prepared& s) {
             Write(s.data / "remote.json",
                   R"({"gameMode":0,"featureLevel":2,"allowSkip":0,"levelsConfig":"{\"specialLevelIn\":{\"x\":2,\"y\":3}}"})");
             s.options.remoteConfig = (s.data / "remote.json").string();
         },
         "/horizontal: expected a camera factor", 1});
    // 100,000 seconds divided by 3,600 is about 27.8 hours. The game would look frozen if it took
    // the value.
    cases.push_back(
        {"a remote board move of 28 hours",
         [camera](Prepared& s) {
             Write(s.data / "remote.json", R"({"gameMode":0,"featureLevel":2,"allowSkip":0,"levelsConfig":"{)" +
                                               camera + R"(,\"timeIn\":100000,\"timeOut\":100000}"})");
             s.options.remoteConfig = (s.data / "remote.json").string();
         },
         "/timeIn: expected a time from 0 to 3 seconds", 1});
    // A device that fails.
    cases.push_back({"a data folder that cannot be made",
                     [](Prepared& s) {
                         // A regular file stands where a parent folder is needed, so creating the
                         // folder fails whatever rights the test runs with, which removing
                         // permissions wouldn't ensure.
                         Write(s.data.parent_path() / "file", "a file where the folder should be");
                         s.data = s.data.parent_path() / "file" / "data";
                         s.options.dataFolder = s.data;
                     },
                     "Progress is kept in memory", 1});
    cases.push_back({"a disk that fills during play",
                     [](Prepared& s) {
                         // Held by shared pointer because the functions below are copied but must
                         // see the same saved limit and flag.
                         auto saved = std::make_shared<rlimit>();
                         ::getrlimit(RLIMIT_FSIZE, saved.get());
                         auto filled = std::make_shared<bool>(false);
                         // Points at the test's own setup object, which outlives the run. The path
                         // is read from it when the limit is set, not when the case is prepared.
                         s.duringPlay = [s = &s, saved, filled](int64_t) {
                             // Called before every frame after the first win, but the limit must
                             // be taken once: measured again, it would grow with the files.
                             if (*filled) return;
                             *filled = true;
                             // No file may grow past the size of the largest one now in the
                             // folder. Writes within that size still succeed, much as on a disk
                             // with no room left.
                             uintmax_t largest = 0;
                             for (const auto& entry : fs::directory_iterator(s->data))
                                 largest = std::max<uintmax_t>(largest, entry.file_size());
                             // By default this signal ends the process. Ignored, it lets the write
                             // fail with an error that the game can handle, so it has to come
                             // before the limit.
                             std::signal(SIGXFSZ, SIG_IGN);
                             // Only the soft limit is lowered. The hard one stays, as a process
                             // without privileges couldn't raise it again in undo.
                             rlimit limit{rlim_t(largest), saved->rlim_max};
                             ::setrlimit(RLIMIT_FSIZE, &limit);
                         };
                         s.undo = [saved] {
                             ::setrlimit(RLIMIT_FSIZE, saved.get());
                             // Restored after the limit, so that no write can meet the default
                             // action while the limit still holds.
                             std::signal(SIGXFSZ, SIG_DFL);
                         };
                         s.check = [](const Prepared& s) {
                             // Opens the file afresh, after the game has closed it, so it sees
                             // what really reached the disk.
                             SqliteStore store((s.data / GameApp::StoreFile).string());
                             EXPECT_TRUE(store.SetAsidePath().empty()) << "what was stored stays whole";
                             EXPECT_GE(store.GetInt("LevelsPlayed", 0), 2)
                                 << "the level won before the disk filled";
                         };
                     },
                     "cannot ", 0});
    cases.push_back({"no audio device",
                     [](Prepared& s) {
                         const char* before = std::getenv("SDL_AUDIODRIVER");
                         // Copied, because setenv may invalidate the pointer that getenv returned.
                         std::string saved = before ? before : "";
                         ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
                         // Opened after the variable is set, as the driver is chosen when audio
                         // starts.
                         AudioDevice::Shared().Open();
                         s.undo = [saved] {
                             // The device is shared by the whole process, so it is closed for the
                             // next user to open with the restored driver.
                             AudioDevice::Shared().Close();
                             ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
                         };
                     },
                     "", 0});
    cases.push_back({"no display",
                     [](Prepared& s) {
                         const char* before = std::getenv("SDL_VIDEODRIVER");
                         std::string saved = before ? before : "";
                         ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
                         ::unsetenv("DISPLAY");
                         s.undo = [saved] { ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1); };
                     },
                     "", 0});
    cases.push_back({"a screen resized to 1x1 and back",
                     [](Prepared& s) {
                         s.duringPlay = [](int64_t frames) {
                             // The count starts at 0 on the first call, so the screen stays at 1x1
                             // for 45 frames, 0.75 seconds of game time, and then returns to the
                             // size the test began with.
                             if (frames == 0) Screen::Set(1, 1);
                             if (frames == 45) Screen::Set(540, 1170);
                         };
                     },
                     "", 0});
    cases.push_back({"a remote configuration slow to arrive",
                     [](Prepared& s) {
                         auto server = std::make_shared<testing_support::SilentServer>();
                         s.options.remoteConfig = server->Url();
                         // Keeps the server listening for the whole run. Without it the connection
                         // would be refused at once, and that is a different failure.
                         s.keep = server;
                     },
                     "Remote configuration http://127.0.0.1", 1});
    cases.push_back({"a broken level file shipped in the assets",
                     [](Prepared& s) {
                         fs::path assets = s.data.parent_path() / "assets";
                         // The break is made in a full copy, so the shipped assets stay as they
                         // are for the other cases.
                         fs::copy(FindAssetsDirectory(), assets, fs::copy_options::recursive);
                         fs::path level = assets / "levels" / "Level_001.json";
                         std::ifstream in(level);
                         std::string text{std::istreambuf_iterator<char>(in), {}};
                         // Closed before the same path is written again.
                         in.close();
                         // Six characters, quotes included, are replaced, so the required key is
                         // missing while the file remains valid JSON. If the key weren't found,
                         // replace would throw and fail the case.
                         text.replace(text.find("\"size\""), 6, "\"sizes\"");
                         Write(level, text);
                         s.options.assets = assets;
                     },
                     "Level_001.json: /size", 0, true});
    return cases;
}

class BadData : public testing::TestWithParam<size_t> {};

TEST_P(BadData, TheGamePlaysOnWithOneClearLine) {
    // A copy, since the table it comes from is a temporary.
    const Case c = Cases()[GetParam()];
    SCOPED_TRACE(c.name);
    Folder folder;
    Prepared setup;
    setup.data = folder.Path() / "data";
    fs::create_directories(setup.data);
    setup.options.dataFolder = setup.data;
    setup.options.ads = AdAvailability::Always;
    setup.options.adSeed = 3;
    c.prepare(setup);

    // Starts after prepare, so whatever opening the store or the audio device logs there isn't
    // counted.
    LogCapture log(LogLevel::Warning);
    std::string output;
    // The refusal comes from the constructor, before a frame is run. This branch returns early, so
    // a refused case can't rely on undo or check.
    if (c.refused) {
        try {
            GameApp app(setup.options);
            ADD_FAILURE() << "the game started with a broken asset";
        } catch (const DataError& e) {
            std::string problems;
            for (const DataProblem& p : e.Problems()) problems += p.ToString() + "\n";
            EXPECT_NE(problems.find(c.line), std::string::npos) << problems;
        }
        return;
    }
    {
        // This block destroys the game before undo and check run, so its files are closed by then.
        HeadlessBackend backend(540, 1170);
        GameApp app(setup.options);
        FrameLoop loop(backend, app.Scenes());
        std::FILE* out = std::tmpfile();
        Autoplayer player(app, backend, {540, 1170}, setup.levels, out);
        app.Start();
        Autoplayer::State state = Autoplayer::State::Running;
        // Raised before each use, so duringPlay sees 0 on its first call.
        int64_t sinceWin = -1;
        // Real time bounds the run: the loading screen waits on the network however fast frames go.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int64_t frame = 0; state == Autoplayer::State::Running && std::chrono::steady_clock::now() < end;
             ++frame) {
            // Game time follows the frame number, not the clock: frame 90 is 1.5 seconds however
            // long the frames really took. It uses the same step as the loop below.
            state = player.BeforeFrame(double(frame) / 60.0);
            if (player.LevelsDone() >= 1 && setup.duringPlay) setup.duringPlay(++sinceWin);
            loop.RunFrames(1, 1.0 / 60.0);
        }
        loop.Shutdown();
        // The player wrote through this stream and left its position at the end.
        std::rewind(out);
        for (int ch; (ch = std::fgetc(out)) != EOF;) output += char(ch);
        std::fclose(out);
        // If the minute ran out, the state is still Running and the case fails here.
        EXPECT_EQ(state, Autoplayer::State::Finished) << player.Error();
    }
    // Limits and variables are restored before check, which opens the store itself and must not
    // meet the failure being tested.
    if (setup.undo) setup.undo();
    if (setup.check) setup.check(setup);
    EXPECT_NE(output.find("\"won\":true"), std::string::npos) << output;
    int matching = 0;
    // Counts lines, not occurrences: one that holds the text twice counts once.
    for (const auto& [level, line] : log.Lines())
        if (!c.line.empty() && line.find(c.line) != std::string::npos) ++matching;
    std::string lines;
    // Cut to 300 characters because a logged value may be thousands long.
    for (const auto& [level, line] : log.Lines()) lines += line.substr(0, 300) + "\n";
    if (!c.line.empty()) {
        if (c.times > 0)
            EXPECT_EQ(matching, c.times) << lines;
        else
            EXPECT_GE(matching, 1) << lines;
    }
    // A store that was moved aside is reported as one error, so that count is lowered by one.
    // Every other case must log no error at all, only warnings.
    EXPECT_EQ(log.Count(LogLevel::Error) - (c.line == "moved it aside" ? 1 : 0), 0) << lines;
    // One line of output at least for each level asked for: three unless the case changed it.
    EXPECT_GE(std::count(output.begin(), output.end(), '\n'), setup.levels) << output;
}

// The table is built here once just for its size. Adding a row needs no change below it.
INSTANTIATE_TEST_SUITE_P(Table, BadData, testing::Range(size_t(0), Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             // The index comes first because several rows share a name, such as
                             // the three for each stored state, and test names must be unique.
                             // Other characters become underscores, as only letters, digits and
                             // underscores are accepted: row 0 is
                             // "0_a_store_file_of_random_bytes".
                             std::string name = std::to_string(info.param) + "_";
                             for (char ch : std::string(Cases()[info.param].name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
}  // namespace cascade
