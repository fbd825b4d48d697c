#include "engine/storage/sqlite_store.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "engine/core/log.h"

namespace cascade {
namespace {

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", std::localtime(&now));
    return text;
}

// Only these say the file itself is no store; anything else (busy, locked, read-only, full, I/O)
// is about the moment or the device, and the player's file must stay where it is.
bool IsDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::function<void(const std::string&)>& CommitListener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

}  // namespace

void SqliteStore::SetCommitListener(std::function<void(const std::string& path)> listener) {
    CommitListener() = std::move(listener);
}

void SqliteStore::Committed() const {
    if (CommitListener()) CommitListener()(_path);
}

SqliteStore::SqliteStore(const std::string& path, std::chrono::milliseconds busyTimeout)
    : _path(path), _busyTimeout(busyTimeout) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    std::string error;
    OpenFailure failure = TryOpen(error);
    if (failure == OpenFailure::None) {
        if (IsReadOnly()) Log::Warning("store ", path, " is read-only: values read, nothing written is kept");
        return;
    }
    Close();
    if (failure == OpenFailure::Unusable)
        throw std::runtime_error("store " + path + ": cannot be opened: " + error);

    // Keep the damaged file (and its journal) for whoever wants to look at it, then start afresh.
    std::string aside = path + ".corrupt-" + Timestamp();
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = path + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (ec)
        throw std::runtime_error("store " + path + ": cannot be read (" + error +
                                 ") and cannot be moved aside: " + ec.message());
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    _setAside = aside;
    Log::Error("store ", path, " could not be read (", error, "); moved it aside to ", aside,
               " and started a new one");
    if (TryOpen(error) != OpenFailure::None) {
        Close();
        throw std::runtime_error("store " + path + ": cannot create a new store: " + error);
    }
}

SqliteStore::~SqliteStore() {
    Close();
}

SqliteStore::OpenFailure SqliteStore::TryOpen(std::string& error) {
    int rc = sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = _db ? sqlite3_errmsg(_db) : "out of memory";
        return IsDamage(rc) ? OpenFailure::NotAStore : OpenFailure::Unusable;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, int(_busyTimeout.count()));
    bool readOnly = IsReadOnly();
    const char* setup[] = {
        readOnly ? nullptr : "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        readOnly
            ? nullptr
            : "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
              "WITHOUT ROWID",
        // Reading the table proves the file really is a database, not just a file with our name.
        "SELECT count(*) FROM kv",
    };
    for (const char* sql : setup) {
        if (!sql) continue;
        char* message = nullptr;
        rc = sqlite3_exec(_db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            error = message ? message : sqlite3_errmsg(_db);
            sqlite3_free(message);
            return IsDamage(rc) ? OpenFailure::NotAStore : OpenFailure::Unusable;
        }
    }
    auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
        int prc = sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (prc == SQLITE_OK) return OpenFailure::None;
        error = sqlite3_errmsg(_db);
        // A plain error here is a table of another shape: a database, but not a store.
        return IsDamage(prc) || (prc & 0xff) == SQLITE_ERROR ? OpenFailure::NotAStore : OpenFailure::Unusable;
    };
    for (auto [sql, statement] :
         {std::pair{"SELECT kind, value FROM kv WHERE key = ?1", &_select},
          std::pair{"INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                    &_upsert},
          std::pair{"DELETE FROM kv WHERE key = ?1", &_delete}}) {
        if (OpenFailure failure = prepare(sql, statement); failure != OpenFailure::None) return failure;
    }
    return OpenFailure::None;
}

void SqliteStore::Close() {
    for (sqlite3_stmt** s : {&_select, &_upsert, &_delete}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

bool SqliteStore::IsReadOnly() const {
    return _db && sqlite3_db_readonly(_db, "main") == 1;
}

int SqliteStore::SetLengthLimit(int bytes) {
    sqlite3_limit(_db, SQLITE_LIMIT_LENGTH, bytes);
    return sqlite3_limit(_db, SQLITE_LIMIT_LENGTH, -1);
}

bool SqliteStore::Failed(const char* what, const std::string& key) const {
    Log::Warning("store ", _path, ": cannot ", what, " \"", KeyForLog(key), "\": ", sqlite3_errmsg(_db));
    return false;
}

bool SqliteStore::Put(const std::string& key, Kind kind, const void* value) {
    sqlite3_reset(_upsert);
    // A key or value over the length limit fails to bind; without this check it would go in as NULL.
    int rc = sqlite3_bind_text(_upsert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(_upsert, 2, int(kind));
    if (rc == SQLITE_OK) {
        switch (kind) {
            case Kind::Int:
                rc = sqlite3_bind_int64(_upsert, 3, *static_cast<const int32_t*>(value));
                break;
            case Kind::Float:
                rc = sqlite3_bind_double(_upsert, 3, *static_cast<const float*>(value));
                break;
            case Kind::String: {
                auto* s = static_cast<const std::string*>(value);
                rc = sqlite3_bind_text(_upsert, 3, s->data(), int(s->size()), SQLITE_TRANSIENT);
                break;
            }
        }
    }
    // Autocommit: the statement is its own transaction, on disk when step returns.
    bool stored = rc == SQLITE_OK && sqlite3_step(_upsert) == SQLITE_DONE;
    if (!stored) Failed("write", key);
    sqlite3_reset(_upsert);
    sqlite3_clear_bindings(_upsert);
    if (stored) Committed();
    return stored;
}

bool SqliteStore::Fetch(const std::string& key, Kind kind, int64_t* i, double* f, std::string* s) const {
    sqlite3_reset(_select);
    bool found = false;
    if (sqlite3_bind_text(_select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        sqlite3_reset(_select);
        return false;  // longer than any key the store could hold
    }
    int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW && sqlite3_column_int(_select, 0) == int(kind)) {
        found = true;
        if (i) *i = sqlite3_column_int64(_select, 1);
        if (f) *f = sqlite3_column_double(_select, 1);
        if (s) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_select, 1));
            int size = sqlite3_column_bytes(_select, 1);
            s->assign(text ? text : "", size_t(size));
        }
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Failed("read", key);
    }
    sqlite3_reset(_select);
    return found;
}

bool SqliteStore::HasKey(const std::string& key) const {
    sqlite3_reset(_select);
    bool found = sqlite3_bind_text(_select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                 sqlite3_step(_select) == SQLITE_ROW;
    sqlite3_reset(_select);
    return found;
}

bool SqliteStore::DeleteKey(const std::string& key) {
    sqlite3_reset(_delete);
    int rc = sqlite3_bind_text(_delete, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    bool deleted = rc == SQLITE_OK && sqlite3_step(_delete) == SQLITE_DONE;
    if (!deleted) Failed("delete", key);
    sqlite3_reset(_delete);
    if (deleted) Committed();
    return deleted;
}

bool SqliteStore::DeleteAll() {
    char* message = nullptr;
    if (sqlite3_exec(_db, "DELETE FROM kv", nullptr, nullptr, &message) == SQLITE_OK) {
        Committed();
        return true;
    }
    Log::Warning("store ", _path, ": cannot delete every key: ", message ? message : sqlite3_errmsg(_db));
    sqlite3_free(message);
    return false;
}

int32_t SqliteStore::GetInt(const std::string& key, int32_t defaultValue) const {
    int64_t v;
    return Fetch(key, Kind::Int, &v, nullptr, nullptr) ? int32_t(v) : defaultValue;
}
bool SqliteStore::SetInt(const std::string& key, int32_t value) {
    return Put(key, Kind::Int, &value);
}

float SqliteStore::GetFloat(const std::string& key, float defaultValue) const {
    double v;
    return Fetch(key, Kind::Float, nullptr, &v, nullptr) ? float(v) : defaultValue;
}
bool SqliteStore::SetFloat(const std::string& key, float value) {
    return StorableFloat(key, value) && Put(key, Kind::Float, &value);
}

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) const {
    std::string v;
    return Fetch(key, Kind::String, nullptr, nullptr, &v) ? v : defaultValue;
}
bool SqliteStore::SetString(const std::string& key, const std::string& value) {
    return Put(key, Kind::String, &value);
}

}  // namespace cascade
