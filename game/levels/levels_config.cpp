/*
 * Holds the level groups and tuning values the game plays with, and lets a remote record replace
 * them in memory. Parse stores the remote groups beside the asset's groups rather than over them.
 * Each group accessor then picks the override if there is one, and AllLevels follows the same
 * choice because it is built from those accessors.
 */
#include "game/levels/levels_config.h"

#include "engine/core/argument_error.h"

namespace cascade {

std::span<const LevelGroup> LevelsConfig::DefaultLevels() const {
    // The override counts as set even when its list is empty: an empty remote list hides the
    // asset's groups instead of falling back to them.
    return _defaultLevelsOverride ? std::span<const LevelGroup>(*_defaultLevelsOverride)
                                  : std::span<const LevelGroup>(_defaultLevels);
}

std::span<const LevelGroup> LevelsConfig::SpecialLevels() const {
    return _specialLevelsOverride ? std::span<const LevelGroup>(*_specialLevelsOverride)
                                  : std::span<const LevelGroup>(_specialLevels);
}

std::vector<LevelGroup> LevelsConfig::AllLevels() const {
    std::vector<LevelGroup> all(DefaultLevels().begin(), DefaultLevels().end());
    all.insert(all.end(), SpecialLevels().begin(), SpecialLevels().end());
    return all;
}

int32_t LevelsConfig::GetRewardedSwipesCount(Level::Difficulty difficulty) const {
    switch (difficulty) {
        case Level::Difficulty::Easy:
            return easySwipesTillReward;
        case Level::Difficulty::Medium:
            return mediumSwipesTillReward;
        case Level::Difficulty::Hard:
            return hardSwipesTillReward;
        case Level::Difficulty::Satisfy:
            return satisfySwipesTillReward;
    }
    // Reached only by a number cast to Difficulty that matches no case.
    throw ArgumentOutOfRangeError("difficulty", std::to_string(int32_t(difficulty)) + " is not a difficulty");
}

void LevelsConfig::Parse(const LevelsConfigJson& json) {
    // A record without groups clears an earlier override, so the asset's groups show again.
    _defaultLevelsOverride = json.DefaultLevels;
    _specialLevelsOverride = json.SpecialLevels;
    specialLevelIn = json.specialLevelIn;
    easySwipesTillReward = json.easySwipesTillReward;
    mediumSwipesTillReward = json.mediumSwipesTillReward;
    hardSwipesTillReward = json.hardSwipesTillReward;
    satisfySwipesTillReward = json.satisfySwipesTillReward;
    buildTime = json.buildTime;
    disappearTime = json.disappearTime;
    animateDelay = json.animateDelay;
    timeOut = json.timeOut;
    // A number that EaseFromNumber does not know becomes Unset.
    easeOut = EaseFromNumber(json.easeOut).value_or(Ease::Unset);
    timeIn = json.timeIn;
    easeIn = EaseFromNumber(json.easeIn).value_or(Ease::Unset);
    vertical = json.vertical;
    horizontal = json.horizontal;
}

}  // namespace cascade
