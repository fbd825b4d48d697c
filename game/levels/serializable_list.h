#pragma once

#include <vector>

#include "engine/storage/json_store.h"

namespace cascade {

/// A list wrapped in a record so that it is written as a JSON object {"list":[…]}.
template <typename T>
struct SerializableList {
    std::vector<T> list;
    bool operator==(const SerializableList&) const = default;
};

template <typename T>
void to_json(Json& j, const SerializableList<T>& value) {
    j = Json::object();
    j["list"] = value.list;
}

template <typename T>
void from_json(const Json& j, SerializableList<T>& value) {
    value.list = j.at("list").get<std::vector<T>>();
}

}  // namespace cascade
