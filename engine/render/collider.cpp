/*
 * Ray tests for boxes and spheres, and scene queries over a shared list of colliders. A collider
 * enters the list when it is enabled and leaves it when disabled, and both queries walk that list
 * in order, asking each shape for its own hit. A box is tested in its local space, a sphere in
 * world space, yet both report distances along the world ray, so hits on different shapes compare
 * directly.
 */
#include "engine/render/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"

namespace cascade {
namespace {
// Built on first use, so it exists no matter which collider is enabled first. The pointers are not
// owned.
std::vector<Collider*>& List() {
    static std::vector<Collider*> colliders;
    return colliders;
}
}  // namespace

const std::vector<Collider*>& Collider::AllEnabled() { return List(); }
void Collider::OnEnable() { List().push_back(this); }
// Erasing keeps the order of the rest. Enabling or disabling a collider while a query loops over
// the list would invalidate the loop's iterators.
void Collider::OnDisable() { std::erase(List(), this); }

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Transform& t = GetTransform();
    Mat4 toWorld = t.LocalToWorldMatrix();
    Mat4 toLocal = toWorld.Inverse();
    Vec3 origin = toLocal.MultiplyPoint3x4(ray.origin);
    Vec3 direction = toLocal.MultiplyVector(ray.direction);  // not unit: local t maps to world t
    Vec3 lo = _center - _size * 0.5f, hi = _center + _size * 0.5f;
    float tNear = -Physics::kInfinity, tFar = Physics::kInfinity;
    int axisNear = -1;
    float signNear = 0;
    for (int axis = 0; axis < 3; ++axis) {
        float o = origin[axis], d = direction[axis], a = lo[axis], b = hi[axis];
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, otherwise this axis sets no limit.
        if (std::fabs(d) < 1e-12f) {
            if (o < a || o > b) return false;
            continue;
        }
        // With faces at -0.5 and 0.5, o = -5 and d = 1, the ray enters at 4.5 and leaves at 5.5.
        // The sign stays -1, so the normal points back along the axis towards the ray.
        float t1 = (a - o) / d, t2 = (b - o) / d;
        float sign = -1;
        if (t1 > t2) std::swap(t1, t2), sign = 1;
        if (t1 > tNear) tNear = t1, axisNear = axis, signNear = sign;
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // The direction kept its world length, so t is a world distance.
    if (axisNear < 0 || tNear < 0 || tNear > maxDistance) return false;
    Vec3 localNormal{axisNear == 0 ? signNear : 0, axisNear == 1 ? signNear : 0, axisNear == 2 ? signNear : 0};
    hit.collider = const_cast<BoxCollider*>(this);
    hit.distance = tNear;
    hit.point = ray.GetPoint(tNear);
    // Normals go through the inverse transpose, which keeps them perpendicular to the faces under
    // uneven scale.
    hit.normal = toLocal.Transposed().MultiplyVector(localNormal).Normalized();
    return true;
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Transform& t = GetTransform();
    Vec3 scale = t.LossyScale();
    float radius = _radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    Vec3 centre = t.TransformPoint(_center);
    Vec3 m = ray.origin - centre;
    float b = Vec3::Dot(m, ray.direction);
    float c = m.SqrLength() - radius * radius;
    if (c <= 0) return false;  // starts inside
    // Solves t² + 2bt + c = 0, which holds only for a ray direction of unit length. From 5 units
    // away straight at a sphere of radius 1, b = -5 and c = 24, so the root is 1 and the distance
    // 4.
    float discriminant = b * b - c;
    if (discriminant < 0 || b > 0) return false;
    float distance = -b - std::sqrt(discriminant);
    if (distance < 0 || distance > maxDistance) return false;
    hit.collider = const_cast<SphereCollider*>(this);
    hit.distance = distance;
    hit.point = ray.GetPoint(distance);
    hit.normal = (hit.point - centre).Normalized();
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    bool found = false;
    float best = maxDistance;
    for (Collider* collider : Collider::AllEnabled()) {
        RaycastHit candidate;
        // Passing the best distance so far lets shapes reject farther hits early. On a tie the
        // collider enabled first wins, and `found` lets a first hit at exactly maxDistance count.
        if (collider->Raycast(ray, best, candidate) && (!found || candidate.distance < best)) {
            hit = candidate;
            best = candidate.distance;
            found = true;
        }
    }
    return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance) {
    std::vector<RaycastHit> hits;
    for (Collider* collider : Collider::AllEnabled()) {
        RaycastHit candidate;
        if (collider->Raycast(ray, maxDistance, candidate)) hits.push_back(candidate);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace cascade
