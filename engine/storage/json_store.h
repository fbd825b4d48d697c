#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/storage/key_value_store.h"

namespace cascade {

/// Member order is kept as written, so stored text is stable and diffable.
using Json = nlohmann::ordered_json;

/// Stores the compact JSON text of a value (members in declaration order, no spaces); false when
/// the store refused the write.
template <typename T>
bool SetJson(KeyValueStore& store, const std::string& key, const T& value) {
    return store.SetString(key, Json(value).dump());
}

/// Reads the string under key and parses it into `out`. False when the key is absent; a text that
/// does not parse as a T throws StoredValueError naming the key, and leaves `out` untouched.
template <typename T>
bool GetJson(const KeyValueStore& store, const std::string& key, T& out) {
    if (!store.HasKey(key)) return false;
    std::string text = store.GetString(key);
    try {
        T value = Json::parse(text).template get<T>();
        out = std::move(value);
        return true;
    } catch (const nlohmann::json::exception& e) {
        throw StoredValueError(key, std::string("not valid JSON of the expected form: ") + e.what());
    }
}

// The random state's stored form: {"s0":…,"s1":…,"s2":…,"s3":…}.
inline void to_json(Json& j, const RandomState& s) {
    j = Json::object();
    j["s0"] = s.s0;
    j["s1"] = s.s1;
    j["s2"] = s.s2;
    j["s3"] = s.s3;
}
inline void from_json(const Json& j, RandomState& s) {
    s.s0 = j.at("s0").get<int32_t>();
    s.s1 = j.at("s1").get<int32_t>();
    s.s2 = j.at("s2").get<int32_t>();
    s.s3 = j.at("s3").get<int32_t>();
}
inline void to_json(nlohmann::json& j, const RandomState& s) {
    j = nlohmann::json{{"s0", s.s0}, {"s1", s.s1}, {"s2", s.s2}, {"s3", s.s3}};
}
inline void from_json(const nlohmann::json& j, RandomState& s) {
    s.s0 = j.at("s0").get<int32_t>();
    s.s1 = j.at("s1").get<int32_t>();
    s.s2 = j.at("s2").get<int32_t>();
    s.s3 = j.at("s3").get<int32_t>();
}

}  // namespace cascade
