#pragma once

#include "game/input/swipe_input.h"

namespace cascade {

/// Swipes from the touch screen (and from a mouse, which the platform delivers as finger 0):
/// decided while the finger is down past 50 pixels, or at release from about 31.6 pixels.
class MobileInput final : public SwipeInput {
public:
    static constexpr Thresholds kThresholds{2500, kMinimumSqrDrag};

    /// Starts the swipe loop, which runs until `ct` is cancelled or the input is destroyed.
    MobileInput(Camera* mainCamera, CancellationToken ct);

    /// At least one touch on the screen.
    bool HasInput() const override;
    /// The first touch's position.
    Vec2 ScreenPosition() const override;
};

}  // namespace cascade
