#pragma once

#include <array>

#include "engine/core/rect.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace cascade {

/// The rectangle of an interface object inside its parent's rectangle.
///
/// It sits beside the object's Transform and drives that Transform's local x and y: the local
/// position is always the anchor reference point (the parent rectangle's point between the two
/// anchors, chosen by the pivot) plus the anchored position. Rotation, scale and z stay the
/// Transform's own. Whoever moves the Transform directly (a tween, SetPosition) moves the
/// anchored position with it: the next read notices that the local position is not the one this
/// component wrote last and adopts it.
///
/// Under a screen-space canvas, world units are screen pixels (origin bottom left, y up), so a
/// world position can be compared with a touch.
class RectTransform final : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vec2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vec2 v);
    Vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vec2 v);
    /// Both anchors at once.
    void SetAnchors(Vec2 min, Vec2 max);
    /// The point of the own rectangle that sits at the local position, (0, 0) lower left.
    Vec2 Pivot() const { return _pivot; }
    void SetPivot(Vec2 v);

    /// The pivot's offset from the anchor reference point.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);
    /// How much larger the rectangle is than the span between its anchors.
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 v);
    /// Lower-left corner relative to the lower-left anchor.
    Vec2 OffsetMin() const;
    void SetOffsetMin(Vec2 v);
    /// Upper-right corner relative to the upper-right anchor.
    Vec2 OffsetMax() const;
    void SetOffsetMax(Vec2 v);
    /// Resizes along one axis keeping the anchors (the sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// The rectangle in the object's own space: its pivot is at the origin.
    Rect GetRect() const;
    Vec2 Size() const { return GetRect().Size(); }

    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return GetTransform().LocalRotation(); }
    void SetLocalRotation(Quat q) { GetTransform().SetLocalRotation(q); }
    Vec3 LocalScale() const { return GetTransform().LocalScale(); }
    void SetLocalScale(Vec3 s) { GetTransform().SetLocalScale(s); }
    /// The pivot's world position (pixels under a screen-space canvas).
    Vec3 Position() const;
    void SetPosition(Vec3 world);

    /// The four corners in world space: lower left, upper left, upper right, lower right.
    std::array<Vec3, 4> WorldCorners() const;
    /// The axis-aligned bounds of the world corners, in pixels under a screen-space canvas.
    Rect WorldRect() const;
    /// Whether a world (screen) point lies inside the rectangle, rotation and scale included.
    bool ContainsScreenPoint(Vec2 point) const;
    /// The point in the rectangle's own space (pivot at the origin) for a world point.
    Vec2 ScreenToLocal(Vec2 point) const;

    /// The parent object's rectangle, or nullptr at the top of an interface hierarchy.
    RectTransform* ParentRect() const;
    /// Brings the Transform's local x and y in line with the anchors now. Reads do it themselves.
    void Sync() const;

private:
    Vec2 AnchorReference() const;
    Vec2 ParentSize() const;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _sizeDelta{100, 100};
    mutable Vec2 _anchoredPosition{};
    mutable Vec2 _written{};  // the local x, y this component last gave the Transform
    mutable bool _hasWritten = false;
};

}  // namespace cascade
