#pragma once

#include <functional>

namespace cascade {

/// The game's side of the publisher SDK.
class VeltoHelper {
public:
    static constexpr const char* RewardedPlacement = "ad_rewarded_skip";

    /// Shows the rewarded video of the skip when one is available and calls `onClose(watched)`
    /// when it closes; without one it calls `onClose(false)` at once.
    static void ShowRewarded(std::function<void(bool)> onClose);
};

}  // namespace cascade
