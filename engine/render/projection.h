#pragma once

#include <array>

#include "engine/core/color.h"
#include "engine/core/mat4.h"
#include "engine/render/bounds.h"

namespace cascade {

class Camera;

/// A vertex on its way to the screen: clip coordinates and what is interpolated across a face.
struct ClipVertex {
    float x, y, z, w;
    Color color;
    Vec2 uv;
};

namespace detail {
/// A convex face in clip space: a triangle and the corners its cuts add.
using ClipPolygon = std::array<ClipVertex, 16>;

/// Cuts a convex polygon where u = `u` into the part at or below the cut and the part at or above
/// it. Corners on the cut go to both parts and both get the same new corners, so the two share
/// their edge exactly.
void SplitAtU(const ClipPolygon& in, int count, float u, ClipPolygon& below, int& belowCount,
              ClipPolygon& above, int& aboveCount);
/// The same where v = `v`.
void SplitAtV(const ClipPolygon& in, int count, float v, ClipPolygon& below, int& belowCount,
              ClipPolygon& above, int& aboveCount);
}  // namespace detail

/// How a camera maps the world onto the device: clip coordinates, depth along the view, device
/// pixels (origin bottom left), and what lies in view.
class Projection {
public:
    Projection() = default;
    /// The view through `camera` onto a device of `deviceSize` pixels.
    Projection(const Camera& camera, Int2 deviceSize);

    Vec3 CameraPosition() const { return _cameraPosition; }
    Vec3 CameraForward() const { return _cameraForward; }
    Vec2 Output() const { return _output; }
    float Near() const { return _near; }

    /// Depth of a world point along the camera's forward axis.
    float Depth(Vec3 world) const { return Vec3::Dot(world - _cameraPosition, _cameraForward); }
    /// Screen pixels covered by one world unit at a depth.
    float PixelsPerUnit(float depth) const;
    /// Whether any of a world box can be in view.
    bool IsVisible(const Bounds& worldBounds) const;

    ClipVertex ToClip(Vec3 world, Color color, Vec2 uv) const {
        float c[4];
        _viewProjection.MultiplyPoint4(world, c);
        return {c[0], c[1], c[2], c[3], color, uv};
    }
    Vec2 ToScreen(const ClipVertex& v) const {
        float inv = 1.0f / v.w;
        return {(v.x * inv * 0.5f + 0.5f) * _output.x, (v.y * inv * 0.5f + 0.5f) * _output.y};
    }
    /// The device pixel of a world point; false when it is behind the near plane.
    bool ProjectToScreen(Vec3 world, Vec2& pixel) const;
    /// The part of a convex polygon at or beyond the near plane; returns its corner count.
    int ClipToNear(const detail::ClipPolygon& in, int count, detail::ClipPolygon& out) const;

private:
    Mat4 _viewProjection;
    Vec3 _cameraPosition, _cameraForward;
    Vec2 _output;
    float _near = 0.3f;
    float _focal = 1;  // pixels per unit at depth 1
};

}  // namespace cascade
