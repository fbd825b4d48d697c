#pragma once

#include <limits>
#include <vector>

#include "engine/render/bounds.h"
#include "engine/render/ray.h"
#include "engine/scene/component.h"

namespace cascade {

class Collider;

/// Where a ray met a collider.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

/// A shape that rays can hit, placed by its object's transform. Rays that start inside a shape
/// do not hit it.
class Collider : public Component {
public:
    /// The nearest hit of the ray on this shape within maxDistance.
    virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
    /// The enabled colliders on active objects, in the order they were enabled.
    static const std::vector<Collider*>& AllEnabled();

protected:
    void OnEnable() final;
    void OnDisable() final;
};

/// A box in its object's space (rotated and scaled with it).
class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 size, Vec3 center = {}) : _size(size), _center(center) {}

    Vec3 Size() const { return _size; }
    void SetSize(Vec3 size) { _size = size; }
    Vec3 Center() const { return _center; }
    void SetCenter(Vec3 center) { _center = center; }

    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

private:
    Vec3 _size = Vec3::One();
    Vec3 _center;
};

/// A sphere in its object's space; its radius grows with the largest scale of the object.
class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, Vec3 center = {}) : _radius(radius), _center(center) {}

    float Radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }
    Vec3 Center() const { return _center; }
    void SetCenter(Vec3 center) { _center = center; }

    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

private:
    float _radius = 0.5f;
    Vec3 _center;
};

/// Ray queries against every enabled collider.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    /// The nearest hit within maxDistance; false when the ray hits nothing.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity);
    /// Every collider the ray hits within maxDistance, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity);
};

}  // namespace cascade
