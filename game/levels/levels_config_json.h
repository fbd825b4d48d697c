#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/int2.h"
#include "engine/publisher/velto_game_config.h"
#include "engine/storage/json_reader.h"
#include "game/levels/level_group.h"

namespace cascade {

/// The record the remote levels text fills. It has no initial values: a number the text leaves
/// out reads as 0, a string as no text, a list as no list.
struct LevelsConfigJson {
    /// Not read from the text: set to the resolution of `defaultLevels` before LevelsConfig::Parse.
    std::optional<std::vector<LevelGroup>> DefaultLevels;
    /// Likewise, from `specialLevels`.
    std::optional<std::vector<LevelGroup>> SpecialLevels;
    /// A JSON text of its own: the ordinary groups as a SerializableList of LevelGroupJson.
    std::string defaultLevels;
    std::string specialLevels;
    Int2 specialLevelIn;
    int32_t easySwipesTillReward = 0;
    int32_t mediumSwipesTillReward = 0;
    int32_t hardSwipesTillReward = 0;
    int32_t satisfySwipesTillReward = 0;
    float buildTime = 0;
    float disappearTime = 0;
    float animateDelay = 0;
    float timeOut = 0;
    int32_t easeOut = 0;  ///< an easing number, 0 to 35
    float timeIn = 0;
    int32_t easeIn = 0;
    float horizontal = 0;
    float vertical = 0;

    /// Reads the members the text names, leaving the others at 0 and ignoring unknown ones. A text
    /// that is not a JSON object, a member of the wrong type, or a value the asset file's rules
    /// refuse (a 0 read for a member left out included) is recorded and gives nothing.
    static std::optional<LevelsConfigJson> FromText(std::string_view text, JsonReader& reader);
};

/// Reads the remote game configuration (VeltoGameConfig::FromJson), recording what is wrong with
/// the reader's file and pointer.
std::optional<VeltoGameConfig> ReadVeltoGameConfig(const Json& json, JsonReader& reader);

}  // namespace cascade
