// What the store does with values too large for it, with its write-ahead log over a long run, and
// with a data folder whose name reads as something else in a URI.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/log.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/sqlite_store.h"
#include "tests/engine/storage/without_file_override.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// Owns a temporary root and, when a name is given, a subfolder of that name inside it. Tests work
// in the subfolder, so odd characters appear in the path while the root keeps a plain name, and
// removing the root clears both.
class Folder {
public:
    explicit Folder(const std::string& name = "") {
        std::string pattern = (fs::temp_directory_path() / "cascade-limits-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        _root = pattern;
        _path = name.empty() ? _root : _root / name;
        fs::create_directories(_path);
    }
    ~Folder() {
        std::error_code ignored;
        // A test may have taken away write permission, without which the entries inside could not
        // be deleted. Errors are swallowed because a destructor must not throw.
        fs::permissions(_path, fs::perms::owner_all, ignored);
        fs::remove_all(_root, ignored);
    }
    const fs::path& Path() const { return _path; }

private:
    fs::path _root, _path;
};

TEST(StoreLimits, EveryStoreRefusesAKeyOrValueOverItsLimitAndKeepsWhatItHeld) {
    Folder folder;
    std::unique_ptr<KeyValueStore> stores[] = {
        std::make_unique<MemoryStore>(), std::make_unique<SqliteStore>((folder.Path() / "s.db").string())};
    // Exactly at the limit, so one more character is the smallest value that has to be refused.
    const std::string longest(KeyValueStore::kMaxValueBytes, '7');
    for (auto& store : stores) {
        SCOPED_TRACE(dynamic_cast<MemoryStore*>(store.get()) ? "in memory" : "on disk");
        ASSERT_TRUE(store->SetString("CompletedLevels", R"({"list":[1]})"));
        EXPECT_TRUE(store->SetString("Longest", longest)) << "the limit itself is taken";
        LogCapture log(LogLevel::Warning);
        EXPECT_FALSE(store->SetString("CompletedLevels", longest + "7"));
        EXPECT_FALSE(store->SetInt(std::string(KeyValueStore::kMaxKeyBytes + 1, 'k'), 1));
        EXPECT_FALSE(store->SetFloat(std::string(KeyValueStore::kMaxKeyBytes + 1, 'k'), 1));
        // One warning for each refusal: the long value, then the long key once as an integer and
        // once as a float. The capture starts after the accepted writes.
        EXPECT_EQ(log.Count(LogLevel::Warning, "over the limit"), 3);
        EXPECT_EQ(store->GetString("CompletedLevels"), R"({"list":[1]})");
        EXPECT_EQ(store->GetString("Longest").size(), longest.size());
    }
}

// Rows as another program (or a damaged copy) may have left them, behind the store's back.
void PlantRows(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& rows) {
    // Uses SQLite directly because the store itself would refuse such rows. The kv table must
    // already exist, so a store has to have opened the file before.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* put = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES (?1, 3, ?2)", -1, &put, nullptr),
              SQLITE_OK);
    for (const auto& [key, value] : rows) {
        sqlite3_bind_text(put, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(put, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(put), SQLITE_DONE);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(put);
    }
    // sqlite3_close refuses to close a connection that still has an unfinalized statement.
    sqlite3_finalize(put);
    sqlite3_close(db);
}

TEST(StoreLimits, AnOversizedRowFoundOnOpeningIsRemovedByNameAndTheRestKept) {
    // Every lookup that passed a 100 MB row read all of it: a quarter of a second a read, three
    // seconds a level.
    Folder folder;
    const fs::path path = folder.Path() / "store.db";
    {
        SqliteStore store(path.string());
        store.SetInt("LevelsPlayed", 41);
        store.SetString("CompletedLevels", R"({"list":[1001,1002]})");
    }
    // Each row breaks one limit alone: the first has a 4-byte key with 8 << 20 = 8388608 bytes of
    // value, the second a 5000-byte key with a single byte.
    PlantRows(path, {{"Junk", std::string(8u << 20, 'x')}, {std::string(5000, 'k'), "1"}});
    // Capturing has to start before the store is built, as the removal happens while it opens.
    LogCapture log(LogLevel::Warning);
    SqliteStore store(path.string());
    EXPECT_FALSE(store.HasKey("Junk"));
    EXPECT_FALSE(store.HasKey(std::string(5000, 'k')));
    EXPECT_EQ(
        log.Count(LogLevel::Warning, "removed \"Junk\": a key of 4 bytes with a value of 8388608 bytes"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "removed \"kkk"), 1);
    EXPECT_EQ(store.GetInt("LevelsPlayed"), 41);
    EXPECT_EQ(store.GetString("CompletedLevels"), R"({"list":[1001,1002]})");
    // Deleting a row in SQLite normally just marks its pages free inside the file, which would
    // leave it above 8 MB; under 1 MB shows that it really shrank.
    EXPECT_LT(fs::file_size(path), 1u << 20) << "the pages are given back";
}

TEST(StoreLimits, TheWriteAheadLogStaysSmallOverALongRun) {
    // Left to itself the log grew to 4 MB at the first checkpoint and stayed there.
    Folder folder;
    const fs::path path = folder.Path() / "store.db";
    SqliteStore store(path.string());
    std::string completed = R"({"list":[)";
    std::uintmax_t largest = 0;
    for (int level = 0; level < 3000; ++level) {
        // The text stays an open list with a trailing comma, and the write below closes it with
        // "0]}". Each level adds 7 bytes, so the last steps rewrite about 21 KB apiece.
        completed += std::to_string(100000 + level) + ",";
        KeyValueStore::Transaction step(store);
        store.SetInt("LevelsPlayed", level);
        store.SetString("CompletedLevels", completed + "0]}");
        ASSERT_TRUE(step.Commit());
        std::error_code ec;
        // On an error this overload returns the largest uintmax_t, so a log that is not there
        // fails the bound below instead of passing for an empty one.
        largest = std::max(largest, fs::file_size(fs::path(path.string() + "-wal"), ec));
    }
    // The peak is what counts, not the final size. The bound allows 32 pages of 4096 bytes beyond
    // the checkpoint threshold.
    EXPECT_LE(largest, std::uintmax_t(SqliteStore::kWalCheckpointPages + 32) * 4096) << largest;
    EXPECT_EQ(SqliteStore(path.string()).GetInt("LevelsPlayed"), 2999);
}

TEST(StoreLimits, AFolderNamedWithHashQuestionOrPercentStillGivesItsProgressWhenReadOnly) {
    // A store that cannot be written is read through a URI, where these characters mean
    // something else: the progress came back empty.
    for (const std::string name : {"plain", "a#b", "why?", "100%", "%41", "x?immutable=0#y"}) {
        SCOPED_TRACE(name);
        Folder folder(name);
        const fs::path path = folder.Path() / "store.db";
        {
            SqliteStore store(path.string());
            store.SetInt("LevelsPlayed", 73);
            store.SetString("CompletedLevels", R"({"list":[1001]})");
        }
        // The folder can still be entered and read, but no file can be created in it, such as the
        // log SQLite keeps beside the database.
        fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        bool ran = WithoutFileOverride([&] {
            LogCapture log(LogLevel::Warning);
            std::unique_ptr<KeyValueStore> store = OpenDeviceStore(path.string());
            // The fallback is a store in memory that already carries the progress read from disk.
            ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
            EXPECT_EQ(store->GetInt("LevelsPlayed"), 73);
            EXPECT_EQ(store->GetString("CompletedLevels"), R"({"list":[1001]})");
        });
        // Restored before the skip, which leaves the test at once.
        fs::permissions(folder.Path(), fs::perms::owner_all);
        if (!ran) GTEST_SKIP() << "cannot drop the capabilities that override file permissions";
    }
}

}  // namespace
}  // namespace cascade
