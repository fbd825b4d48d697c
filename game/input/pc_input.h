#pragma once

#include "game/input/swipe_input.h"

namespace cascade {

/// Swipes from a mouse dragged with the left button held: decided while the button is down past
/// about 63.2 pixels, or at release from about 31.6 pixels.
class PCInput final : public SwipeInput {
public:
    static constexpr Thresholds kThresholds{4000, kMinimumSqrDrag};

    /// Starts the swipe loop, which runs until `ct` is cancelled or the input is destroyed.
    PCInput(Camera* mainCamera, CancellationToken ct);

    /// The left mouse button is held.
    bool HasInput() const override;
    /// The mouse position.
    Vec2 ScreenPosition() const override;
};

}  // namespace cascade
