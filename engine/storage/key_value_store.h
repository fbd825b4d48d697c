#pragma once

#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

namespace cascade {

/// A stored value could not be read as the type asked for; names the key.
class StoredValueError : public std::runtime_error {
public:
    StoredValueError(const std::string& key, const std::string& what)
        : std::runtime_error("stored value \"" + key + "\": " + what), _key(key) {}
    const std::string& Key() const { return _key; }

private:
    std::string _key;
};

/// The device's small persistent store of named integers, floats and strings. A key holds one
/// value of one type; writing another type replaces it. Reading a missing key, or a key of
/// another type, gives the default.
///
/// Writes and deletes answer true once done. One that fails (the file is read-only, full or held
/// by another program, the key or value is longer than the store takes, the float is NaN) answers
/// false, logs a warning and leaves what was stored before. NaN is refused by every store, since
/// not every backend can keep it; infinities are stored.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    virtual bool DeleteKey(const std::string& key) = 0;
    virtual bool DeleteAll() = 0;

    virtual int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const = 0;
    virtual bool SetInt(const std::string& key, int32_t value) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual bool SetFloat(const std::string& key, float value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = {}) const = 0;
    virtual bool SetString(const std::string& key, const std::string& value) = 0;

    /// The key as a log line shows it: a long one is cut, with its full length.
    static std::string KeyForLog(const std::string& key);

    /// The longest key and text value any store takes. The game's largest value, the list of
    /// completed levels, stays far below; a larger one is refused when written, and one found in a
    /// store is read as absent.
    static constexpr size_t kMaxKeyBytes = 1024;
    static constexpr size_t kMaxValueBytes = 1u << 20;

    /// Writes that belong together (one step of the player's progress): on a store on disk they
    /// are kept all at once or, after a kill or a failed commit, not at all. Transactions nest;
    /// the outermost one commits. One that goes out of scope without Commit() commits then.
    class Transaction {
    public:
        explicit Transaction(KeyValueStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;  // one commit per transaction
        Transaction& operator=(const Transaction&) = delete;
        /// False, with a warning, when the writes could not be kept; then none of them is.
        bool Commit();

    private:
        KeyValueStore& _store;
        bool _done = false;
    };

protected:
    /// A store that can keep writes together overrides these; the default keeps each at once.
    virtual bool BeginTransaction() { return true; }
    virtual bool CommitTransaction() { return true; }

    /// False, with the warning, for a float no store keeps (NaN).
    static bool StorableFloat(const std::string& key, float value);
    /// False, with the warning, for a key or text value over the limits above.
    static bool StorableSize(const std::string& key, size_t valueBytes = 0);
    /// A key read as one kind holds another (a store edited by hand): it reads as absent, with
    /// one warning per key for the life of the store. Kinds are "an integer", "a float", "a text".
    void WrongKind(const std::string& key, const char* stored, const char* wanted) const;

private:
    mutable std::set<std::string> _wrongKinds;
    int _transactionDepth = 0;
};

}  // namespace cascade
