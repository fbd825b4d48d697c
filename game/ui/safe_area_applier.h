#pragma once

#include <optional>

#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"

namespace cascade {

/// Fits the rectangle of its object to the screen's safe area, each side's unsafe margin scaled
/// by its multiplier (1 keeps the margin, 0 covers the unsafe part too). Applied when enabled.
class SafeAreaApplier final : public Component {
public:
    float m_leftNotSafeAreaMultiplier = 1;
    float m_rightNotSafeAreaMultiplier = 1;
    float m_topNotSafeAreaMultiplier = 1;
    float m_bottomNotSafeAreaMultiplier = 1;

    static float ScreenWidth();
    static float ScreenHeight();

    void ApplySafeAreaWithKoefficients(Rect safeArea);
    /// Sets the anchors for a rectangle in screen pixels, unless it is the whole screen.
    void ApplySafeArea(Rect area);
    void ApplySafeArea(Vec2 anchorMin, Vec2 anchorMax);

protected:
    void OnEnable() override;

private:
    std::optional<Rect> m_lastAppliedSafeArea;
};

}  // namespace cascade
