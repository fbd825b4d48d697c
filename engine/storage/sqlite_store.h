#pragma once

#include <memory>
#include <string>

#include "engine/storage/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cascade {

/// The store on disk: one SQLite file in write-ahead-log mode. Every write is its own committed
/// transaction, so the game may be killed at any moment and keep what it wrote.
class SqliteStore final : public KeyValueStore {
public:
    /// Opens or creates the file. A file that cannot be opened or read as a store is logged,
    /// moved aside as "<path>.corrupt-<timestamp>" and replaced by a fresh store, never wiped.
    /// Throws std::runtime_error when even a fresh store cannot be created there.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;  // owns the connection
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override;
    void SetInt(const std::string& key, int32_t value) override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    void SetFloat(const std::string& key, float value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const override;
    void SetString(const std::string& key, const std::string& value) override;

    const std::string& Path() const { return _path; }
    /// Where a damaged file was moved on opening; empty when the file was sound.
    const std::string& SetAsidePath() const { return _setAside; }

private:
    enum class Kind { Int = 1, Float = 2, String = 3 };

    bool TryOpen(std::string& error);
    void Close();
    void Exec(const char* sql) const;
    void Put(const std::string& key, Kind kind, const void* value);
    bool Fetch(const std::string& key, Kind kind, int64_t* i, double* f, std::string* s) const;

    std::string _path;
    std::string _setAside;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
};

}  // namespace cascade
