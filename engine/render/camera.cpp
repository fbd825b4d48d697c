/*
 * Converts points between world, viewport and screen, and finds the main camera. Enabled cameras
 * register themselves in one shared list, whose order decides between equals. Screen conversions
 * go through viewport points, so the projection arithmetic lives in a few methods only.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {
// A local static is built on first use, so the list exists however early a camera is enabled.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

Camera* FindMain(const Scene* scene) {
    Camera* fallback = nullptr;
    for (Camera* c : EnabledCameras()) {
        // A null scene filters nothing, so cameras of any scene qualify.
        if (scene && &c->GetGameObject().GetScene() != scene) continue;
        if (c->IsMain()) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}
}  // namespace

Camera* Camera::Main() { return FindMain(Scene::Active()); }
Camera* Camera::MainIn(const Scene& scene) { return FindMain(&scene); }

void Camera::OnEnable() { EnabledCameras().push_back(this); }
void Camera::OnDisable() { std::erase(EnabledCameras(), this); }

// Stays short of 180 degrees, where the tangent of the half angle has no finite value.
void Camera::SetFieldOfView(float degrees) { _fieldOfView = std::clamp(degrees, 1.0f, 179.0f); }

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // Near stays positive and far beyond it, so the depth range is not empty: (0, 0) becomes
    // 0.0001 and 0.0001001.
    _near = std::max(nearPlane, 1e-4f);
    _far = std::max(farPlane, _near * 1.001f);
}

int Camera::PixelWidth() const { return Screen::Width(); }
int Camera::PixelHeight() const { return Screen::Height(); }
float Camera::Aspect() const { return float(PixelWidth()) / float(std::max(1, PixelHeight())); }

Mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // Undoes the object's placement in reverse: first the position, then the rotation.
    return Mat4::Rotate(t.Rotation().Inverse()) * Mat4::Translate(-t.Position());
}

Mat4 Camera::ProjectionMatrix() const { return Mat4::Perspective(_fieldOfView, Aspect(), _near, _far); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 view = WorldToCameraMatrix().MultiplyPoint3x4(world);
    float clip[4];
    ProjectionMatrix().MultiplyPoint4(view, clip);
    float w = std::fabs(clip[3]) > 1e-12f ? clip[3] : 1e-12f;
    return {clip[0] / w * 0.5f + 0.5f, clip[1] / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const { return {v.x * float(PixelWidth()), v.y * float(PixelHeight()), v.z}; }

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    return {s.x / float(std::max(1, PixelWidth())), s.y / float(std::max(1, PixelHeight())), s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    // Degrees times pi / 360 is the half angle in radians. At 60 degrees the tangent is 0.577, so
    // the top edge at depth 10 lies 5.77 above the axis.
    float tanHalf = std::tan(_fieldOfView * std::numbers::pi_v<float> / 360.0f);
    Vec3 view{(viewport.x * 2 - 1) * viewport.z * tanHalf * Aspect(), (viewport.y * 2 - 1) * viewport.z * tanHalf,
              viewport.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * view;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    // The near distance is above 0, so the difference to the camera's position gives a usable
    // direction.
    Vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, _near});
    return Ray(onNear, onNear - GetTransform().Position());
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 v = ScreenToViewportPoint({screen.x, screen.y, 0});
    return ViewportPointToRay({v.x, v.y});
}

}  // namespace cascade
