/*
 * Computes a portrait column and its board area in screen pixels, and keeps a UI rectangle on that
 * column. ScreenLayout::For does the arithmetic from its arguments alone, and Current feeds it the
 * live screen. GameColumn converts the pixels into its parent's units and lays out again when the
 * screen, the safe area or the parent's rectangle changes.
 */
#include "game/ui/screen_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/ui/safe_area.h"

namespace cascade {
namespace {

bool Finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

ScreenLayout ScreenLayout::For(Vec2 screen, Rect safeArea) {
    ScreenLayout layout;
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(screen.x > 0) || !(screen.y > 0)) return layout;
    const Rect whole{0, 0, screen.x, screen.y};
    Rect safe = safeArea;
    // A platform that reports nothing usable gets the whole screen rather than no game.
    if (!Finite(safe) || safe.width <= 0 || safe.height <= 0 || !whole.Overlaps(safe)) safe = whole;
    // Cuts off whatever part of the safe area sticks out of the screen; the overlap test above
    // ensures that something remains.
    safe = Rect::MinMax({std::max(safe.x, 0.0f), std::max(safe.y, 0.0f)},
                        {std::min(safe.x + safe.width, screen.x), std::min(safe.y + safe.height, screen.y)});

    // A 1920 by 1080 screen, all of it safe, gets a column 810 wide starting at x = 555.
    const float width = std::min(safe.width, safe.height * kMaxAspect);
    layout.column = {safe.x + (safe.width - width) * 0.5f, safe.y, width, safe.height};
    // The tighter limit wins: a 620 by 2960 screen allows 1 by height but 0.5 by width, so the
    // scale is 0.5.
    layout.scale = std::min(screen.y / kReferenceHeight, width / kColumnUnits);
    const float s = layout.scale;
    const float top = layout.column.y + layout.column.height - kTopBand * s;
    const float bottom = layout.column.y + kBottomBand * s;
    layout.board = {layout.column.x + kSideMargin * s, bottom, width - 2 * kSideMargin * s,
                    std::max(0.0f, top - bottom)};
    return layout;
}

ScreenLayout ScreenLayout::Current() {
    return For({float(Screen::Width()), float(Screen::Height())}, Screen::SafeArea());
}

void GameColumn::Apply() {
    // The inputs are stored before the early returns, because Update compares against them to
    // decide whether to lay out again.
    _screen = {float(Screen::Width()), float(Screen::Height())};
    _safeArea = Screen::SafeArea();
    RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
    if (!rect) rect = &GetGameObject().AddComponent<RectTransform>();
    RectTransform* parent = rect->ParentRect();
    if (!parent) return;
    _parent = parent->WorldRect();
    const ScreenLayout layout = ScreenLayout::Current();
    // The parent's pixels per unit: the canvas's scale, which the root set once.
    const float parentScale = std::fabs(parent->GetTransform().LossyScale().x);
    if (!(parentScale > 0) || !(layout.scale > 0)) return;
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(layout.column.Size() / layout.scale);
    rect->SetAnchoredPosition((layout.column.Center() - _parent.Center()) / parentScale);
    // Size, local scale and parent scale multiply back to the column's pixels: 620 pixels at
    // layout scale 0.5 are 1240 units, and under a parent scale of 0.25 k is 2, giving 1240 * 2 *
    // 0.25 = 620.
    const float k = layout.scale / parentScale;
    rect->SetLocalScale({k, k, 1});
}

void GameColumn::Update() {
    RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
    RectTransform* parent = rect ? rect->ParentRect() : nullptr;
    const Vec2 screen{float(Screen::Width()), float(Screen::Height())};
    if (screen != _screen || Screen::SafeArea() != _safeArea || (parent && parent->WorldRect() != _parent))
        Apply();
}

Transform& AddGameColumn(Transform& parent) {
    RectTransform& safe = Widgets::CreateObject("SafeArea", parent);
    Widgets::Stretch(safe);
    // The safe area goes first, since the column's Apply reads its parent's world rectangle to
    // place itself.
    safe.GetGameObject().AddComponent<SafeArea>().Apply();
    RectTransform& column = Widgets::CreateObject("Column", safe.GetTransform());
    Widgets::Stretch(column);
    // Laid out now, not on enabling: a panel's own set-up already reads where things stand.
    column.GetGameObject().AddComponent<GameColumn>().Apply();
    return column.GetTransform();
}

}  // namespace cascade
