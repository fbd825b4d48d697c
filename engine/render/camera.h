#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/mat4.h"
#include "engine/render/ray.h"
#include "engine/scene/component.h"

namespace cascade {

class Scene;

/// A perspective camera at its object's world position and rotation, looking along its forward
/// axis. Screen points are pixels of Screen (origin bottom left, y up); viewport points run 0..1
/// over the same area. The z of a screen or viewport point is the depth in world units along the
/// camera's forward axis.
class Camera : public Component {
public:
    static constexpr Color kDefaultBackgroundTop = Color::FromRgb(0x1E2640);
    static constexpr Color kDefaultBackgroundBottom = Color::FromRgb(0x2C3A5E);

    /// The main camera of the active scene: the first enabled camera marked main, else the first
    /// enabled one; nullptr when there is none.
    static Camera* Main();
    static Camera* MainIn(const Scene& scene);

    /// Vertical field of view in degrees.
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return _near; }
    float FarClipPlane() const { return _far; }
    void SetClipPlanes(float nearPlane, float farPlane);
    bool IsMain() const { return _main; }
    void SetMain(bool main) { _main = main; }

    /// The background: a vertical gradient from the top of the screen to the bottom.
    Color BackgroundTop() const { return _backgroundTop; }
    Color BackgroundBottom() const { return _backgroundBottom; }
    void SetBackground(Color top, Color bottom) { _backgroundTop = top, _backgroundBottom = bottom; }

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    /// World to the camera's space (x right, y up, z forward), ignoring the object's scale.
    Mat4 WorldToCameraMatrix() const;
    Mat4 ProjectionMatrix() const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    /// A ray from the near plane through a viewport point, away from the camera.
    Ray ViewportPointToRay(Vec2 viewport) const;
    Ray ScreenPointToRay(Vec2 screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _fieldOfView = 60;
    float _near = 0.3f;
    float _far = 1000;
    bool _main = true;
    Color _backgroundTop = kDefaultBackgroundTop;
    Color _backgroundBottom = kDefaultBackgroundBottom;
};

}  // namespace cascade
