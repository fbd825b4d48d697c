#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/int2.h"
#include "engine/tween/ease.h"
#include "game/levels/level.h"
#include "game/levels/level_group.h"
#include "game/levels/levels_config_json.h"

namespace cascade {

/// The designers' level configuration: ordinary and special groups, the interval between special
/// levels, the swipe allowances before the rewarded skip, board animation timings and camera
/// factors. The remote configuration overrides it in memory once, at start-up (Parse).
class LevelsConfig {
public:
    // Stored fields, in declaration order; the two group lists sit behind their accessors below.
    std::string platformPrefab;  ///< resource path of the board platform template
    /// Ordinary levels before each special level, drawn from [x, y], both ends included.
    Int2 specialLevelIn;
    int32_t easySwipesTillReward = 0;
    int32_t mediumSwipesTillReward = 0;
    int32_t hardSwipesTillReward = 0;
    int32_t satisfySwipesTillReward = 0;
    float buildTime = 0.5f;
    float disappearTime = 0.5f;
    float animateDelay = 0;
    float timeOut = 0;
    cascade::Ease easeOut = cascade::Ease::Unset;
    float timeIn = 0;
    cascade::Ease easeIn = cascade::Ease::Unset;
    float horizontal = 0.7f;  ///< camera factor for boards at least as wide as high
    float vertical = 0.45f;   ///< camera factor for boards higher than wide

    const std::string& PlatformPrefab() const { return platformPrefab; }
    float AnimateDelay() const { return animateDelay; }
    float TimeOut() const { return timeOut; }
    cascade::Ease EaseOut() const { return easeOut; }
    float TimeIn() const { return timeIn; }
    cascade::Ease EaseIn() const { return easeIn; }
    float BuildTime() const { return buildTime; }
    float DisappearTime() const { return disappearTime; }
    int32_t EasySwipesTillReward() const { return easySwipesTillReward; }
    int32_t MediumSwipesTillReward() const { return mediumSwipesTillReward; }
    int32_t HardSwipesTillReward() const { return hardSwipesTillReward; }
    int32_t SatisfySwipesTillReward() const { return satisfySwipesTillReward; }
    Int2 SpecialLevelIn() const { return specialLevelIn; }

    /// The remote groups when Parse set them, otherwise the asset's.
    std::span<const LevelGroup> DefaultLevels() const;
    std::span<const LevelGroup> SpecialLevels() const;
    /// The asset's groups, whatever Parse set: for the asset file and its checks.
    const std::vector<LevelGroup>& StoredDefaultLevels() const { return _defaultLevels; }
    const std::vector<LevelGroup>& StoredSpecialLevels() const { return _specialLevels; }
    void SetStoredDefaultLevels(std::vector<LevelGroup> groups) { _defaultLevels = std::move(groups); }
    void SetStoredSpecialLevels(std::vector<LevelGroup> groups) { _specialLevels = std::move(groups); }
    /// A new list: DefaultLevels() followed by SpecialLevels().
    std::vector<LevelGroup> AllLevels() const;

    /// The swipe allowance of a difficulty; ArgumentOutOfRangeError ("difficulty") for any other value.
    int32_t GetRewardedSwipesCount(Level::Difficulty difficulty) const;

    /// Takes the groups and every tuning value of the record, whether or not its text named them.
    void Parse(const LevelsConfigJson& json);

private:
    std::vector<LevelGroup> _defaultLevels;
    std::vector<LevelGroup> _specialLevels;
    std::optional<std::vector<LevelGroup>> _defaultLevelsOverride;
    std::optional<std::vector<LevelGroup>> _specialLevelsOverride;
};

}  // namespace cascade
