/*
 * Builds the small levels, groups, configs and settings that the level tests share. MakeLevel
 * makes one level, the two list builders number a series of them, and MakeConfig wraps both lists
 * into a config. Levels are passed as shared pointers, so a test can still change one after adding
 * it to a list.
 */
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/int2.h"
#include "game/levels/level.h"
#include "game/levels/level_group.h"
#include "game/levels/levels_config.h"
#include "game/levels/settings.h"

namespace cascade {

// Lets GoogleTest print an Int2 readably; it must be in the type's namespace to be found.
inline void PrintTo(Int2 v, std::ostream* os) {
    *os << '(' << v.x << ", " << v.y << ')';
}

namespace testing {

/// A small playable level: two blocks of value 1 on a 3 x 4 grid, plus a wall.
inline LevelPtr MakeLevel(std::string name, int32_t hashCode, LevelType type = LevelType::Default,
                          bool useInRandom = true) {
    auto level = std::make_shared<Level>();
    level->name = std::move(name);
    level->SetSize({3, 4});
    level->SetHashCode(hashCode);
    level->SetLevelType(type);
    level->useInRandom = useInRandom;
    level->entities = {
        {EntityTypes::Block, {0, 0}, 1}, {EntityTypes::Block, {2, 3}, 1}, {EntityTypes::Wall, {1, 1}, 0}};
    // Both limits match the value 1 of the two blocks above.
    level->minValue = 1;
    level->maxValue = 1;
    // The boss sits at {-1, -1}, outside the 3 x 4 grid, so it takes up no cell.
    if (type == LevelType::Boss) level->entities.push_back({EntityTypes::Boss, {-1, -1}, 4});
    return level;
}

inline LevelGroup MakeGroup(std::vector<LevelPtr> levels, bool useInRandom = true) {
    LevelGroup group;
    group.useInRandom = useInRandom;
    group.levels = std::move(levels);
    return group;
}

/// `count` ordinary levels named D1… with hash codes 1, 2, …
inline std::vector<LevelPtr> OrdinaryLevels(int count) {
    std::vector<LevelPtr> levels;
    for (int i = 1; i <= count; ++i)
        levels.push_back(MakeLevel(std::string("D").append(std::to_string(i)), i));
    return levels;
}

/// One special level of each of the given types, named S<hash> with hash codes 101, 102, …
inline std::vector<LevelPtr> SpecialLevels(std::vector<LevelType> types) {
    std::vector<LevelPtr> levels;
    // Starting at 101 keeps these codes apart from those of up to 100 ordinary levels.
    int32_t code = 101;
    for (LevelType type : types) {
        levels.push_back(MakeLevel(std::string("S").append(std::to_string(code)), code, type));
        ++code;
    }
    return levels;
}

inline LevelsConfig MakeConfig(std::vector<LevelPtr> ordinary, std::vector<LevelPtr> special,
                               Int2 specialLevelIn) {
    LevelsConfig config;
    config.SetStoredDefaultLevels({MakeGroup(std::move(ordinary))});
    // An empty list still becomes one group, just without levels.
    config.SetStoredSpecialLevels({MakeGroup(std::move(special))});
    config.specialLevelIn = specialLevelIn;
    return config;
}

inline std::unique_ptr<Settings> MakeSettings(Features features) {
    return std::make_unique<Settings>(nullptr, nullptr, GameMode::Default, features, true);
}

}  // namespace testing
}  // namespace cascade
