/*
 * Turns the safe area's pixels into anchors between 0 and 1, and does so again whenever the screen
 * size or the area differs from the values last applied.
 */
#include "game/ui/safe_area.h"

#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

void SafeArea::Apply() {
    int width = Screen::Width(), height = Screen::Height();
    Rect area = Screen::SafeArea();
    _applied = area;
    _width = width;
    _height = height;
    // The values are recorded before this check, so a zero-sized screen is tried again once
    // something changes.
    if (width <= 0 || height <= 0) return;
    RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
    if (!rect) rect = &GetGameObject().AddComponent<RectTransform>();
    float w = float(width), h = float(height);
    // On a 1000 by 2000 screen, an area with y 100 and height 1800 gives vertical anchors 0.05 and
    // 0.95.
    rect->SetAnchorMin({area.x / w, area.y / h});
    rect->SetAnchorMax({(area.x + area.width) / w, (area.y + area.height) / h});
}

void SafeArea::Update() {
    Rect area = Screen::SafeArea();
    if (Screen::Width() != _width || Screen::Height() != _height || area.x != _applied.x ||
        area.y != _applied.y || area.width != _applied.width || area.height != _applied.height)
        Apply();
}

}  // namespace cascade
