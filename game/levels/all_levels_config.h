#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/json_reader.h"
#include "game/levels/level_group.h"

namespace cascade {

/// Every level of the game, ordinary and special, so that the remote configuration can name
/// levels by their hash codes.
class AllLevelsConfig {
public:
    std::vector<LevelPtr> allLevels;

    /// Resolves a level group text ({"list":[{"useInRandom":…,"hashCodes":[…]},…]}) into groups of
    /// the levels it names, writing each group's flag into its members' useInRandom. Unknown hash
    /// codes are skipped and empty groups dropped; nothing (nullopt) when no level is named, when
    /// the text is blank, and, with a warning, when it is not such a text.
    std::optional<std::vector<LevelGroup>> JsonToLevelGroup(std::string_view json) const;
    /// The same resolution, recording why a text does not read in `reader` instead of logging it,
    /// and the pointer (/list/G/hashCodes/I) of each hash code that names no level in `unmatched`.
    std::optional<std::vector<LevelGroup>> ResolveLevelGroups(
        std::string_view json, JsonReader& reader, std::vector<std::string>* unmatched = nullptr) const;

    /// The first level with the hash code, or nullptr.
    LevelPtr FindByHashCode(int32_t hashCode) const;
    /// The level with the asset name, or nullptr.
    LevelPtr FindByName(std::string_view name) const;
};

}  // namespace cascade
