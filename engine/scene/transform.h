#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/core/quat.h"

namespace cascade {

class GameObject;

enum class Space { Self, World };

/// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
/// World values are derived from the parents on demand.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;  // the hierarchy points at this object
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_owner; }

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) { _localPosition = p; }
    Quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quat q) { _localRotation = q.Normalized(); }
    Vec3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { _localRotation = Quat::Euler(degrees); }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) { _localScale = s; }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    /// The world scale, ignoring any skew from rotated parents.
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    Mat4 LocalMatrix() const { return Mat4::TRS(_localPosition, _localRotation, _localScale); }
    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorldMatrix().MultiplyPoint3x4(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocalMatrix().MultiplyPoint3x4(world); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

    /// Turns by Euler angles about the object's own axes (Self) or the world's.
    void Rotate(Vec3 degrees, Space space = Space::Self);
    void Translate(Vec3 offset, Space space = Space::Self);
    /// Turns about a world axis through a world point: the position swings around the point and
    /// the rotation turns with it, so the object keeps facing the same way relative to the point.
    void RotateAround(Vec3 worldPoint, Vec3 worldAxis, float degrees);
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());

    Transform* Parent() const { return _parent; }
    /// Moves under a new parent (nullptr: the scene's root). With worldPositionStays the object
    /// keeps where it is in the world; otherwise it keeps its local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return _children.size(); }
    Transform& GetChild(size_t index) const { return *_children.at(index); }
    const std::vector<Transform*>& Children() const { return _children; }
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling() { SetSiblingIndex(SIZE_MAX); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    Transform& Root();
    bool IsChildOf(const Transform& other) const;
    /// The first child with this name, searched depth first; nullptr when there is none.
    Transform* Find(std::string_view name) const;

private:
    friend class GameObject;
    friend class Scene;
    friend class Construction;
    void DetachFromParent();

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition{};
    Quat _localRotation{};
    Vec3 _localScale = Vec3::One();
};

}  // namespace cascade
