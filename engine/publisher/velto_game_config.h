#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/json_store.h"

namespace cascade {

/// The remote game configuration the publisher SDK delivers at start-up; all zero or empty when
/// nothing was delivered.
struct VeltoGameConfig {
    int32_t gameMode = 0;      ///< 1 selects the powers-of-two mode, anything else the default
    int32_t featureLevel = 0;  ///< copied into the settings' feature level unchecked
    int32_t allowSkip = 0;     ///< 1 allows skipping a level, anything else forbids it
    std::string levelsConfig;  ///< the JSON text of the levels configuration

    /// One thing wrong with a configuration: the JSON pointer of the value ("" for the whole
    /// text) and what was expected there.
    struct Problem {
        std::string pointer;
        std::string message;
        /// "/pointer: message", or the message alone for the whole text.
        std::string ToString() const;
    };

    /// Members left out read as 0 or empty; unknown members are ignored. `levelsConfig` may also
    /// be written as a JSON object, which stands for its text. Nothing when a member has the wrong
    /// type, each such member recorded in `problems`.
    static std::optional<VeltoGameConfig> FromJson(const Json& json, std::vector<Problem>& problems);
    /// Parses a whole text first; a text that is not JSON is one problem with its line and column.
    static std::optional<VeltoGameConfig> FromText(std::string_view text, std::vector<Problem>& problems);

    /// The record as an object with every member, `levelsConfig` as its text.
    Json ToJson() const;

    bool operator==(const VeltoGameConfig&) const = default;
};

}  // namespace cascade
