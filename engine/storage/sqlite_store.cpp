#include "engine/storage/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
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
    // Bytes 18 and 19 name the journal format, 1 or 2. A higher write byte makes SQLite open the
    // file read-only for good, a higher read byte not at all; the game never writes either.
    for (int at : {18, 19})
        if (header[at] != 1 && header[at] != 2)
            return "its header is damaged (byte " + std::to_string(at) + " is " + std::to_string(header[at]) + ")";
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

uint32_t BigEndian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The running checksum of the log beside a store, over `n` bytes (a multiple of 8), in the byte
// order the log's header names.
void WalChecksum(bool bigEndian, const unsigned char* data, size_t n, uint32_t& s0, uint32_t& s1) {
    auto word = [&](const unsigned char* p) {
        return bigEndian ? BigEndian(p) : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    for (size_t i = 0; i + 8 <= n; i += 8) {
        s0 += word(data + i) + s1;
        s1 += word(data + i + 4) + s0;
    }
}

// What SQLite will silently drop from the log beside a store: a log whose header does not read
// while it holds frames, or damaged frames followed by more of the same log. Empty when the log
// is sound, absent or holds nothing.
std::string WalProblem(const std::string& walPath) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(walPath, ec);
    if (ec || size <= 32) return {};
    std::FILE* file = std::fopen(walPath.c_str(), "rb");
    if (!file) return {};
    std::string bytes(size_t(size), '\0');
    size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() <= 32) return {};
    uint32_t magic = BigEndian(data);
    uint32_t pageSize = BigEndian(data + 8);
    bool bigEndian = magic == 0x377f0683;
    uint32_t s0 = 0, s1 = 0;
    if (magic == 0x377f0682 || magic == 0x377f0683) WalChecksum(bigEndian, data, 24, s0, s1);
    bool headerReads = (magic == 0x377f0682 || magic == 0x377f0683) && pageSize >= 512 &&
                       pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 && s0 == BigEndian(data + 24) &&
                       s1 == BigEndian(data + 28);
    if (!headerReads)
        return "the log beside it (" + std::to_string(bytes.size()) + " bytes) has a damaged header";
    const size_t frameSize = 24 + size_t(pageSize);
    const size_t frames = (bytes.size() - 32) / frameSize;
    for (size_t i = 0; i < frames; ++i) {
        const unsigned char* frame = data + 32 + i * frameSize;
        bool ours = std::memcmp(frame + 8, data + 16, 8) == 0;  // the salts of this log
        uint32_t t0 = s0, t1 = s1;
        WalChecksum(bigEndian, frame, 8, t0, t1);
        WalChecksum(bigEndian, frame + 24, pageSize, t0, t1);
        if (ours && t0 == BigEndian(frame + 16) && t1 == BigEndian(frame + 20)) {
            s0 = t0;
            s1 = t1;
            continue;
        }
        // Frames of an older log past the end of this one are ordinary; a frame of this log
        // after a damaged one is a write SQLite will not read.
        for (size_t j = i + 1; j < frames; ++j)
            if (std::memcmp(data + 32 + j * frameSize + 8, data + 16, 8) == 0)
                return "frame " + std::to_string(i + 1) + " of the log beside it is damaged";
        return {};
    }
    return {};
}

// One row as the kv table holds it.
struct Row {
    int kind = 0;
    int64_t i = 0;
    double f = 0;
    std::string s;
};

// Every row SQLite can still read from a damaged file: forwards until a damaged page stops the
// scan, then backwards from the other end. Rows already in `rows` stay as they are.
void ReadableRows(sqlite3* db, std::map<std::string, Row>& rows) {
    for (const char* sql : {"SELECT key, kind, value FROM kv ORDER BY key",
                            "SELECT key, kind, value FROM kv ORDER BY key DESC"}) {
        sqlite3_stmt* all = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &all, nullptr) != SQLITE_OK) {
            sqlite3_finalize(all);
            return;
        }
        while (sqlite3_step(all) == SQLITE_ROW) {
            auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
            std::string key(k ? k : "", size_t(sqlite3_column_bytes(all, 0)));
            Row row;
            row.kind = sqlite3_column_int(all, 1);
            row.i = sqlite3_column_int64(all, 2);
            row.f = sqlite3_column_double(all, 2);
            auto* v = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
            row.s.assign(v ? v : "", size_t(sqlite3_column_bytes(all, 2)));
            if (row.kind >= 1 && row.kind <= 3) rows.emplace(std::move(key), std::move(row));
        }
        sqlite3_finalize(all);
    }
}

bool operator==(const Row& a, const Row& b) {
    return a.kind == b.kind && a.i == b.i && std::memcmp(&a.f, &b.f, sizeof a.f) == 0 && a.s == b.s;
}

// The rows of a database held in memory, read-only.
std::map<std::string, Row> RowsOfBytes(const std::string& bytes) {
    std::map<std::string, Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        if (copy) {
            std::memcpy(copy, bytes.data(), bytes.size());
            if (sqlite3_deserialize(db, "main", copy, sqlite3_int64(bytes.size()), sqlite3_int64(bytes.size()),
                                    SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK)
                ReadableRows(db, rows);
        }
    }
    sqlite3_close(db);
    return rows;
}

// What can still be read of a file set aside, and only what the file really holds: as SQLite
// opens it (with its log), then from its bytes with the header's format bytes put right. A file
// cut inside its last page is read twice, the missing bytes filled once with zeros and once with
// ones; a row that differs between the two lies partly in what is missing and is left out.
std::map<std::string, Row> SalvageRows(const std::string& aside) {
    std::map<std::string, Row> rows;
    std::FILE* file = std::fopen(aside.c_str(), "rb");
    if (!file) return rows;
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    if (bytes.size() < 100 || std::memcmp(bytes.data(), "SQLite format 3", 16) != 0) return rows;
    uint32_t pageSize = uint32_t(static_cast<unsigned char>(bytes[16])) << 8 | static_cast<unsigned char>(bytes[17]);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return rows;
    const bool cutInPage = bytes.size() % pageSize != 0;

    // SQLite reads the missing end of a page as zeros, so a file cut inside one is read here only.
    sqlite3* db = nullptr;
    if (!cutInPage && sqlite3_open_v2(aside.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        ReadableRows(db, rows);
    sqlite3_close(db);

    bytes[18] = bytes[19] = 1;
    // A header that counts pages past the end of the file makes SQLite refuse every page; it is
    // made to count those there are, so the pages before the cut read.
    const uint32_t pages = uint32_t((bytes.size() + pageSize - 1) / pageSize);
    if (BigEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + 28) > pages)
        for (int i = 0; i < 4; ++i) bytes[28 + i] = char(pages >> (24 - 8 * i));
    if (!cutInPage) {
        for (auto& [key, row] : RowsOfBytes(bytes)) rows.emplace(key, std::move(row));
        return rows;
    }
    const size_t whole = (bytes.size() / pageSize + 1) * pageSize;
    std::string zeros = bytes, ones = bytes;
    zeros.resize(whole, '\0');
    ones.resize(whole, '\xff');
    std::map<std::string, Row> other = RowsOfBytes(ones);
    for (auto& [key, row] : RowsOfBytes(zeros))
        if (auto it = other.find(key); it != other.end() && it->second == row) rows.emplace(key, std::move(row));
    return rows;
}

// A number a query answers, or -1.
int64_t Number(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

bool IsLock(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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
#ifdef __EMSCRIPTEN__
    // The browser's data folder is in memory: every committed write is copied out at once.
    static std::function<void(const std::string&)> listener = [](const std::string&) { PersistDataFolder(); };
#else
    static std::function<void(const std::string&)> listener;
#endif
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

    // The game's file is never empty once made; an empty one with no log to fill it lost what
    // it held, and SQLite would start on it without a word.
    uintmax_t walSize = std::filesystem::file_size(path + "-wal", ec);
    if (ec) walSize = 0;
    const bool wasEmpty = std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 &&
                          !ec && walSize == 0;
    // SQLite drops the frames of a log that do not read, and every frame after them, silently:
    // the log is kept as it was and the loss said before SQLite sees it.
    if (std::string problem = WalProblem(path + "-wal"); !problem.empty()) {
        std::string copy = path + "-wal.corrupt-" + Timestamp();
        std::error_code copied;
        std::filesystem::copy_file(path + "-wal", copy, std::filesystem::copy_options::skip_existing, copied);
        Log::Error("store ", path, ": ", problem, "; the writes it held from there on are lost",
                   copied ? std::string() : " (the log is kept as " + copy + ")");
    }

    std::string error = FileProblem(path);
    OpenFailure failure = error.empty() ? TryOpen(error) : OpenFailure::NotAStore;
    if (failure == OpenFailure::None) {
        if (wasEmpty)
            Log::Warning("store ", path, " was an empty file: whatever it held is lost; a new store begins");
        if (IsReadOnly()) Log::Warning("store ", path, " is read-only: values read, nothing written is kept");
        ApplyLimits();
        return;
    }
    Close();
    if (failure == OpenFailure::Unusable)
        throw std::runtime_error("store " + path + ": cannot be opened: " + error);

    // Keep the damaged file (and its journal) for whoever wants to look at it, then start afresh
    // with whatever of it SQLite can still read.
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
    if (TryOpen(error) != OpenFailure::None) {
        Close();
        throw std::runtime_error("store " + path + ": cannot be read and cannot create a new store: " + error);
    }
    std::map<std::string, Row> rows = SalvageRows(aside);
    int carried = 0;
    if (!rows.empty() && sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        for (const auto& [key, row] : rows) {
            int32_t i = int32_t(row.i);
            float f = float(row.f);
            const void* value = row.kind == int(Kind::Int) ? static_cast<const void*>(&i)
                                : row.kind == int(Kind::Float) ? static_cast<const void*>(&f)
                                                               : static_cast<const void*>(&row.s);
            if (Put(key, Kind(row.kind), value)) ++carried;
        }
        if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
            carried = 0;
        }
        if (carried > 0) Committed();
    }
    _carried = carried;
    Log::Error("store ", path, " could not be read (", error, "); moved it aside to ", aside,
               carried > 0 ? " and carried the " + std::to_string(carried) +
                                 " values that still read into a new store; any others are lost"
                           : " and started a new one: nothing in it could be read, so all progress is lost");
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
    // A file with pages but no table of values had it dropped: what it held is gone, and a new
    // table must not be made over it without a word.
    if (Number(_db, "SELECT count(*) FROM sqlite_schema WHERE name = 'kv'") == 0 &&
        Number(_db, "PRAGMA page_count") > 1) {
        error = "it holds no table of values";
        return OpenFailure::NotAStore;
    }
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
    _inStep = true;
    // Taking the write lock at once, so a commit never finds another writer in its way.
    int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (Wrote(rc)) return true;
    // Writes kept one by one could leave a step in part: none of them is tried.
    _stepRefused = true;
    WriteFailed("begin the writes of a step", "", rc, "none of them is kept");
    return false;
}

bool SqliteStore::CommitTransaction() {
    _inStep = false;
    if (_stepRefused) {
        _stepRefused = false;
        if (_db && !sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (!_db || sqlite3_get_autocommit(_db)) return true;  // none was begun
    int rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    if (Wrote(rc)) {
        Committed();
        return true;
    }
    WriteFailed("keep the last writes", "", rc, "none of them is kept");
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool SqliteStore::Wrote(int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE) {
        if (_lockedOut) sqlite3_busy_timeout(_db, int(_busyTimeout.count()));
        _lockedOut = false;
        _lastFailure.clear();
        return true;
    }
    // A lock held elsewhere is waited for once; while it stays, writes fail at once instead of
    // freezing the game for the whole wait each time.
    if (IsLock(rc) && !_lockedOut) {
        _lockedOut = true;
        ++_lockWaits;
        sqlite3_busy_timeout(_db, 0);
    }
    return false;
}

void SqliteStore::WriteFailed(const char* what, const std::string& key, int rc, const char* consequence) {
    std::string why = _db ? sqlite3_errmsg(_db) : "the store is closed";
    // A failed write inside a step refuses the rest of it; the commit then keeps none of it.
    if (_inStep) _stepRefused = true;
    // One line for a run of writes the whole store refuses for the same reason (a lock, a full
    // disk); a value refused for itself is named each time.
    int primary = rc & 0xff;
    bool storeWide = IsLock(rc) || primary == SQLITE_FULL || primary == SQLITE_IOERR ||
                     primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_NOMEM;
    std::string cause = storeWide ? why : why + "\n" + key;
    if (cause == _lastFailure) return;
    _lastFailure = cause;
    // A nearly full disk keeps some writes and refuses others: the player is told once a run,
    // the log file has every refusal.
    const bool told = !_toldFailures.insert(cause).second;
    std::string line = "store " + _path + ": cannot " + what +
                       (key.empty() ? std::string() : " \"" + KeyForLog(key) + "\"") + " (" + why + ")" +
                       (consequence ? std::string(": ") + consequence : std::string()) +
                       (_lockedOut ? "; further writes are tried without waiting until one is kept" : "");
    Log::Write(told ? LogLevel::Info : LogLevel::Warning, line);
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
    if (_stepRefused) return false;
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
    if (rc == SQLITE_OK) rc = sqlite3_step(_upsert);
    bool stored = Wrote(rc);
    if (!stored) WriteFailed("write", key, rc);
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
    if (_stepRefused) return false;
    sqlite3_reset(_delete);
    int rc = sqlite3_bind_text(_delete, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(_delete);
    bool deleted = Wrote(rc);
    if (!deleted) WriteFailed("delete", key, rc);
    sqlite3_reset(_delete);
    if (deleted) Committed();
    return deleted;
}

bool SqliteStore::DeleteAll() {
    if (_stepRefused) return false;
    int rc = sqlite3_exec(_db, "DELETE FROM kv", nullptr, nullptr, nullptr);
    if (Wrote(rc)) {
        Committed();
        return true;
    }
    WriteFailed("delete every key", "", rc);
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
