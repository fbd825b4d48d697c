/*
 * Holds what stores share: checks that log why a write is refused, a warning for values of the
 * wrong type, and a depth count that makes nested transactions act as one.
 */
#include "engine/storage/key_value_store.h"

#include "engine/core/log.h"

namespace cascade {

std::string KeyValueStore::KeyForLog(const std::string& key) {
    constexpr size_t kShown = 48;
    // Keys of up to 64 bytes are shown whole, so a cut always hides more than a few bytes.
    if (key.size() <= kShown + 16) return key;
    // Cut on a character boundary so the line stays valid UTF-8.
    size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;
    return key.substr(0, end) + "… (" + std::to_string(key.size()) + " bytes)";
}

bool KeyValueStore::StorableFloat(const std::string& key, float value) {
    if (!std::isnan(value)) return true;
    Log::Warning("store: not writing \"", KeyForLog(key), "\": NaN is not a storable float");
    return false;
}

bool KeyValueStore::StorableSize(const std::string& key, size_t valueBytes) {
    if (key.size() > kMaxKeyBytes) {
        Log::Warning("store: not writing \"", KeyForLog(key), "\": the key is over the limit of ",
                     kMaxKeyBytes, " bytes");
        return false;
    }
    if (valueBytes > kMaxValueBytes) {
        Log::Warning("store: not writing \"", KeyForLog(key), "\": its value of ", valueBytes,
                     " bytes is over the limit of ", kMaxValueBytes, " bytes");
        return false;
    }
    return true;
}

KeyValueStore::Transaction::Transaction(KeyValueStore& store) : _store(store) {
    // Only the step from 0 to 1 begins a transaction; inner ones just raise the count.
    if (_store._transactionDepth++ == 0) _store.BeginTransaction();
}

KeyValueStore::Transaction::~Transaction() {
    Commit();
}

bool KeyValueStore::Transaction::Commit() {
    // Keeps the destructor from lowering the count again after an explicit Commit().
    if (_done) return true;
    _done = true;
    // An inner commit returns true before anything is kept; only the outermost learns the outcome.
    return --_store._transactionDepth > 0 || _store.CommitTransaction();
}

void KeyValueStore::WrongKind(const std::string& key, const char* stored, const char* wanted) const {
    if (!_wrongKinds.insert(key).second) return;
    Log::Warning("stored value \"", KeyForLog(key), "\" is ", stored, " where ", wanted,
                 " is read: read as absent");
}

}  // namespace cascade
