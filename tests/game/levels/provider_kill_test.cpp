// The provider's step of progress under a kill at each of its writes: the store a restart finds
// holds the step whole or not at all.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>

#include "engine/storage/sqlite_store.h"
#include "game/levels/level_provider.h"
#include "level_test_helpers.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// Forwards to a store and ends the process, as a kill would, at its n-th write.
class DyingStore final : public KeyValueStore {
public:
    // Keeps a reference, so the inner store has to outlive this object. dieAt counts from 1.
    DyingStore(KeyValueStore& inner, int dieAt) : _inner(inner), _dieAt(dieAt) {}
    bool HasKey(const std::string& key) const override { return _inner.HasKey(key); }
    // Write() comes first in each forwarding call, so a kill at write n leaves n - 1 writes passed
    // on and the n-th not begun.
    bool DeleteKey(const std::string& key) override { return Write() && _inner.DeleteKey(key); }
    bool DeleteAll() override { return Write() && _inner.DeleteAll(); }
    int32_t GetInt(const std::string& key, int32_t value) const override { return _inner.GetInt(key, value); }
    bool SetInt(const std::string& key, int32_t value) override {
        return Write() && _inner.SetInt(key, value);
    }
    float GetFloat(const std::string& key, float value) const override { return _inner.GetFloat(key, value); }
    bool SetFloat(const std::string& key, float value) override {
        return Write() && _inner.SetFloat(key, value);
    }
    std::string GetString(const std::string& key, const std::string& value) const override {
        return _inner.GetString(key, value);
    }
    bool SetString(const std::string& key, const std::string& value) override {
        return Write() && _inner.SetString(key, value);
    }
    // Set once the provider is built, so that writes made during its construction are not counted.
    bool armed = false;

protected:
    // Opens a real transaction on the inner store, so a kill between two writes of a group strikes
    // while that transaction is still open. Beginning and committing do not count as writes.
    bool BeginTransaction() override {
        _transaction.emplace(_inner);
        return true;
    }
    // Needs a BeginTransaction before it, as the optional is dereferenced unchecked.
    bool CommitTransaction() override {
        bool kept = _transaction->Commit();
        _transaction.reset();
        return kept;
    }

private:
    bool Write() {
        // _exit runs no destructors or exit handlers, so nothing gets to commit, roll back or
        // close the store on the way out. The count moves only while armed.
        if (armed && ++_writes == _dieAt) ::_exit(0);
        return true;
    }
    KeyValueStore& _inner;
    int _dieAt;
    int _writes = 0;
    std::optional<Transaction> _transaction;
};

// Every row of the store file, as text.
std::set<std::string> Rows(const fs::path& path) {
    // A set, so that two stores compare equal whatever order their rows come back in.
    std::set<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &all, nullptr);
    // A failed prepare leaves the statement null, which gives an empty set.
    while (all && sqlite3_step(all) == SQLITE_ROW)
        rows.insert(std::string(reinterpret_cast<const char*>(sqlite3_column_text(all, 0))) + "=" +
                    std::to_string(sqlite3_column_int(all, 1)) + ":" +
                    reinterpret_cast<const char*>(sqlite3_column_text(all, 2)));
    sqlite3_finalize(all);
    sqlite3_close(db);
    return rows;
}

// Each round takes the store before a step, records the rows of an undisturbed step, then repeats
// that step in child processes killed at write 1, 2 and so on. For a step of three writes, the
// children for 1 to 3 die and the one for 4 finishes, which ends the round. This relies on the
// step making the same choices whenever it starts from the same store.
TEST(LevelProviderKill, AKillAtAnyWriteOfAStepLeavesTheStepWholeOrNotAtAll) {
    // Two ordinary levels and one special: the steps cover completions, special intervals, the
    // special source moving on and the ends of passes.
    LevelsConfig config =
        testing::MakeConfig(testing::OrdinaryLevels(2), testing::SpecialLevels({LevelType::Magnet}), {1, 2});
    auto settings = testing::MakeSettings(Features::Full);
    const fs::path dir = fs::temp_directory_path() / ("cascade-provider-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // played.db carries the progress from round to round; before.db is the copy that each trial of
    // a round starts from.
    const fs::path played = dir / "played.db", before = dir / "before.db";
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE("step " + std::to_string(step + 1));
        {
            SqliteStore store(played.string());
            LevelProvider provider(config, *settings, store);
            // Round 0 only sets up the store, so round n has n steps behind it and tests step n +
            // 1.
            if (step > 0) provider.MoveNext();
        }  // closed: one file, no log
        fs::copy_file(played, before, fs::copy_options::overwrite_existing);
        const std::set<std::string> rowsBefore = Rows(before);
        std::set<std::string> rowsAfter;
        {
            fs::path after = dir / "after.db";
            fs::copy_file(before, after, fs::copy_options::overwrite_existing);
            SqliteStore store(after.string());
            LevelProvider provider(config, *settings, store);
            provider.MoveNext();
            // Read through a second connection while the store is open, so only committed rows are
            // seen.
            rowsAfter = Rows(after);
            fs::remove(after);
        }
        // If the step changed nothing, the comparison after a kill could not fail.
        ASSERT_NE(rowsBefore, rowsAfter);
        bool finished = false;
        // The bound ends the loop if no child ever gets through; the check after it then fails.
        for (int dieAt = 1; !finished && dieAt < 64; ++dieAt) {
            SCOPED_TRACE("killed at write " + std::to_string(dieAt));
            fs::path killed = dir / "killed.db";
            // A log left by the previous killed child belongs to another copy and must not be
            // applied to this one.
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(killed.string() + suffix);
            fs::copy_file(before, killed);
            // No store is open in the parent here; an SQLite connection must not be carried across
            // a fork. The child opens its own and leaves through _exit on either path, so it never
            // runs the rest of the test.
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SqliteStore store(killed.string());
                DyingStore dying(store, dieAt);
                LevelProvider provider(config, *settings, dying);
                dying.armed = true;
                provider.MoveNext();
                ::_exit(3);  // the step had fewer writes
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            // A child that crashed on a signal must not pass for one killed at a write.
            ASSERT_TRUE(WIFEXITED(status));
            finished = WEXITSTATUS(status) == 3;
            std::set<std::string> rows = Rows(killed);
            EXPECT_TRUE(rows == rowsBefore || rows == rowsAfter) << "a step kept in part";
            if (finished) {
                // With no kill, the old rows are not acceptable either: the step must be committed
                // by the time MoveNext returns.
                EXPECT_EQ(rows, rowsAfter);
            }
        }
        EXPECT_TRUE(finished);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cascade
