/*
 * Turns the screen's safe area into anchors for the object's rectangle. On enabling, the margins
 * between screen and safe area are measured and scaled by their multipliers, the resulting pixel
 * rectangle is divided by the screen size, and the fractions become the anchors.
 */
#include "game/ui/safe_area_applier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

namespace {
// The tolerance grows with the larger value, about 0.001 at 1000. The tiny floor keeps it above
// zero, so two zeros still pass the strict comparison.
bool Approximately(float a, float b) {
    float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8);
    return std::fabs(a - b) < tolerance;
}
}  // namespace

float SafeAreaApplier::ScreenWidth() {
    return float(Screen::Width());
}

float SafeAreaApplier::ScreenHeight() {
    return float(Screen::Height());
}

void SafeAreaApplier::OnEnable() {
    ApplySafeAreaWithKoefficients(Screen::SafeArea());
}

void SafeAreaApplier::ApplySafeAreaWithKoefficients(Rect safeArea) {
    const float w = ScreenWidth(), h = ScreenHeight();
    // On a screen 2000 high with a safe area from 0 to 1900, top is 100; a top multiplier of 0.5
    // gives height 1950 and an upper anchor of 0.975.
    const float left = safeArea.x, right = w - (safeArea.x + safeArea.width);
    const float bottom = safeArea.y, top = h - (safeArea.y + safeArea.height);
    Rect area;
    area.x = left * m_leftNotSafeAreaMultiplier;
    area.y = bottom * m_bottomNotSafeAreaMultiplier;
    area.width = w - (left * m_leftNotSafeAreaMultiplier + right * m_rightNotSafeAreaMultiplier);
    area.height = h - (bottom * m_bottomNotSafeAreaMultiplier + top * m_topNotSafeAreaMultiplier);
    ApplySafeArea(area);
}

void SafeAreaApplier::ApplySafeArea(Rect area) {
    const float w = ScreenWidth(), h = ScreenHeight();
    if (!m_lastAppliedSafeArea) m_lastAppliedSafeArea = Rect(0, 0, w, h);
    const Rect& last = *m_lastAppliedSafeArea;
    if (Approximately(area.x, last.x) && Approximately(area.y, last.y) &&
        Approximately(area.width, last.width) && Approximately(area.height, last.height))
        return;
    // The anchors are fractions of the screen, so a zero size must not reach the divisions.
    if (w <= 0 || h <= 0) return;
    ApplySafeArea(Vec2{area.x / w, area.y / h}, Vec2{(area.x + area.width) / w, (area.y + area.height) / h});
}

void SafeAreaApplier::ApplySafeArea(Vec2 anchorMin, Vec2 anchorMax) {
    if (auto* rect = GetGameObject().GetComponent<RectTransform>()) rect->SetAnchors(anchorMin, anchorMax);
}

}  // namespace cascade
