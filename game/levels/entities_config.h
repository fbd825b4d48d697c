#pragma once

#include <string>

#include "engine/tween/ease.h"

namespace cascade {

/// The entity templates (by resource path until the templates are registered under those paths)
/// and the timing of movement and of the show and hide animations.
class EntitiesConfig {
public:
    // Stored fields, in declaration order.
    std::string blockPrefab;
    std::string wallPrefab;
    std::string magnetPrefab;
    std::string movingWallPrefab;
    std::string lockPrefab;
    std::string keyPrefab;
    std::string mathGatePrefab;
    std::string bossPrefab;
    float timePerCell = 0;  ///< seconds of movement per cell travelled
    float maxMoveTime = 0;  ///< upper bound of one swipe's crossing time
    float trailTime = 0;    ///< length of a moving block's trail, seconds
    float hideDuration = 0;
    cascade::Ease hideEase = cascade::Ease::Unset;
    float showDuration = 0;
    cascade::Ease showEase = cascade::Ease::Unset;

    const std::string& BlockPrefab() const { return blockPrefab; }
    const std::string& WallPrefab() const { return wallPrefab; }
    const std::string& MagnetPrefab() const { return magnetPrefab; }
    const std::string& MovingWallPrefab() const { return movingWallPrefab; }
    const std::string& LockPrefab() const { return lockPrefab; }
    const std::string& KeyPrefab() const { return keyPrefab; }
    const std::string& MathGatePrefab() const { return mathGatePrefab; }
    const std::string& BossPrefab() const { return bossPrefab; }
    float TimePerCell() const { return timePerCell; }
    float MaxMoveTime() const { return maxMoveTime; }
    float TrailTime() const { return trailTime; }
    float HideDuration() const { return hideDuration; }
    cascade::Ease HideEase() const { return hideEase; }
    float ShowDuration() const { return showDuration; }
    cascade::Ease ShowEase() const { return showEase; }
};

}  // namespace cascade
