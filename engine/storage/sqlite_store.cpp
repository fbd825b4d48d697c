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

}  // namespace

SqliteStore::SqliteStore(const std::string& path) : _path(path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    std::string error;
    if (TryOpen(error)) return;

    // Keep the damaged file (and its journal) for whoever wants to look at it, then start afresh.
    Close();
    std::string aside = path + ".corrupt-" + Timestamp();
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) aside = path + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (ec) throw std::runtime_error("store " + path + ": cannot be read (" + error + ") and cannot be moved aside: " + ec.message());
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored)) std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    _setAside = aside;
    Log::Error("store ", path, " could not be read (", error, "); moved it aside to ", aside, " and started a new one");
    if (!TryOpen(error)) {
        Close();
        throw std::runtime_error("store " + path + ": cannot create a new store: " + error);
    }
}

SqliteStore::~SqliteStore() { Close(); }

bool SqliteStore::TryOpen(std::string& error) {
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = _db ? sqlite3_errmsg(_db) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(_db, 2000);
    const char* setup[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
        // Reading the table proves the file really is a database, not just a file with our name.
        "SELECT count(*) FROM kv",
    };
    for (const char* sql : setup) {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : sqlite3_errmsg(_db);
            sqlite3_free(message);
            return false;
        }
    }
    auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(_db);
            return false;
        }
        return true;
    };
    return prepare("SELECT kind, value FROM kv WHERE key = ?1", &_select) &&
           prepare("INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                   &_upsert) &&
           prepare("DELETE FROM kv WHERE key = ?1", &_delete);
}

void SqliteStore::Close() {
    for (sqlite3_stmt** s : {&_select, &_upsert, &_delete}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

void SqliteStore::Exec(const char* sql) const {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(_db);
        sqlite3_free(message);
        Log::Error("store ", _path, ": ", text);
    }
}

void SqliteStore::Put(const std::string& key, Kind kind, const void* value) {
    sqlite3_reset(_upsert);
    sqlite3_bind_text(_upsert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(_upsert, 2, int(kind));
    switch (kind) {
        case Kind::Int: sqlite3_bind_int64(_upsert, 3, *static_cast<const int32_t*>(value)); break;
        case Kind::Float: sqlite3_bind_double(_upsert, 3, *static_cast<const float*>(value)); break;
        case Kind::String: {
            auto* s = static_cast<const std::string*>(value);
            sqlite3_bind_text(_upsert, 3, s->data(), int(s->size()), SQLITE_TRANSIENT);
            break;
        }
    }
    // Autocommit: the statement is its own transaction, on disk when step returns.
    if (sqlite3_step(_upsert) != SQLITE_DONE) Log::Error("store ", _path, ": cannot write \"", key, "\": ", sqlite3_errmsg(_db));
    sqlite3_reset(_upsert);
}

bool SqliteStore::Fetch(const std::string& key, Kind kind, int64_t* i, double* f, std::string* s) const {
    sqlite3_reset(_select);
    sqlite3_bind_text(_select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    bool found = false;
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
        Log::Error("store ", _path, ": cannot read \"", key, "\": ", sqlite3_errmsg(_db));
    }
    sqlite3_reset(_select);
    return found;
}

bool SqliteStore::HasKey(const std::string& key) const {
    sqlite3_reset(_select);
    sqlite3_bind_text(_select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(_select) == SQLITE_ROW;
    sqlite3_reset(_select);
    return found;
}

void SqliteStore::DeleteKey(const std::string& key) {
    sqlite3_reset(_delete);
    sqlite3_bind_text(_delete, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(_delete) != SQLITE_DONE) Log::Error("store ", _path, ": cannot delete \"", key, "\": ", sqlite3_errmsg(_db));
    sqlite3_reset(_delete);
}

void SqliteStore::DeleteAll() { Exec("DELETE FROM kv"); }

int32_t SqliteStore::GetInt(const std::string& key, int32_t defaultValue) const {
    int64_t v;
    return Fetch(key, Kind::Int, &v, nullptr, nullptr) ? int32_t(v) : defaultValue;
}
void SqliteStore::SetInt(const std::string& key, int32_t value) { Put(key, Kind::Int, &value); }

float SqliteStore::GetFloat(const std::string& key, float defaultValue) const {
    double v;
    return Fetch(key, Kind::Float, nullptr, &v, nullptr) ? float(v) : defaultValue;
}
void SqliteStore::SetFloat(const std::string& key, float value) { Put(key, Kind::Float, &value); }

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) const {
    std::string v;
    return Fetch(key, Kind::String, nullptr, nullptr, &v) ? v : defaultValue;
}
void SqliteStore::SetString(const std::string& key, const std::string& value) { Put(key, Kind::String, &value); }

}  // namespace cascade
