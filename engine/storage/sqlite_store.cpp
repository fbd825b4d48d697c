#include "engine/storage/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/file_read.h"
#include "engine/storage/memory_store.h"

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

// What is plainly wrong with the file before SQLite sees it: SQLite takes a file of a few stray
// bytes for an empty database and writes over it, and reads a file cut inside its last page with
// the missing bytes as zeros, without a word. Empty when nothing is seen.
std::string FileProblem(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return {};
    unsigned char header[100] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0)
        return "file is not a database";
    // A log beside the file may hold pages not yet copied into it; SQLite puts those right.
    uintmax_t logSize = std::filesystem::file_size(path + "-wal", ec);
    if (!ec && logSize > 0) return {};
    uint32_t pageSize = uint32_t(header[16]) << 8 | header[17];
    if (pageSize == 1) pageSize = 65536;
    auto word = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               header[at + 3];
    };
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return "file is not a database";
    bool sizeValid = word(92) == word(96) && word(28) != 0;
    if (size % pageSize != 0 || (sizeValid && uintmax_t(word(28)) * pageSize > size))
        return "the file is cut short: " + std::to_string(size) + " bytes";
    return {};
}

// The path as the path of a "file:" URI: "#", "?" and "%" would end it or be read as an escape.
std::string UriPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Copies the rows of a "SELECT key, kind, value FROM kv" into a store.
void CopyRows(sqlite3_stmt* all, KeyValueStore& target) {
    while (sqlite3_step(all) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        std::string key(k ? k : "", size_t(sqlite3_column_bytes(all, 0)));
        switch (sqlite3_column_int(all, 1)) {
            case 1:
                target.SetInt(key, int32_t(sqlite3_column_int64(all, 2)));
                break;
            case 2:
                target.SetFloat(key, float(sqlite3_column_double(all, 2)));
                break;
            case 3: {
                auto* v = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
                target.SetString(key, std::string(v ? v : "", size_t(sqlite3_column_bytes(all, 2))));
                break;
            }
            default:
                break;
        }
    }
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
    // Inside a transaction nothing is on disk until its commit, which tells then.
    if (_db && !sqlite3_get_autocommit(_db)) return;
    if (CommitListener()) CommitListener()(_path);
}

SqliteStore::SqliteStore(const std::string& path, std::chrono::milliseconds busyTimeout)
    : _path(path), _busyTimeout(busyTimeout) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    // SQLite would open a FIFO or a device as well and wait on it, or fail with "disk I/O error".
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        std::string why;
        if (int fd = OpenRegularFile(path, O_RDONLY, why); fd >= 0) ::close(fd);
        throw std::runtime_error("store " + path + ": cannot be opened: " + why);
    }
    std::string error = FileProblem(path);
    OpenFailure failure = error.empty() ? TryOpen(error) : OpenFailure::NotAStore;
    if (failure == OpenFailure::None) {
        if (IsReadOnly()) Log::Warning("store ", path, " is read-only: values read, nothing written is kept");
        ApplyLimits();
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
    // A file cut short or with damaged pages may still answer the first page; every page is read
    // once here (the store is small), so a damaged one is set aside whole instead of losing
    // some keys later, one read at a time.
    std::string check;
    rc = sqlite3_exec(
        _db, "PRAGMA quick_check",
        [](void* out, int, char** values, char**) {
            auto& text = *static_cast<std::string*>(out);
            if (text.empty() && values[0]) text = values[0];
            return 0;
        },
        &check, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(_db);
        return IsDamage(rc) ? OpenFailure::NotAStore : OpenFailure::Unusable;
    }
    if (check != "ok") {
        error = "damaged: " + check;
        return OpenFailure::NotAStore;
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

void SqliteStore::ApplyLimits() {
    if (IsReadOnly()) return;  // oversized values read as absent one by one instead
    // The log is copied into the file once it holds kWalCheckpointPages pages, right after the
    // commit that filled it, and then cut back: without the cut it stays at its largest for good.
    for (const std::string& sql : {"PRAGMA wal_autocheckpoint=" + std::to_string(kWalCheckpointPages),
                                   "PRAGMA journal_size_limit=" + std::to_string(kWalKeptBytes)})
        sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr);
    // Every lookup that passes such a row reads all of it: one of 100 MB makes each read take a
    // quarter of a second. No write of the game makes one, so it goes, named.
    sqlite3_stmt* big = nullptr;
    const std::string sql =
        "SELECT key, length(CAST(value AS BLOB)) FROM kv WHERE length(CAST(value AS BLOB)) > " +
        std::to_string(kMaxValueBytes) + " OR length(CAST(key AS BLOB)) > " + std::to_string(kMaxKeyBytes);
    std::vector<std::pair<std::string, int64_t>> found;
    if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &big, nullptr) == SQLITE_OK) {
        while (sqlite3_step(big) == SQLITE_ROW) {
            auto* k = reinterpret_cast<const char*>(sqlite3_column_blob(big, 0));
            found.push_back({std::string(k ? k : "", size_t(sqlite3_column_bytes(big, 0))),
                             sqlite3_column_int64(big, 1)});
        }
    }
    sqlite3_finalize(big);
    bool removed = false;
    for (const auto& [key, bytes] : found) {
        if (!DeleteKey(key)) continue;
        removed = true;
        Log::Warning("store ", _path, ": removed \"", KeyForLog(key), "\": a key of ", key.size(),
                     " bytes with a value of ", bytes, " bytes is over the limits of ", kMaxKeyBytes, " and ",
                     kMaxValueBytes, " bytes");
    }
    // Gives the pages back, so the file is as small as what it holds.
    if (removed) {
        sqlite3_exec(_db, "VACUUM", nullptr, nullptr, nullptr);
        sqlite3_exec(_db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
}

void SqliteStore::Close() {
    for (sqlite3_stmt** s : {&_select, &_upsert, &_delete}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

void SqliteStore::CopyInto(KeyValueStore& target) const {
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, kind, value FROM kv", -1, &all, nullptr) == SQLITE_OK)
        CopyRows(all, target);
    sqlite3_finalize(all);
}

std::unique_ptr<KeyValueStore> OpenDeviceStore(const std::string& path, std::string* note) {
    std::string why;
    auto memory = std::make_unique<MemoryStore>();
    try {
        auto store = std::make_unique<SqliteStore>(path);
        if (!store->IsReadOnly()) return store;
        store->CopyInto(*memory);
        why = "it is read-only";
    } catch (const std::exception& e) {
        why = e.what();
        // The folder may refuse the log files beside a sound store; read what the file holds.
        sqlite3* db = nullptr;
        std::string uri = "file:" + UriPath(path) + "?immutable=1";
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec) &&
            sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_stmt* all = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &all, nullptr) == SQLITE_OK)
                CopyRows(all, *memory);
            sqlite3_finalize(all);
        }
        sqlite3_close(db);
    }
    std::string line = "Progress is kept in memory for this run only: the store " + path +
                       " cannot be written (" + why + ")";
    Log::Warning(line);
    if (note) *note = line;
    return memory;
}

bool SqliteStore::BeginTransaction() {
    if (!_db) return false;
    // Taking the write lock at once, so a commit never finds another writer in its way.
    char* message = nullptr;
    if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, &message) == SQLITE_OK) return true;
    Log::Warning("store ", _path, ": cannot begin a transaction (", message ? message : sqlite3_errmsg(_db),
                 "): the writes are kept one by one");
    sqlite3_free(message);
    return false;
}

bool SqliteStore::CommitTransaction() {
    if (!_db || sqlite3_get_autocommit(_db)) return true;  // none was begun
    char* message = nullptr;
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, &message) == SQLITE_OK) {
        Committed();
        return true;
    }
    Log::Warning("store ", _path, ": cannot keep the last writes (", message ? message : sqlite3_errmsg(_db),
                 "): none of them is kept");
    sqlite3_free(message);
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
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
    if (!StorableSize(key, kind == Kind::String ? static_cast<const std::string*>(value)->size() : 0))
        return false;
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
    if (rc == SQLITE_ROW && sqlite3_column_int(_select, 0) != int(kind)) {
        auto name = [](int k) {
            return k == int(Kind::Int)      ? "an integer"
                   : k == int(Kind::Float)  ? "a float"
                   : k == int(Kind::String) ? "a text"
                                            : "an unknown kind";
        };
        WrongKind(key, name(sqlite3_column_int(_select, 0)), name(int(kind)));
    } else if (rc == SQLITE_ROW) {
        found = true;
        if (i) *i = sqlite3_column_int64(_select, 1);
        if (f) *f = sqlite3_column_double(_select, 1);
        if (s) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_select, 1));
            int size = sqlite3_column_bytes(_select, 1);
            if (size_t(size) > kMaxValueBytes) {
                Log::Warning("store ", _path, ": \"", KeyForLog(key), "\" holds ", size,
                             " bytes, over the limit of ", kMaxValueBytes, " bytes: read as absent");
                found = false;
            } else {
                s->assign(text ? text : "", size_t(size));
            }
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
