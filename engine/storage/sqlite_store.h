#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/storage/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cascade {

/// The store on disk: one SQLite file in write-ahead-log mode. Every write is its own committed
/// transaction, so the game may be killed at any moment and keep what it wrote. A write that
/// fails logs one warning for a run of failures of the same cause; a lock held elsewhere is
/// waited for once, then writes fail at once until one is kept again. Inside a Transaction a
/// failed write refuses the rest of it, and the commit keeps none of it.
class SqliteStore final : public KeyValueStore {
public:
    /// Opens or creates the file. Only a file that is not a database, or a damaged one (cut
    /// short, damaged pages or header, its table dropped), is moved aside as
    /// "<path>.corrupt-<timestamp>" and replaced by a fresh store holding every value SQLite can
    /// still read from it, with one error saying how many were carried; never wiped. An empty
    /// file, or a log beside it that SQLite would drop in part (kept as
    /// "<path>-wal.corrupt-<timestamp>"), is said once.
    /// A sound file held by another connection is waited for up to `busyTimeout` on every
    /// statement; one that stays held, or cannot be opened at all (permissions, I/O, a full
    /// disk), throws std::runtime_error and is left where it is. A read-only file opens read-only:
    /// its values read, its writes answer false.
    explicit SqliteStore(const std::string& path,
                         std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(2000));
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;  // owns the connection
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool HasKey(const std::string& key) const override;
    bool DeleteKey(const std::string& key) override;
    bool DeleteAll() override;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override;
    bool SetInt(const std::string& key, int32_t value) override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    bool SetFloat(const std::string& key, float value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const override;
    bool SetString(const std::string& key, const std::string& value) override;

    const std::string& Path() const { return _path; }
    /// Where a damaged file was moved on opening; empty when the file was sound.
    const std::string& SetAsidePath() const { return _setAside; }
    /// How many values of the damaged file were carried into the new store.
    int CarriedValues() const { return _carried; }
    /// How many times a write waited out the busy timeout for a lock held elsewhere.
    int LockWaits() const { return _lockWaits; }
    /// The file could only be opened for reading; every write answers false.
    bool IsReadOnly() const;
    /// Writes every value this store holds into `target` (a store kept in memory instead).
    void CopyInto(KeyValueStore& target) const;
    /// Called with the file's path after every committed write or delete, on the thread that
    /// wrote: a platform whose files live in memory (the browser) copies them out there, and in
    /// the browser it is PersistDataFolder until replaced. One for the process; an empty
    /// function removes it.
    static void SetCommitListener(std::function<void(const std::string& path)> listener);

    /// The write-ahead log is checkpointed once it holds this many pages (of 4 KiB) ...
    static constexpr int kWalCheckpointPages = 64;
    /// ... and then cut back to at most this many bytes.
    static constexpr int kWalKeptBytes = 64 << 10;

    /// The longest key, value or row in bytes the store takes (SQLite's limit unless lowered);
    /// answers the limit in force.
    int SetLengthLimit(int bytes);

protected:
    bool BeginTransaction() override;
    bool CommitTransaction() override;

private:
    enum class Kind { Int = 1, Float = 2, String = 3 };
    /// Why opening failed: the file is no store (set it aside) or it could not be used (report).
    enum class OpenFailure { None, NotAStore, Unusable };

    OpenFailure TryOpen(std::string& error);
    /// Bounds the write-ahead log and removes, with a warning each, the rows whose key or value is
    /// over the store's limits.
    void ApplyLimits();
    void Close();
    bool Put(const std::string& key, Kind kind, const void* value);
    bool Fetch(const std::string& key, Kind kind, int64_t* i, double* f, std::string* s) const;
    bool Failed(const char* what, const std::string& key) const;
    /// Whether a write's result code says it was kept; notes a lock held elsewhere.
    bool Wrote(int rc);
    void WriteFailed(const char* what, const std::string& key, int rc, const char* consequence = nullptr);
    void Committed() const;

    std::string _path;
    std::string _setAside;
    int _carried = 0;
    int _lockWaits = 0;
    bool _lockedOut = false;     // a lock held elsewhere outlasted the wait; writes do not wait
    bool _inStep = false;        // inside the outermost Transaction
    bool _stepRefused = false;   // a write of this step failed: the rest is refused, none kept
    std::string _lastFailure;    // why the last write failed, until one is kept
    std::set<std::string> _toldFailures;  // the causes already warned of in this run
    std::chrono::milliseconds _busyTimeout;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
};

/// The store the game keeps its progress in: the SQLite file at `path`, or, when that cannot be
/// written (a folder or file without permission, a read-only file, a device that fails), a store
/// in memory holding whatever the file could still give, with one warning (also in `note`).
/// A damaged file is set aside by SqliteStore and a new one used.
std::unique_ptr<KeyValueStore> OpenDeviceStore(const std::string& path, std::string* note = nullptr);

}  // namespace cascade
