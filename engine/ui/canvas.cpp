/*
 * Fits a root canvas to the screen. Refresh takes the scale from a CanvasScaler on the same
 * object, or else keeps the one set by hand, and sizes the rect so that size times scale covers
 * the screen.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

void Canvas::SetScaleFactor(float factor) {
    // Refresh divides by the factor, so zero, negative and NaN values become 1e-6.
    _scaleFactor = factor > 1e-6f ? factor : 1e-6f;
    Refresh();
}

bool Canvas::IsRootCanvas() const {
    Transform* parent = GetTransform().Parent();
    return !parent || !parent->GetGameObject().GetComponentInParent<Canvas>();
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (Canvas* c = t->GetGameObject().GetComponent<Canvas>()) root = c;
    return root;
}

RectTransform& Canvas::GetRectTransform() {
    if (auto* r = GetGameObject().GetComponent<RectTransform>()) return *r;
    return GetGameObject().AddComponent<RectTransform>();
}

// Nested canvases are left alone. With a scaler present, its result replaces a factor given to
// SetScaleFactor.
void Canvas::Refresh() {
    if (!IsRootCanvas()) return;
    if (auto* scaler = GetGameObject().GetComponent<CanvasScaler>())
        _scaleFactor =
            std::max(1e-6f, scaler->ComputeScaleFactor({float(Screen::Width()), float(Screen::Height())}));
    RectTransform& rect = GetRectTransform();
    float w = float(Screen::Width()), h = float(Screen::Height());
    Transform& t = GetTransform();
    t.SetLocalRotation(Quat::Identity());
    t.SetLocalScale({_scaleFactor, _scaleFactor, 1});
    if (rect.AnchorMin() != Vec2{0, 0} || rect.AnchorMax() != Vec2{0, 0}) rect.SetAnchors({0, 0}, {0, 0});
    if (rect.Pivot() != Vec2{0.5f, 0.5f}) rect.SetPivot({0.5f, 0.5f});
    // On a 1920x1080 screen with factor 2 the size is 960x540, which the local scale brings back
    // to full screen.
    rect.SetSizeDelta({w / _scaleFactor, h / _scaleFactor});
    rect.SetAnchoredPosition({w * 0.5f, h * 0.5f});
}

std::vector<Canvas*> Canvas::Layers(const Scene& scene) {
    std::vector<Canvas*> layers;
    for (Canvas* c : scene.FindComponents<Canvas>())
        if (c->IsLayer()) layers.push_back(c);
    // Stable, so canvases with equal SortingOrder keep the order in which the scene lists them.
    std::stable_sort(layers.begin(), layers.end(),
                     [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return layers;
}

void CanvasScaler::SetScaleFactor(float factor) {
    _scaleFactor = factor > 1e-6f ? factor : 1e-6f;
}

float CanvasScaler::ComputeScaleFactor(Vec2 screen) const {
    if (_mode == ScaleMode::ConstantPixelSize) return _scaleFactor;
    // The logarithms below need positive ratios.
    if (_reference.x <= 0 || _reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending the logarithms keeps the result fair between the two fits (a 2x and a 0.5x
    // ratio meet at 1, not at 1.25).
    float logW = std::log2(screen.x / _reference.x);
    float logH = std::log2(screen.y / _reference.y);
    float match = std::clamp(_match, 0.0f, 1.0f);
    // Match 0 follows the width and 1 the height: ratios of 2 and 1.5 give 2, 1.5 or, at 0.5,
    // about 1.73.
    return std::exp2(logW + (logH - logW) * match);
}

}  // namespace cascade
