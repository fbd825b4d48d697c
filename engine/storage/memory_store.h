/*
 * Keeps integers, floats and texts in one map, where each entry remembers the kind last written.
 * Setters check key and value first and leave the map untouched on refusal; getters share one
 * typed lookup. OpenDeviceStore falls back to such a store, filled with the rows it could read,
 * when the file cannot be written.
 */
#pragma once

#include <map>
#include <variant>

#include "engine/storage/key_value_store.h"

namespace cascade {

/// A store that lives in memory only: tests, tools and fresh temporary runs.
class MemoryStore final : public KeyValueStore {
public:
    bool HasKey(const std::string& key) const override { return _values.contains(key); }
    bool DeleteKey(const std::string& key) override {
        // Erasing an absent key does nothing, so deleting twice still answers true.
        _values.erase(key);
        return true;
    }
    bool DeleteAll() override {
        _values.clear();
        return true;
    }

    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override {
        return Get<int32_t>(key, defaultValue);
    }
    bool SetInt(const std::string& key, int32_t value) override {
        if (!StorableSize(key)) return false;
        // Replaces a value of another kind too: after SetInt over a text, GetString gives its
        // default.
        _values[key] = value;
        return true;
    }
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override {
        return Get<float>(key, defaultValue);
    }
    bool SetFloat(const std::string& key, float value) override {
        if (!StorableFloat(key, value) || !StorableSize(key)) return false;
        _values[key] = value;
        return true;
    }
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const override {
        return Get<std::string>(key, defaultValue);
    }
    bool SetString(const std::string& key, const std::string& value) override {
        if (!StorableSize(key, value.size())) return false;
        _values[key] = value;
        return true;
    }

    size_t Size() const { return _values.size(); }

private:
    template <typename T>
    T Get(const std::string& key, const T& fallback) const {
        auto it = _values.find(key);
        if (it == _values.end()) return fallback;
        if (auto* v = std::get_if<T>(&it->second)) return *v;
        // Nothing is converted: GetInt on a stored 1.5f passes "a float" and "an integer" here,
        // then returns the default.
        WrongKind(key, KindName(it->second.index()), KindName(Index<T>()));
        return fallback;
    }
    using Value = std::variant<int32_t, float, std::string>;
    // Must follow the order of the alternatives in Value, because KindName also takes the
    // variant's own index().
    template <typename T>
    static constexpr size_t Index() {
        return std::is_same_v<T, int32_t> ? 0 : std::is_same_v<T, float> ? 1 : 2;
    }
    static const char* KindName(size_t index) {
        return index == 0 ? "an integer" : index == 1 ? "a float" : "a text";
    }
    std::map<std::string, Value> _values;
};

}  // namespace cascade
