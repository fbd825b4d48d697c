/*
 * Turns the JSON of a remote game configuration into a VeltoGameConfig and back. Raw text is
 * checked for nesting depth, parsed, and then read member by member, so that several wrong members
 * are reported in one go. Problems are appended to the caller's vector, which is not cleared
 * first, and a result comes back exactly when the call added none.
 */
#include "engine/publisher/velto_game_config.h"

#include <cmath>
#include <limits>

#include "engine/core/json_text.h"
#include "engine/storage/json_reader.h"

namespace cascade {

namespace {

// Writes `out` only on success; on failure it adds one problem and leaves the caller's value as it
// was.
bool ReadInt(const Json& value, const std::string& pointer, int32_t& out,
             std::vector<VeltoGameConfig::Problem>& problems) {
    if (value.is_number_integer()) {
        // Unsigned values are compared as uint64_t, because one above the int64_t range would wrap
        // to a negative number and seem to fit. 2147483647 passes, 2147483648 is refused.
        bool fits = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                        : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (fits) {
            out = int32_t(value.get<int64_t>());
            return true;
        }
        problems.push_back({pointer, "expected a 32-bit integer, got " + JsonReader::Describe(value)});
        return false;
    }
    if (value.is_number_float()) {
        // The range test must come before the cast: converting a double that int32_t can't hold is
        // undefined behaviour. 1e10 is whole but too large, so it ends at the message below.
        double d = value.get<double>();
        // 3.0 is an integer written with a point; 3.5 is not.
        if (std::isfinite(d) && std::floor(d) == d && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max()) {
            out = int32_t(d);
            return true;
        }
    }
    problems.push_back({pointer, "expected an integer, got " + JsonReader::Describe(value)});
    return false;
}

}  // namespace

std::string VeltoGameConfig::Problem::ToString() const {
    return pointer.empty() ? message : pointer + ": " + message;
}

std::optional<VeltoGameConfig> VeltoGameConfig::FromJson(const Json& json, std::vector<Problem>& problems) {
    if (!json.is_object()) {
        problems.push_back(
            {"", "expected a remote game configuration (a JSON object), got " + JsonReader::Describe(json)});
        return std::nullopt;
    }
    // The vector may already hold problems from earlier calls, so only its growth counts as a
    // failure here.
    size_t before = problems.size();
    VeltoGameConfig config;
    // A missing member keeps its 0, but one written as null is present and counts as a wrong type.
    for (auto [name, field] :
         {std::pair{"gameMode", &config.gameMode}, std::pair{"featureLevel", &config.featureLevel},
          std::pair{"allowSkip", &config.allowSkip}})
        if (auto it = json.find(name); it != json.end())
            ReadInt(*it, std::string("/") + name, *field, problems);
    // An object is stored as compact text, {"a": 1} as {"a":1}. The replace handler puts U+FFFD
    // for invalid UTF-8, where the default one would throw.
    if (auto it = json.find("levelsConfig"); it != json.end()) {
        if (it->is_object())
            config.levelsConfig = it->dump(-1, ' ', false, Json::error_handler_t::replace);
        else if (it->is_string())
            config.levelsConfig = it->get<std::string>();
        else
            problems.push_back(
                {"/levelsConfig", "expected a string or an object, got " + JsonReader::Describe(*it)});
    }
    if (problems.size() != before) return std::nullopt;
    return config;
}

std::optional<VeltoGameConfig> VeltoGameConfig::FromText(std::string_view text,
                                                         std::vector<Problem>& problems) {
    // Measured on the raw text, so a text that is too deep is refused before any tree is built.
    if (size_t at = FindNestingDeeperThan(text, JsonReader::kMaxDepth); at != std::string_view::npos) {
        problems.push_back({"", "nested deeper than " + std::to_string(JsonReader::kMaxDepth) +
                                    " arrays and objects at " + TextPosition(text, at)});
        return std::nullopt;
    }
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1, so byte 5 is offset 4; a 0 has no byte before it and
        // stays 0.
        problems.push_back({"", "not valid JSON at " + TextPosition(text, e.byte == 0 ? 0 : e.byte - 1)});
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        // A number too large for a double, such as 1e999, throws out_of_range, which is not a
        // parse_error.
        problems.push_back({"", "not valid JSON: a number out of range"});
        return std::nullopt;
    }
    return FromJson(json, problems);
}

Json VeltoGameConfig::ToJson() const {
    Json json = Json::object();
    json["gameMode"] = gameMode;
    json["featureLevel"] = featureLevel;
    json["allowSkip"] = allowSkip;
    json["levelsConfig"] = levelsConfig;
    return json;
}

}  // namespace cascade
