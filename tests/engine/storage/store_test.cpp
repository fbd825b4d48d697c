/*
 * Runs the stores through writing, reading, deleting and reopening, and through the ways a write
 * or an opening can fail. A typed suite holds the memory and SQLite stores to one contract; the
 * tests after it cover JSON values and what is particular to a file on disk. Those work in a
 * temporary folder and bring about trouble from outside, with a second raw connection, changed
 * permissions or overwritten bytes. Log captures are opened just before the action they judge,
 * because the number of lines is part of what is checked. Stores are closed, mostly by a scope,
 * before their file is altered or copied.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/json_store.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/sqlite_store.h"
#include "tests/engine/storage/without_file_override.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// A folder named after the process id and this object's address, so neither test processes running
// side by side nor two live objects in one process share it. It is removed with its contents when
// the object goes.
class TempDir {
public:
    TempDir() {
        _path = fs::temp_directory_path() / ("cascade-store-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(_path);
    }
    ~TempDir() { fs::remove_all(_path); }
    // Only builds the path. Nothing is created, so a test decides itself whether the file exists
    // before a store opens it.
    std::string File(const char* name) const { return (_path / name).string(); }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

// The same contract for both backends.
template <typename T>
class StoreContract : public testing::Test {
protected:
    // The SQLite path is fixed, so a second call within one test would open the same file, whereas
    // a memory store would start out empty.
    std::unique_ptr<KeyValueStore> Make() {
        if constexpr (std::is_same_v<T, SqliteStore>)
            return std::make_unique<SqliteStore>(dir.File("store.db"));
        else
            return std::make_unique<MemoryStore>();
    }
    // Belongs to the fixture and so outlives the store, which is a local of the test body: the
    // database is closed before its folder is deleted.
    TempDir dir;
};
using Backends = testing::Types<MemoryStore, SqliteStore>;
// Each TYPED_TEST below runs once per listed type. Its body reaches the fixture through this->,
// because the base class depends on the type.
TYPED_TEST_SUITE(StoreContract, Backends);

TYPED_TEST(StoreContract, RoundTripsEveryTypeAndDeletes) {
    auto store = this->Make();
    EXPECT_FALSE(store->HasKey("LevelsPlayed"));
    EXPECT_EQ(store->GetInt("LevelsPlayed", 5), 5);
    store->SetInt("LevelsPlayed", -12);
    store->SetFloat("Volume", 0.25f);
    store->SetString("Palette", "Default \"quoted\" ünïcode");
    store->SetString("Empty", "");
    EXPECT_EQ(store->GetInt("LevelsPlayed"), -12);
    EXPECT_FLOAT_EQ(store->GetFloat("Volume"), 0.25f);
    EXPECT_EQ(store->GetString("Palette"), "Default \"quoted\" ünïcode");
    EXPECT_TRUE(store->HasKey("Empty"));
    // An empty text is a stored value, not a missing one, so the fallback must not appear.
    EXPECT_EQ(store->GetString("Empty", "fallback"), "");

    EXPECT_EQ(store->GetString("LevelsPlayed", "other type"), "other type")
        << "a key of another type reads as absent";
    // Writing replaces the kind along with the value, so the integer stored before is gone and the
    // read below gets its fallback, 3.
    store->SetString("LevelsPlayed", "now a string");
    EXPECT_EQ(store->GetInt("LevelsPlayed", 3), 3);

    store->DeleteKey("Volume");
    EXPECT_FALSE(store->HasKey("Volume"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("Palette"));
}

TYPED_TEST(StoreContract, AKeyReadAsAnotherKindReadsAsAbsentWithOneWarningPerKey) {
    auto store = this->Make();
    store->SetString("LevelsPlayed", "seventy");
    store->SetInt("CompletedLevels", 17);
    store->SetFloat("Vibration", 1.0f);
    LogCapture log;
    // Three rounds of three mismatched reads make nine in all, yet only three lines may be logged,
    // one for each key.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store->GetInt("LevelsPlayed", 1), 1);
        EXPECT_EQ(store->GetString("CompletedLevels", "none"), "none");
        // The stored 1.0 and the fallback are both 1, so this result alone would not show a silent
        // conversion; the warning checked below does.
        EXPECT_EQ(store->GetInt("Vibration", 1), 1);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"LevelsPlayed\" is a text where an integer is read"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"CompletedLevels\" is an integer where a text is read"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Vibration\" is a float where an integer is read"), 1);
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(store->GetString("LevelsPlayed"), "seventy") << "the value itself is left alone";
}

TYPED_TEST(StoreContract, FloatsReadBackAsWrittenAndNaNIsRefused) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float value;
        bool stored;
    };
    const Case cases[] = {
        {"a plain value", 0.25f, true},
        {"negative zero", -0.0f, true},
        {"the largest float", std::numeric_limits<float>::max(), true},
        {"the smallest subnormal", std::numeric_limits<float>::denorm_min(), true},
        {"infinity", kInf, true},
        {"minus infinity", -kInf, true},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
        {"negative NaN", -std::numeric_limits<float>::quiet_NaN(), false},
    };
    auto store = this->Make();
    for (const Case& c : cases) {
        // Puts a known value in place before each case, so a refused write can be seen to leave
        // 0.5 behind. It comes before the capture to keep its own logging out of the count.
        ASSERT_TRUE(store->SetFloat("Volume", 0.5f));
        LogCapture log;
        EXPECT_EQ(store->SetFloat("Volume", c.value), c.stored) << c.what;
        // The fallback -7 matches none of the cases, so a value that was lost cannot pass for one
        // that was read.
        float back = store->GetFloat("Volume", -7);
        if (c.stored) {
            // -0.0 compares equal to 0.0, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.what;
            EXPECT_EQ(back, c.value) << c.what;
            EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.what;
        } else {
            EXPECT_EQ(back, 0.5f) << c.what << ": a refused write keeps the value stored before";
            EXPECT_EQ(log.Count(LogLevel::Warning, "\"Volume\""), 1) << c.what;
        }
    }
}

TEST(JsonStore, RandomStateIsStoredCompactInMemberOrder) {
    MemoryStore store;
    SetJson(store, "ShuffleState", RandomState{-84652898, 1108502381, 626203079, 1209481446});
    // Compared as text rather than parsed, since the order of members and the absence of spaces
    // are what is being fixed here.
    EXPECT_EQ(store.GetString("ShuffleState"),
              R"({"s0":-84652898,"s1":1108502381,"s2":626203079,"s3":1209481446})");
    RandomState back;
    ASSERT_TRUE(GetJson(store, "ShuffleState", back));
    EXPECT_EQ(back, (RandomState{-84652898, 1108502381, 626203079, 1209481446}));
    // An absent key is an ordinary outcome and gives false; text that is present but unreadable
    // throws instead, as the next test shows.
    EXPECT_FALSE(GetJson(store, "Absent", back));
}

TEST(JsonStore, UnparsableTextThrowsNamingTheKeyAndLeavesTheValue) {
    MemoryStore store;
    RandomState value{1, 2, 3, 4};
    // In turn: no text, a cut-off object, missing members, a member of the wrong kind, and an
    // array in place of the object.
    for (const char* text : {"", "{", R"({"s0":1})", R"({"s0":"a","s1":1,"s2":1,"s3":1})", "[1,2,3,4]"}) {
        store.SetString("MutatorState", text);
        try {
            GetJson(store, "MutatorState", value);
            // Reached only when GetJson returns, whatever it returns. An exception of another type
            // is not caught here and fails the test too.
            ADD_FAILURE() << "accepted " << text;
        } catch (const StoredValueError& e) {
            EXPECT_EQ(e.Key(), "MutatorState");
            EXPECT_NE(std::string(e.what()).find("MutatorState"), std::string::npos);
        }
        // In the fourth text s1 to s3 are valid and s2 and s3 differ from the values held, so
        // filling the members one by one would show here.
        EXPECT_EQ(value, (RandomState{1, 2, 3, 4}));
    }
}

TEST(SqliteStore, KeepsWritesAcrossReopening) {
    TempDir dir;
    // Neither folder exists yet, so opening the store has to create them.
    std::string path = dir.File("nested/folder/store.db");
    {
        SqliteStore store(path);
        store.SetInt("CurrentIndex", 7);
        store.SetString("CompletedLevels", R"({"list":[1001,1002]})");
        store.SetInt("CurrentIndex", 8);  // overwrite
    }
    SqliteStore reopened(path);
    EXPECT_EQ(reopened.GetInt("CurrentIndex"), 8);
    EXPECT_EQ(reopened.GetString("CompletedLevels"), R"({"list":[1001,1002]})");
    // An empty path means that no file was moved aside on opening.
    EXPECT_TRUE(reopened.SetAsidePath().empty());
}

TEST(SqliteStore, WritesAreVisibleToASecondConnectionAtOnce) {
    // What a killed game leaves behind is what another process opening the file reads.
    TempDir dir;
    // The writer stays open while the reader looks, so the value cannot have arrived through an
    // orderly close.
    SqliteStore writer(dir.File("store.db"));
    writer.SetInt("LevelsPlayed", 41);
    SqliteStore reader(dir.File("store.db"));
    EXPECT_EQ(reader.GetInt("LevelsPlayed"), 41);
}

TEST(SqliteStore, CorruptFileIsMovedAsideNotWiped) {
    TempDir dir;
    std::string path = dir.File("store.db");
    const std::string junk = "this is not a database, but somebody's data all the same\n";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 200; ++i) out << junk;
    }
    // Opened before the store because the move happens, and is logged, in the constructor.
    LogCapture log;
    SqliteStore store(path);
    ASSERT_FALSE(store.SetAsidePath().empty());
    EXPECT_TRUE(fs::exists(store.SetAsidePath()));
    // 200 copies of the line: the size shows that the file was neither cut nor partly overwritten
    // before it was moved.
    EXPECT_EQ(fs::file_size(store.SetAsidePath()), junk.size() * 200) << "the damaged file is kept whole";
    EXPECT_EQ(log.Count(LogLevel::Error, "moved it aside"), 1);
    store.SetInt("LevelsPlayed", 1);
    EXPECT_EQ(store.GetInt("LevelsPlayed"), 1) << "the replacement store works";
}

// A second connection to the same file, as another process of the game (or a backup tool) holds it.
class OtherConnection {
public:
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &_db); }
    ~OtherConnection() { sqlite3_close(_db); }
    // Returns void because a gtest ASSERT leaves its function with a plain return; a failure ends
    // this call, not the test that made it.
    void Exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

private:
    sqlite3* _db = nullptr;
};

// How long a store waits for a lock in these tests. A lock here is held until the test itself
// frees it, so a longer wait would only slow the refusal.
constexpr std::chrono::milliseconds kShortWait{20};

TEST(SqliteStore, AFileHeldByAnotherConnectionIsReportedNotMovedAside) {
    TempDir dir;
    std::string path = dir.File("store.db");
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // the other connection takes it.
    SqliteStore(path).SetInt("LevelsPlayed", 41);
    {
        OtherConnection other(path);
        // In WAL mode BEGIN EXCLUSIVE by itself still lets readers in. Exclusive locking mode
        // shuts them out as well, so the store cannot even open. The locks last until the
        // connection closes, hence the scope around it.
        other.Exec("PRAGMA locking_mode=EXCLUSIVE");
        other.Exec("BEGIN EXCLUSIVE");
        LogCapture log;
        EXPECT_THROW(SqliteStore(path, kShortWait), std::runtime_error);
        EXPECT_EQ(log.Count(LogLevel::Error, "moved it aside"), 0);
        other.Exec("COMMIT");
    }
    // A file moved aside would carry this marker in its name, so the folder is searched as well as
    // the log.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
    SqliteStore reopened(path);
    EXPECT_TRUE(reopened.SetAsidePath().empty());
    EXPECT_EQ(reopened.GetInt("LevelsPlayed"), 41) << "the player's progress is still in the file";
}

TEST(SqliteStore, AWriteWhileAnotherConnectionWritesFailsAndSaysSo) {
    TempDir dir;
    std::string path = dir.File("store.db");
    SqliteStore store(path, kShortWait);
    ASSERT_TRUE(store.SetInt("CurrentIndex", 3));
    OtherConnection other(path);
    // Blocks other writers while leaving readers alone, so the store stays open and just its
    // writes fail.
    other.Exec("BEGIN EXCLUSIVE");
    {
        LogCapture log;
        EXPECT_FALSE(store.SetInt("CurrentIndex", 4));
        EXPECT_FALSE(store.SetString("CompletedLevels", "{}"));
        EXPECT_FALSE(store.DeleteKey("CurrentIndex"));
        EXPECT_FALSE(store.DeleteAll());
        EXPECT_EQ(log.Count(LogLevel::Warning, "store " + path), 1) << "one line for the run of refusals";
        // Only the first of the four writes spends the 20 ms. The later ones are refused at once,
        // so a game that saves often does not stall at every save.
        EXPECT_EQ(store.LockWaits(), 1) << "the lock is waited for once, not at every write";
    }
    EXPECT_EQ(store.GetInt("CurrentIndex"), 3) << "readers are not blocked in WAL mode";
    other.Exec("COMMIT");
    // A write that succeeds ends the run of refusals, which is why the next lock is waited for
    // afresh and the count goes from 1 to 2.
    EXPECT_TRUE(store.SetInt("CurrentIndex", 4)) << "the lock was only for a moment";
    EXPECT_EQ(store.GetInt("CurrentIndex"), 4);
    other.Exec("BEGIN EXCLUSIVE");
    {
        // A store that keeps some writes and refuses others (a nearly full disk, a lock now and
        // then) tells the player once; the log file keeps every refusal.
        LogCapture log;
        // This capture is new and starts from zero, but the store remembers having warned of the
        // same cause, so the refusal goes out as Info.
        EXPECT_FALSE(store.SetInt("CurrentIndex", 5));
        EXPECT_EQ(store.LockWaits(), 2) << "a new lock after a kept write is waited for again";
        EXPECT_EQ(log.Count(LogLevel::Warning, "store " + path), 0) << "the same cause is warned of once a run";
        EXPECT_EQ(log.Count(LogLevel::Info, "store " + path), 1) << "and still written to the log";
    }
    other.Exec("COMMIT");
}

TEST(SqliteStore, AStepIsKeptWholeOrNotAtAll) {
    struct Case {
        const char* what;
        // Makes a write of the step fail; `released` ends it while the step still writes.
        std::function<void(SqliteStore& store, OtherConnection& other)> before, during;
    };
    // In the first case the lock is gone by the second write, which could then succeed alone and
    // leave 8 levels played beside a list of six. In the second the writes around the refused one
    // are valid and must be dropped with it.
    const Case cases[] = {
        {"the store is locked when the step begins, and freed within it",
         [](SqliteStore&, OtherConnection& other) { other.Exec("BEGIN EXCLUSIVE"); },
         [](SqliteStore&, OtherConnection& other) { other.Exec("COMMIT"); }},
        {"a value of the step is refused",
         [](SqliteStore& store, OtherConnection&) { store.SetLengthLimit(1000); },
         [](SqliteStore& store, OtherConnection&) { store.SetString("Refused", std::string(2000, 'x')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.File("store.db");
        SqliteStore store(path, kShortWait);
        ASSERT_TRUE(store.SetInt("LevelsPlayed", 7));
        ASSERT_TRUE(store.SetString("CompletedLevels", R"({"list":[1,2,3,4,5,6]})"));
        OtherConnection other(path);
        c.before(store, other);
        {
            // The scope ends the transaction before the file is looked at again. The failed part
            // lies between two good writes, so both an earlier and a later one have to be undone.
            KeyValueStore::Transaction step(store);
            store.SetString("CompletedLevels", R"({"list":[1,2,3,4,5,6,7]})");
            c.during(store, other);
            store.SetInt("LevelsPlayed", 8);
            EXPECT_FALSE(step.Commit());
        }
        // A separate connection sees committed data only, so nothing pending in the first store
        // can colour the result.
        SqliteStore reopened(path);
        EXPECT_EQ(reopened.GetInt("LevelsPlayed"), 7) << "none of the step";
        EXPECT_EQ(reopened.GetString("CompletedLevels"), R"({"list":[1,2,3,4,5,6]})");
        // The failure belongs to that step alone; the same store must take an ordinary write
        // afterwards.
        EXPECT_TRUE(store.SetInt("LevelsPlayed", 8)) << "the next write is tried again";
    }
}

TEST(SqliteStore, AReadOnlyFileIsReadAndRefusesWrites) {
    TempDir dir;
    std::string path = dir.File("store.db");
    SqliteStore(path).SetInt("LevelsPlayed", 41);
    // Takes the write bits from the file only; the folder stays writable.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A process with root's capabilities ignores the permission bits, and the writes would then
    // succeed. The body runs with those dropped, and where that is not possible the test is
    // skipped.
    bool ran = WithoutFileOverride([&] {
        LogCapture log;
        SqliteStore store(path);
        EXPECT_TRUE(store.SetAsidePath().empty()) << "a read-only file is no damaged file";
        EXPECT_TRUE(store.IsReadOnly());
        EXPECT_EQ(log.Count(LogLevel::Warning, "read-only"), 1);
        EXPECT_EQ(store.GetInt("LevelsPlayed"), 41);
        EXPECT_FALSE(store.SetInt("LevelsPlayed", 42));
        EXPECT_EQ(store.GetInt("LevelsPlayed"), 41);
    });
    if (!ran) GTEST_SKIP() << "cannot drop the capabilities that override file permissions";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    // Opened normally again, the file still has 41, so the refused 42 never reached it.
    EXPECT_EQ(SqliteStore(path).GetInt("LevelsPlayed"), 41);
}

TEST(SqliteStore, ADatabaseWithDamagedPagesIsMovedAside) {
    std::string sound;
    {
        TempDir dir;
        {
            SqliteStore store(dir.File("store.db"));
            // 200 values of 100 bytes are 20000 bytes at the least, enough to pass the three pages
            // (12288 bytes) required below.
            for (int i = 0; i < 200; ++i) store.SetString("Key" + std::to_string(i), std::string(100, 'x'));
        }  // closing checkpoints the log into the file
        std::ifstream in(dir.File("store.db"), std::ios::binary);
        // Read only after the store has closed; before that, part of the data could still be in
        // the log beside the file.
        sound.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(sound.size(), 4096u * 3);
    std::string damaged = sound;
    // The first page keeps its valid header, so unlike plain junk the file still looks like a
    // database, and the damage shows only when later pages are read.
    for (size_t i = 4096; i < damaged.size(); ++i) damaged[i] = char(0xA5);  // every page after the first
    TempDir dir;
    std::string path = dir.File("store.db");
    // The temporary stream is flushed and closed at the end of the statement, so the store opens a
    // complete file. The folder is new, so no log from the sound copy lies beside it.
    std::ofstream(path, std::ios::binary) << damaged;
    LogCapture log;
    SqliteStore store(path);
    ASSERT_FALSE(store.SetAsidePath().empty());
    EXPECT_EQ(fs::file_size(store.SetAsidePath()), damaged.size()) << "kept whole";
    EXPECT_EQ(log.Count(LogLevel::Error, "moved it aside"), 1);
    EXPECT_TRUE(store.SetInt("LevelsPlayed", 1));
    EXPECT_EQ(store.GetInt("LevelsPlayed"), 1) << "the replacement store works";
}

TEST(SqliteStore, AValueOrKeyOverTheLengthLimitIsRefusedWithAShortLine) {
    TempDir dir;
    SqliteStore store(dir.File("store.db"));
    // The call returns the limit now in force; checking it makes sure that the 2000 bytes below
    // really are too many.
    ASSERT_EQ(store.SetLengthLimit(1000), 1000);
    ASSERT_TRUE(store.SetString("CompletedLevels", "{\"list\":[1001]}"));
    {
        LogCapture log;
        EXPECT_FALSE(store.SetString("CompletedLevels", std::string(2000, '1')));
        EXPECT_EQ(log.Count(LogLevel::Warning, "\"CompletedLevels\""), 1);
    }
    EXPECT_EQ(store.GetString("CompletedLevels"), "{\"list\":[1001]}") << "not replaced by an empty value";

    const std::string longKey(5000, 'k');
    LogCapture log;
    EXPECT_FALSE(store.SetInt(longKey, 1));
    EXPECT_FALSE(store.HasKey(longKey));
    // The refused write and the lookup of the same key leave one line between them.
    ASSERT_EQ(log.Lines().size(), 1u);
    // The line holds a shortened key and its length, not all 5000 bytes.
    EXPECT_LT(log.Lines()[0].second.size(), 300u) << log.Lines()[0].second;
    EXPECT_NE(log.Lines()[0].second.find("(5000 bytes)"), std::string::npos) << log.Lines()[0].second;
}

TEST(SqliteStore, TheCommitListenerHearsEveryCommittedWriteAndNoFailedOne) {
    // The browser copies the file out of memory on each call; a write it misses is lost there.
    TempDir dir;
    std::vector<std::string> heard;
    // The listener is set on the class, not on one store, and before the store exists, so a call
    // made while opening would be heard.
    SqliteStore::SetCommitListener([&](const std::string& path) { heard.push_back(path); });
    {
        SqliteStore store(dir.File("store.db"));
        ASSERT_TRUE(heard.empty()) << "opening writes nothing the player made";
        ASSERT_EQ(store.SetLengthLimit(1000), 1000);
        store.SetInt("CurrentIndex", 3);
        store.SetFloat("Volume", 0.5f);
        store.SetString("Palette", "Sea");
        store.DeleteKey("Palette");
        // Three writes and one deletion, each announced once. DeleteAll further down makes the
        // fifth.
        EXPECT_EQ(heard.size(), 4u);
        LogCapture log;
        EXPECT_FALSE(store.SetString("CompletedLevels", std::string(2000, '1')));
        EXPECT_FALSE(store.SetFloat("Volume", std::nanf("")));
        EXPECT_EQ(heard.size(), 4u) << "a refused write was announced";
        EXPECT_TRUE(store.DeleteAll());
    }
    // An empty function removes the listener. It refers to the local list, so it must be gone
    // before this test returns or a store in a later test would call into a dead object.
    SqliteStore::SetCommitListener({});
    ASSERT_EQ(heard.size(), 5u);
    for (const std::string& path : heard) EXPECT_EQ(path, dir.File("store.db"));
    SqliteStore again(dir.File("store.db"));
    again.SetInt("CurrentIndex", 4);
    EXPECT_EQ(heard.size(), 5u) << "a removed listener was called";
}

TEST(KeyValueStore, KeyForLogCutsLongKeysOnACharacterBoundary) {
    EXPECT_EQ(KeyValueStore::KeyForLog("LevelsPlayed"), "LevelsPlayed");
    // "ü" takes two bytes in UTF-8, the 48th and 49th, so a cut after 48 bytes would split it; the
    // expected text stops before it. The length given is that of the whole key in bytes: 47 + 2 +
    // 100 = 149.
    std::string key = std::string(47, 'a') + "ü" + std::string(100, 'b');
    EXPECT_EQ(KeyValueStore::KeyForLog(key), std::string(47, 'a') + "… (149 bytes)");
}

}  // namespace
}  // namespace cascade
