// What a device does to the files of the game: a store of random bytes or cut short, a folder
// that cannot be written, a disk that fills while the game writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "engine/core/log.h"
#include "engine/platform/file_write.h"
#include "engine/publisher/analytics_log.h"
#include "engine/storage/json_store.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/sqlite_store.h"
#include "tests/engine/storage/without_file_override.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// A temporary folder with a unique name, removed with all it holds when the object goes. Whatever
// keeps files open in it should be declared after it, so that it closes first.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "cascade-device-XXXXXX").string();
        // mkdtemp replaces the X's inside the string's own buffer, so the pattern holds the real
        // name afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        _path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        // Tests take write permission away from the folder, and its entries can't be removed
        // without it. The error_code forms keep the destructor from throwing.
        fs::permissions(_path, fs::perms::owner_all, ignored);
        fs::remove_all(_path, ignored);
    }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next step opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A store as a player's device holds it after some play: the game's keys and some bulk.
void FillLikeAPlayer(KeyValueStore& store) {
    store.SetInt("Initialized", 0);
    store.SetInt("LevelsPlayed", 73);
    store.SetInt("LevelsTillNextSpecial", 2);
    store.SetInt("CurrentIndex", 11);
    store.SetString("CompletedLevels", R"({"list":[1001,1002,1003,1004,1005,1006,1007]})");
    store.SetString("ShuffleState", R"({"s0":-84652898,"s1":1108502381,"s2":626203079,"s3":1209481446})");
    store.SetString("ProgressBar_State",
                    R"({"GeneratorState":{"s0":1,"s1":2,"s2":3,"s3":4},"CurrentPosition":{"x":90,"y":2}})");
    store.SetFloat("Volume", 0.75f);
    // 120 values of 90 characters are about 10800 bytes, enough to spread the table over several
    // pages so that damage can hit some values and spare others.
    for (int i = 0; i < 120; ++i)
        store.SetString("Extra" + std::to_string(i), std::string(90, char('a' + i % 26)));
}

// Reads a fixed list of 128 keys, so two snapshots compare directly and a key outside the list
// never shows up in one. The fallbacks differ from what is stored: Initialized is stored as 0, and
// a missing one reads as -999.
std::map<std::string, std::string> Snapshot(const KeyValueStore& store) {
    std::map<std::string, std::string> values;
    for (const char* key : {"Initialized", "LevelsPlayed", "LevelsTillNextSpecial", "CurrentIndex"})
        values[key] = std::to_string(store.GetInt(key, -999));
    for (const char* key : {"CompletedLevels", "ShuffleState", "ProgressBar_State"})
        values[key] = store.GetString(key, "(absent)");
    values["Volume"] = std::to_string(store.GetFloat("Volume", -1));
    for (int i = 0; i < 120; ++i)
        values["Extra" + std::to_string(i)] = store.GetString("Extra" + std::to_string(i));
    return values;
}

// Each case writes a damaged file, opens a store on it and takes one of two paths. A store that
// set the file aside must keep its bytes and start anew with what could be read; a store that
// opened it as it is must return every value.
TEST(DamagedStoreFile, IsSetAsideWholeAndReplacedOrReadsCompletelyNeverInPart) {
    // The sound file, checkpointed: closing the store folds its log into the file.
    std::string sound;
    std::map<std::string, std::string> expected;
    {
        Folder folder;
        {
            SqliteStore store((folder.Path() / "store.db").string());
            FillLikeAPlayer(store);
            expected = Snapshot(store);
        }
        // Read after the inner scope has closed the store, and before the folder is removed.
        sound = ReadBytes(folder.Path() / "store.db");
    }
    // The cuts and random pages below need several pages of 4096 bytes to work on.
    ASSERT_GT(sound.size(), 3 * 4096u);

    // A fixed seed yields the same sequence in every run, so a failing case can be repeated.
    std::mt19937 random(20261224);
    auto randomBytes = [&](size_t n) {
        std::string bytes(n, '\0');
        for (char& c : bytes) c = char(random());
        return bytes;
    };
    // Keeps the first `from` bytes and replaces the rest. 100 keeps just the SQLite file header,
    // 4096 the whole first page.
    auto withRandomPages = [&](size_t from) {
        std::string bytes = sound;
        for (size_t i = from; i < bytes.size(); ++i) bytes[i] = char(random());
        return bytes;
    };
    // Changes a single byte. Offsets 18 and 19 of the SQLite header hold the write and read format
    // versions, for which 1 and 2 are the known values.
    auto withByte = [&](size_t at, char value) {
        std::string bytes = sound;
        bytes[at] = value;
        return bytes;
    };
    // SetAsideOrWhole accepts either path, but the checks of the path taken still apply.
    enum class Outcome { SetAside, SetAsideOrWhole, Whole };
    // Above the 128 values of a snapshot, so this limit never fails a case.
    constexpr int kAny = 1000;
    struct Case {
        std::string what;
        std::string file;
        std::string wal;  // beside the file, when not empty
        Outcome outcome;
        int mostLost = kAny;  // values of it the new store may miss
        int said = 0;         // warnings and errors of a file that opens as it is
    };
    const Case cases[] = {
        {"one random byte", randomBytes(1), "", Outcome::SetAside},
        {"100 random bytes", randomBytes(100), "", Outcome::SetAside},
        {"a page of random bytes", randomBytes(4096), "", Outcome::SetAside},
        {"many pages of random bytes", randomBytes(sound.size()), "", Outcome::SetAside},
        {"the header followed by random pages", withRandomPages(100), "", Outcome::SetAside},
        {"random pages after the first", withRandomPages(4096), "", Outcome::SetAside},
        {"cut to 50 bytes", sound.substr(0, 50), "", Outcome::SetAside},
        {"cut inside the first page", sound.substr(0, 2000), "", Outcome::SetAside},
        {"cut to the first page", sound.substr(0, 4096), "", Outcome::SetAside},
        // The pages before the cut still read.
        {"cut to half", sound.substr(0, sound.size() / 2), "", Outcome::SetAside, 100},
        {"cut by a page", sound.substr(0, sound.size() - 4096), "", Outcome::SetAside, 30},
        {"cut by one byte", sound.substr(0, sound.size() - 1), "", Outcome::SetAsideOrWhole, 1},  // a value in the cut page
        {"its write format byte set to 3", withByte(18, 3), "", Outcome::SetAside, 0},
        {"its read format byte set to 3", withByte(19, 3), "", Outcome::SetAside, 0},
        {"sound, with a log of random bytes", sound, randomBytes(5000), Outcome::Whole, kAny, 1},
        {"sound, with a log cut to its header", sound, randomBytes(32), Outcome::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        fs::path path = folder.Path() / "store.db";
        WriteBytes(path, c.file);
        // SQLite looks for the log under the name of the database with "-wal" added.
        if (!c.wal.empty()) WriteBytes(path.string() + "-wal", c.wal);
        // Created before the store, because the messages under test are written while it opens.
        LogCapture log;
        // Held by pointer so that the opening can stand inside ASSERT_NO_THROW and the store can
        // be closed by hand further down.
        std::unique_ptr<SqliteStore> store;
        ASSERT_NO_THROW(store = std::make_unique<SqliteStore>(path.string()));
        // An empty path means the file was opened as it was.
        bool setAside = !store->SetAsidePath().empty();
        if (c.outcome == Outcome::SetAside) {
            EXPECT_TRUE(setAside);
        }
        if (c.outcome == Outcome::Whole) {
            EXPECT_FALSE(setAside);
        }
        // Taken before the test writes anything, so it shows only what opening produced.
        std::map<std::string, std::string> now = Snapshot(*store);
        if (setAside) {
            EXPECT_EQ(ReadBytes(store->SetAsidePath()), c.file) << "the damaged file is kept as it was";
            EXPECT_EQ(log.Count(LogLevel::Error, "moved it aside"), 1);
            // The message has to match the outcome: some values were rescued, or none were.
            EXPECT_EQ(log.Count(LogLevel::Error, store->CarriedValues() > 0 ? "values that still read"
                                                                             : "all progress is lost"),
                      1);
            // What is carried over is what the file held, never a value made up from damage.
            std::map<std::string, std::string> fresh = Snapshot(MemoryStore());
            int lost = 0;
            for (const auto& [key, value] : now) {
                // Either the value survived, or the key reads as it does in an empty store.
                // Anything else was made up from damage.
                EXPECT_TRUE(value == expected[key] || value == fresh[key]) << key << ": " << value;
                lost += value != expected[key];
            }
            EXPECT_LE(lost, c.mostLost) << "what SQLite reads of it is carried into the new store";
            EXPECT_TRUE(store->SetInt("LevelsPlayed", 1));
            // Closes the store, so the next line reads the value back from the file and not from
            // an open connection.
            store.reset();
            EXPECT_EQ(SqliteStore(path.string()).GetInt("LevelsPlayed"), 1)
                << "the new store keeps its writes";
        } else {
            for (const auto& [key, value] : expected)
                EXPECT_EQ(now[key], value) << key << ": a store that opens reads every value";
            // A sound file with a damaged log beside it may still have something to report, so the
            // number expected comes from the case.
            EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), c.said);
        }
    }
}

// A store of a killed game: its writes still in the log beside the file, not yet copied into it.
struct Unflushed {
    std::string file, wal;
};
// The return value is built before the locals are destroyed, so both files are read while the
// store is open. Closing it first would fold the log into the file and leave nothing to test.
Unflushed UnflushedStore() {
    Folder folder;
    fs::path path = folder.Path() / "store.db";
    SqliteStore store(path.string());
    FillLikeAPlayer(store);
    return {ReadBytes(path), ReadBytes(path.string() + "-wal")};
}

// These are losses that SQLite itself reports no error for, so the store has to notice them. Each
// must give exactly one message, whether or not the file is set aside.
TEST(DamagedStoreFile, ALossSQLiteWouldPassOverInSilenceIsSaidOnce) {
    const Unflushed unflushed = UnflushedStore();
    ASSERT_GT(unflushed.wal.size(), 3 * 4096u) << "the writes are in the log";
    struct Case {
        const char* what;
        std::function<void(const fs::path& path)> damage;
        const char* said;  // in the one warning or error
        bool setAside;
    };
    const Case cases[] = {
        {"an empty file", [](const fs::path& path) { WriteBytes(path, ""); }, "was an empty file", false},
        {"its table dropped",
         [](const fs::path& path) {
             { FillLikeAPlayer(*std::make_unique<SqliteStore>(path.string())); }
             // Opens the file directly through SQLite once the store above has closed. The result
             // is a valid database that merely lacks the table.
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db, "DROP TABLE kv", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "holds no table of values", true},
        {"a damaged frame in the middle of the log",
         [&](const fs::path& path) {
             std::string wal = unflushed.wal;
             // The log starts with a 32-byte header and each frame with one of 24, so offset 156
             // is byte 100 of the first page. One flipped bit breaks the frame's checksum, and
             // SQLite ignores the log from the first bad frame on.
             wal[32 + 24 + 100] ^= 0x01;  // inside the first frame's page
             WriteBytes(path, unflushed.file);
             WriteBytes(path.string() + "-wal", wal);
         },
         "frame 1 of the log beside it is damaged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        fs::path path = folder.Path() / "store.db";
        // Runs before the capture starts, because one of the cases opens a store of its own and
        // its messages must not count.
        c.damage(path);
        LogCapture log;
        SqliteStore store(path.string());
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1);
        // Together with the line above: there is one message at these levels, and it is the one
        // with this text.
        EXPECT_EQ(log.Count(LogLevel::Warning, c.said) + log.Count(LogLevel::Error, c.said), 1);
        EXPECT_EQ(!store.SetAsidePath().empty(), c.setAside);
        EXPECT_TRUE(store.SetInt("LevelsPlayed", 2)) << "the store goes on";
    }
    // The damaged log is kept as it was for whoever looks into it.
    Folder folder;
    fs::path path = folder.Path() / "store.db";
    // Picks the damaged frame by its place in the table, so the order of the cases matters here.
    cases[2].damage(path);
    // Read before the store opens, as opening may move or rewrite the log.
    std::string damagedLog = ReadBytes(path.string() + "-wal");
    { SqliteStore store(path.string()); }
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.path().filename().string().starts_with("store.db-wal.corrupt-")) {
            // The name ends in a part that varies, so the copy is found by its prefix and counted;
            // a second copy would fail the check below.
            ++kept;
            EXPECT_EQ(ReadBytes(entry.path()), damagedLog);
        }
    EXPECT_EQ(kept, 1);
}

// Here there is no usable file at all, so the store has to fall back to memory without throwing,
// log a single line and name the path in the note.
TEST(DeviceStore, AFolderOrFileThatCannotBeWrittenKeepsProgressInMemoryAndSaysSoOnce) {
    struct Case {
        std::string what;
        std::function<fs::path(const fs::path& folder)> prepare;  // answers the store's path
        bool keepsStoredValues;
    };
    const Case cases[] = {
        {"a data folder that is a file",
         [](const fs::path& folder) {
             // A plain file stands where the folder should be, so nothing can be created beneath
             // it.
             WriteBytes(folder / "data", "not a folder");
             return folder / "data" / "store.db";
         },
         false},
        {"a store path that is a folder",
         [](const fs::path& folder) {
             // The path exists but is a folder, which SQLite can't open as a database.
             fs::create_directories(folder / "store.db");
             return folder / "store.db";
         },
         false},
        {"a store under a path that cannot exist",
         [](const fs::path&) { return fs::path("/proc/self/no-such/store.db"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        fs::path path = c.prepare(folder.Path());
        LogCapture log;
        std::string note;
        std::unique_ptr<KeyValueStore> store;
        ASSERT_NO_THROW(store = OpenDeviceStore(path.string(), &note));
        EXPECT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning, "kept in memory"), 1);
        // Counts lines of all levels, so the fallback may not add further messages around its
        // warning.
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(note.find(path.string()), std::string::npos) << note;
        EXPECT_TRUE(store->SetInt("LevelsPlayed", 2));
        EXPECT_EQ(store->GetInt("LevelsPlayed"), 2) << "the run goes on with its progress in memory";
    }
}

// Unlike the test above, the file can still be read here, so its values must come along into the
// memory store.
TEST(DeviceStore, AStoreThatCannotBeWrittenIsCopiedIntoMemorySoTheRunGoesOnFromIt) {
    struct Case {
        std::string what;
        // In the second case the file itself is writable but its folder is not, so SQLite can't
        // create its log beside it. The execute permission stays, since without it the file could
        // not even be reached.
        fs::perms file, folder;
    };
    const Case cases[] = {
        {"a read-only file", fs::perms::owner_read, fs::perms::owner_all},
        {"a read-only folder", fs::perms::owner_read | fs::perms::owner_write,
         fs::perms::owner_read | fs::perms::owner_exec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        fs::path path = folder.Path() / "store.db";
        {
            SqliteStore store(path.string());
            FillLikeAPlayer(store);
        }
        // Read after the store has closed, so it holds every value and serves as the reference for
        // the last check.
        std::string before = ReadBytes(path);
        fs::permissions(path, c.file);
        fs::permissions(folder.Path(), c.folder);
        // Permissions don't bind a process that holds the overriding capabilities, as root does,
        // so the block runs without them. The result is false when they could not be dropped.
        bool ran = WithoutFileOverride([&] {
            LogCapture log;
            std::unique_ptr<KeyValueStore> store = OpenDeviceStore(path.string());
            // A failed assertion leaves only this lambda, so the permissions are still restored
            // below.
            ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
            EXPECT_EQ(log.Count(LogLevel::Warning, "kept in memory"), 1);
            EXPECT_EQ(store->GetInt("LevelsPlayed"), 73) << "what the file holds is played on";
            EXPECT_EQ(store->GetString("CompletedLevels"),
                      R"({"list":[1001,1002,1003,1004,1005,1006,1007]})");
            EXPECT_TRUE(store->SetInt("LevelsPlayed", 74));
        });
        // Restored before the skip and before the comparison, so both paths leave a folder that
        // can be read and removed.
        fs::permissions(folder.Path(), fs::perms::owner_all);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        if (!ran) GTEST_SKIP() << "cannot drop the capabilities that override file permissions";
        EXPECT_EQ(ReadBytes(path), before) << "the file is left as it was";
    }
}

// A device that runs out of room: the file-size limit of the process (any machine), or a small
// filesystem of its own where mounting one is permitted.
class FullDevice {
public:
    enum class Kind { FileSizeLimit, SmallFilesystem };
    // For the small filesystem a tmpfs of 4 MB is mounted over the folder. If that fails, _mounted
    // stays false and Available tells the caller to pass this kind over.
    FullDevice(Kind kind, const fs::path& folder) : _kind(kind), _folder(folder) {
        if (kind == Kind::SmallFilesystem)
            _mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    // Must run before the Folder is removed, so the device is declared after it. MNT_DETACH
    // unmounts even while something in the folder is still open.
    ~FullDevice() {
        Lift();
        if (_mounted) ::umount2(_folder.c_str(), MNT_DETACH);
    }
    bool Available() const { return _kind == Kind::FileSizeLimit || _mounted; }
    /// From now on the files of the folder have `room` bytes left to grow by.
    void Fill(uintmax_t room) {
        if (_kind == Kind::SmallFilesystem) {
            struct statvfs fsInfo {};
            ::statvfs(_folder.c_str(), &fsInfo);
            uintmax_t free = uintmax_t(fsInfo.f_bavail) * fsInfo.f_frsize;
            // Fills all but `room` bytes: with 4096000 bytes free and a room of 8192, the filler
            // takes 4087808. If less is free already, nothing is written.
            if (free > room) WriteBytes(_folder / "filler", std::string(free - room, '\0'));
            return;
        }
        // RLIMIT_FSIZE caps the size of each single file, not of the folder, so the limit is set
        // from the largest one. With a largest file of 20000 bytes and a room of 8192, no file can
        // grow past 28192.
        uintmax_t largest = 0;
        for (const auto& entry : fs::directory_iterator(_folder))
            largest = std::max<uintmax_t>(largest, entry.file_size());
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        // By default this signal ends the process.
        _previousSignal = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
        // Only the soft limit is lowered. The hard one stays, so Lift can raise the soft limit
        // again without privileges.
        rlimit limit{rlim_t(largest + room), _saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        _limited = true;
    }
    // Called by the tests and again by the destructor, so it must bear being called twice.
    void Lift() {
        std::error_code ignored;
        fs::remove(_folder / "filler", ignored);
        // Without this check a device that never set a limit would apply the zeroed _saved and cap
        // every file of the process at 0 bytes.
        if (!_limited) return;
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _previousSignal);
        _limited = false;
    }
    const char* Name() const { return _kind == Kind::FileSizeLimit ? "file-size limit" : "small filesystem"; }

private:
    Kind _kind;
    fs::path _folder;
    bool _mounted = false;
    bool _limited = false;
    rlimit _saved{};
    void (*_previousSignal)(int) = SIG_DFL;
};

// Each case stores something, lets the device fill up, writes until that fails and then frees the
// room again. What was stored before must be unchanged, both while the device is full and after.
TEST(FullDisk, WritesFailWithAWarningAndWhatWasStoredStaysWhole) {
    struct Case {
        std::string what;
        // Writes before the disk fills, then writes until one fails; checks afterwards.
        std::function<void(const fs::path& folder, FullDevice& device)> run;
    };
    const Case cases[] = {
        {"the store",
         [](const fs::path& folder, FullDevice& device) {
             fs::path path = folder / "store.db";
             std::map<std::string, std::string> before;
             {
                 SqliteStore store(path.string());
                 FillLikeAPlayer(store);
                 before = Snapshot(store);
                 device.Fill(8192);
                 LogCapture log;
                 int refused = 0;
                 // Stops at the first refusal. The bound only ends the loop if none comes: 2000
                 // values of 1000 bytes are far beyond the 8192 left.
                 for (int i = 0; i < 2000 && refused == 0; ++i)
                     if (!store.SetString("Bulk" + std::to_string(i), std::string(1000, 'z'))) ++refused;
                 EXPECT_EQ(refused, 1) << "the disk filled";
                 EXPECT_GE(log.Count(LogLevel::Warning, "cannot write"), 1);
                 // The snapshot does not read the Bulk keys, so those that still fitted make no
                 // difference here.
                 EXPECT_EQ(Snapshot(store), before) << "the values read as before while full";
             }
             // Lifted only after the store has closed, so its closing work also ran on a full
             // device.
             device.Lift();
             SqliteStore reopened(path.string());
             EXPECT_TRUE(reopened.SetAsidePath().empty()) << "a full disk damages nothing";
             EXPECT_EQ(Snapshot(reopened), before);
             EXPECT_TRUE(reopened.SetInt("LevelsPlayed", 75)) << "room again, writes again";
         }},
        {"a step of several writes",
         [](const fs::path& folder, FullDevice& device) {
             fs::path path = folder / "store.db";
             std::map<std::string, std::string> before, after;
             // Declared outside the block because they are compared after the store has closed and
             // been opened again.
             bool kept = false;
             {
                 SqliteStore store(path.string());
                 FillLikeAPlayer(store);
                 before = Snapshot(store);
                 // The step rewrites 60 values of 90 characters, 5400 bytes against a room of
                 // 2000. The test still accepts either result of Commit and checks only that the
                 // step is kept whole or not at all.
                 device.Fill(2000);
                 LogCapture log;
                 KeyValueStore::Transaction step(store);
                 for (int i = 0; i < 60; ++i)
                     store.SetString("Extra" + std::to_string(i), std::string(90, 'Z'));
                 store.SetInt("LevelsPlayed", 74);
                 kept = step.Commit();
                 after = Snapshot(store);
                 if (!kept) {
                     EXPECT_EQ(log.Count(LogLevel::Warning, "none of them is kept"), 1);
                 }
             }
             device.Lift();
             std::map<std::string, std::string> reopened = Snapshot(SqliteStore(path.string()));
             // What the open store showed after the commit must be what the file holds.
             EXPECT_EQ(reopened, after);
             if (kept) {
                 // These are the last writes of the step, so finding them shows that its end was
                 // kept as well.
                 EXPECT_EQ(reopened["LevelsPlayed"], "74");
                 EXPECT_EQ(reopened["Extra59"], std::string(90, 'Z'));
             } else {
                 EXPECT_EQ(reopened, before) << "none of the step, not a part of it";
             }
         }},
        {"the analytics",
         [](const fs::path& folder, FullDevice& device) {
             fs::path path = folder / "analytics.jsonl";
             AnalyticsLog analytics(path);
             for (int i = 0; i < 5; ++i) ASSERT_TRUE(analytics.Append("level_started", Json{{"level", i}}));
             // Each line below is longer than 200 bytes, so only about a dozen more fit.
             device.Fill(3000);
             LogCapture log;
             int refused = 0;
             // Goes on long after the first failure, to show that a long run of them gives one
             // warning and not thousands.
             for (int i = 0; i < 3000; ++i)
                 if (!analytics.Append("level_completed", Json{{"tag", std::string(200, 't')}, {"level", i}}))
                     ++refused;
             EXPECT_GT(refused, 0);
             EXPECT_EQ(log.Count(LogLevel::Warning, "not recorded"), 1)
                 << "one warning for a run of failures";
             device.Lift();
             std::ifstream in(path);
             int lines = 0;
             // A line cut off by the full disk would not parse as JSON, so every line that is left
             // has to be a complete one.
             for (std::string line; std::getline(in, line); ++lines)
                 EXPECT_TRUE(Json::accept(line)) << "line " << lines + 1 << ": " << line.substr(0, 80);
             EXPECT_GE(lines, 5);
             // A final newline shows that no partial record is left at the end for the next one to
             // be joined to.
             EXPECT_EQ(ReadBytes(path).back(), '\n');
         }},
        {"the cached remote configuration",
         [](const fs::path& folder, FullDevice& device) {
             fs::path path = folder / "remote-config.json";
             const std::string old = R"({"gameMode":1,"featureLevel":2,"allowSkip":1})";
             ASSERT_TRUE(WriteFileAtomically(path, old));
             device.Fill(40000);
             std::string error;
             // The new content is over 200000 bytes against a room of 40000, so the write has to
             // fail partway. The old file must not be touched until the new one is complete.
             EXPECT_FALSE(WriteFileAtomically(path, std::string(200000, ' ') + old, &error));
             EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
             device.Lift();
             EXPECT_EQ(ReadBytes(path), old) << "the old copy stays whole";
             // A failed write has to remove its own temporary file, or each failure would take up
             // more of a disk that is already full.
             for (const auto& entry : fs::directory_iterator(folder))
                 EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                     << "no temporary file left behind: " << entry.path();
         }},
    };
    for (FullDevice::Kind kind : {FullDevice::Kind::FileSizeLimit, FullDevice::Kind::SmallFilesystem}) {
        for (const Case& c : cases) {
            // Every case gets a folder and a device of its own, so no filler, limit or file
            // carries over. The device is destroyed first, which unmounts it before the folder is
            // removed.
            Folder folder;
            FullDevice device(kind, folder.Path());
            if (!device.Available()) continue;  // mounting needs privileges this machine may not give
            // Names the kind of device and the case in each failure message, since the same checks
            // run once per kind.
            SCOPED_TRACE(std::string(device.Name()) + ": " + c.what);
            c.run(folder.Path(), device);
        }
    }
}

}  // namespace
}  // namespace cascade
