/*
 * Computes an interface rectangle from anchors, pivot and size delta, and keeps it in step with
 * the Transform in both directions. Sizes come from recursion through the parents' rectangles,
 * while Sync writes the anchored position to the Transform or adopts a position set elsewhere.
 * World-space queries first sync the object and its ancestors, because the matrix depends on each
 * Transform up the chain.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/game_object.h"

namespace cascade {

RectTransform* RectTransform::ParentRect() const {
    Transform* parent = GetTransform().Parent();
    return parent ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::ParentSize() const {
    RectTransform* parent = ParentRect();
    return parent ? parent->Size() : Vec2{};
}

Rect RectTransform::GetRect() const {
    // A parent 400 wide with anchors 0.25 to 0.75 and a size delta of 20 gives a width of 400 *
    // 0.5 + 20 = 220; a pivot of 0.5 then puts the left edge at -110.
    Vec2 parentSize = ParentSize();
    Vec2 size = Vec2::Scale(parentSize, _anchorMax - _anchorMin) + _sizeDelta;
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference() const {
    RectTransform* parent = ParentRect();
    if (!parent) return {};
    Rect p = parent->GetRect();
    Vec2 anchor{_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x,
                _anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y};
    return p.Min() + Vec2::Scale(p.Size(), anchor);
}

// On the very first run a zero local position counts as untouched, so the stored anchored position
// is kept; a non-zero one is adopted.
void RectTransform::Sync() const {
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    Vec2 reference = AnchorReference();
    // A local position we did not write was set from outside: it is the new truth.
    if (!_hasWritten || local.x != _written.x || local.y != _written.y)
        if (_hasWritten || local.x != 0 || local.y != 0)
            _anchoredPosition = Vec2{local.x, local.y} - reference;
    Vec2 target = reference + _anchoredPosition;
    if (local.x != target.x || local.y != target.y) t.SetLocalPosition({target.x, target.y, local.z});
    _written = target;
    _hasWritten = true;
}

Vec2 RectTransform::AnchoredPosition() const {
    Sync();
    return _anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Sync();
    _anchoredPosition = v;
    Sync();
}

// The first Sync takes in an outside move while the old anchors still apply; the second moves the
// Transform to the new reference point. Changing the field first would measure that move from the
// wrong point.
void RectTransform::SetAnchorMin(Vec2 v) {
    Sync();
    _anchorMin = v;
    Sync();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Sync();
    _anchorMax = v;
    Sync();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Sync();
    _anchorMin = min;
    _anchorMax = max;
    Sync();
}

void RectTransform::SetPivot(Vec2 v) {
    Sync();
    _pivot = v;
    Sync();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    Sync();
    _sizeDelta = v;
    Sync();
}

Vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - Vec2::Scale(_sizeDelta, _pivot);
}

Vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + Vec2::Scale(_sizeDelta, Vec2{1, 1} - _pivot);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    // Moving the lower-left corner by offset shrinks the size by the same amount. The pivot then
    // shifts by offset * (1 - pivot), which keeps the upper-right corner in place: an offset of 10
    // with pivot 0.5 takes 10 off the size and moves the pivot by 5.
    Vec2 offset = v - OffsetMin();
    _sizeDelta -= offset;
    SetAnchoredPosition(_anchoredPosition + Vec2::Scale(offset, Vec2{1, 1} - _pivot));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - OffsetMax();
    _sizeDelta += offset;
    SetAnchoredPosition(_anchoredPosition + Vec2::Scale(offset, _pivot));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vec2 parentSize = ParentSize();
    Vec2 delta = _sizeDelta;
    if (axis == Axis::Horizontal)
        delta.x = size - parentSize.x * (_anchorMax.x - _anchorMin.x);
    else
        delta.y = size - parentSize.y * (_anchorMax.y - _anchorMin.y);
    SetSizeDelta(delta);
}

Vec3 RectTransform::LocalPosition() const {
    Sync();
    return GetTransform().LocalPosition();
}

void RectTransform::SetLocalPosition(Vec3 p) {
    GetTransform().SetLocalPosition(p);
    Sync();
}

Vec3 RectTransform::Position() const {
    for (const RectTransform* r = this; r; r = r->ParentRect()) r->Sync();
    return GetTransform().Position();
}

void RectTransform::SetPosition(Vec3 world) {
    // The ancestors must be up to date before the world point is turned into a local one; the
    // final Sync then adopts the result as the anchored position.
    for (const RectTransform* r = ParentRect(); r; r = r->ParentRect()) r->Sync();
    GetTransform().SetPosition(world);
    Sync();
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    for (const RectTransform* r = this; r; r = r->ParentRect()) r->Sync();
    Rect rect = GetRect();
    Mat4 m = GetTransform().LocalToWorldMatrix();
    return {m.MultiplyPoint3x4({rect.x, rect.y, 0}), m.MultiplyPoint3x4({rect.x, rect.y + rect.height, 0}),
            m.MultiplyPoint3x4({rect.x + rect.width, rect.y + rect.height, 0}),
            m.MultiplyPoint3x4({rect.x + rect.width, rect.y, 0})};
}

Rect RectTransform::WorldRect() const {
    auto corners = WorldCorners();
    Vec2 lo{corners[0].x, corners[0].y}, hi = lo;
    for (const Vec3& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return Rect::MinMax(lo, hi);
}

Vec2 RectTransform::ScreenToLocal(Vec2 point) const {
    for (const RectTransform* r = this; r; r = r->ParentRect()) r->Sync();
    Mat4 m = GetTransform().LocalToWorldMatrix();
    // The interface is flat: intersect the view ray (along z) with the rectangle's plane.
    Vec3 origin = m.MultiplyPoint3x4({0, 0, 0});
    Vec3 ax = m.MultiplyVector({1, 0, 0});
    Vec3 ay = m.MultiplyVector({0, 1, 0});
    // det is the signed area scale of the local x and y axes as seen on screen. Near 0 the
    // rectangle is edge-on or scaled flat, and the infinite x makes ContainsScreenPoint fail.
    float det = ax.x * ay.y - ax.y * ay.x;
    if (std::fabs(det) < 1e-12f) return {std::numeric_limits<float>::infinity(), 0};
    float dx = point.x - origin.x, dy = point.y - origin.y;
    // Cramer's rule: at scale 2 without rotation, a point 40 pixels right of the origin gives 40 *
    // 2 / 4 = 20 local units.
    return {(dx * ay.y - dy * ay.x) / det, (ax.x * dy - ax.y * dx) / det};
}

bool RectTransform::ContainsScreenPoint(Vec2 point) const {
    Vec2 local = ScreenToLocal(point);
    Rect r = GetRect();
    return local.x >= r.x && local.y >= r.y && local.x <= r.x + r.width && local.y <= r.y + r.height;
}

}  // namespace cascade
