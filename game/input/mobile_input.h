#pragma once

#include <optional>

#include "engine/platform/input.h"
#include "game/input/swipe_input.h"

namespace cascade {

/// Swipes from the touch screen (and from a mouse, which the platform delivers as finger 0):
/// decided while the finger is down past 50 pixels, or at release from about 31.6 pixels.
class MobileInput final : public SwipeInput {
public:
    static constexpr Thresholds kThresholds{2500, kMinimumSqrDrag};

    /// Starts the swipe loop, which runs until `ct` is cancelled or the input is destroyed.
    MobileInput(Camera* mainCamera, CancellationToken ct);

    /// During a gesture: its finger is still on the screen. Otherwise: any finger is.
    bool HasInput() const override;
    /// During a gesture: its finger's position. Otherwise: the first touch's.
    Vec2 ScreenPosition() const override;

protected:
    /// Follows the finger that has been down longest, by id: the touch list's order changes
    /// as other fingers lift.
    void BeginGesture() override;

private:
    std::optional<Touch> GestureTouch() const;

    // The gesture's finger id; forgotten by HasInput once that finger has gone.
    mutable std::optional<int> _finger;
};

}  // namespace cascade
