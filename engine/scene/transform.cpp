/*
 * Computes world position, rotation and scale by walking up the parent chain, and edits that
 * chain. Only local values are stored, so the world setters convert through the parent, and moving
 * a parent carries its children along with no update. A child's _parent and its parent's _children
 * must change together; SetParent and DetachFromParent keep them in step.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {

Mat4 Transform::LocalToWorldMatrix() const {
    Mat4 local = LocalMatrix();
    return _parent ? _parent->LocalToWorldMatrix() * local : local;
}

// A local (1, 0, 0) under an unrotated parent at (10, 0, 0) with scale 2 gives (12, 0, 0);
// SetPosition inverts this.
Vec3 Transform::Position() const {
    return _parent ? _parent->LocalToWorldMatrix().MultiplyPoint3x4(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vec3 world) {
    _localPosition = _parent ? _parent->WorldToLocalMatrix().MultiplyPoint3x4(world) : world;
}

Quat Transform::Rotation() const {
    return _parent ? (_parent->Rotation() * _localRotation).Normalized() : _localRotation;
}

void Transform::SetRotation(Quat world) {
    // Undoes the parent's turn on the left, the reverse of Rotation(); normalizing keeps rounding
    // errors from building up.
    _localRotation = _parent ? (_parent->Rotation().Inverse() * world).Normalized() : world.Normalized();
}

Vec3 Transform::LossyScale() const {
    if (!_parent) return _localScale;
    return Vec3::Scale(_parent->LossyScale(), _localScale);
}

void Transform::Rotate(Vec3 degrees, Space space) {
    Quat turn = Quat::Euler(degrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as in the other
        // branch, about the world's.
        _localRotation = (_localRotation * turn).Normalized();
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::Translate(Vec3 offset, Space space) {
    // The offset is rotated but not scaled, so a length of 1 moves 1 world unit even at scale 2.
    if (space == Space::Self) offset = TransformDirection(offset);
    SetPosition(Position() + offset);
}

void Transform::RotateAround(Vec3 worldPoint, Vec3 worldAxis, float degrees) {
    Quat turn = Quat::AngleAxis(degrees, worldAxis);
    SetPosition(worldPoint + turn * (Position() - worldPoint));
    SetRotation(turn * Rotation());
}

void Transform::LookAt(Vec3 worldTarget, Vec3 up) {
    SetRotation(Quat::LookRotation(worldTarget - Position(), up));
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // A parent inside our own subtree would make a cycle.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("cannot put ", _owner->Name(), " under ", parent->GetGameObject().Name(),
                   ", which is inside it");
        return;
    }
    bool wasActive = _owner->ActiveInHierarchy();
    // World values are read while the old parent is still linked, since detaching changes what
    // they are derived from.
    Vec3 worldPosition = Position();
    Quat worldRotation = Rotation();
    Vec3 worldScale = LossyScale();
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3::One();
        // World scale 3 under parent scale 2 gives 1.5. When the parent's scale is close to zero,
        // the world value is kept rather than divided.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        _localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
    }
    // An object lives in its parent's scene, so it goes when that scene is unloaded.
    if (parent && parent->_owner->_scene != _owner->_scene) parent->_owner->_scene->Adopt(*_owner);
    // Under a doomed object it is doomed too, from now on.
    if (parent && parent->_owner->Destroyed()) Destroy(_owner);
    _owner->OnHierarchyActiveChanged(wasActive);
}

size_t Transform::SiblingIndex() const {
    if (!_parent) return 0;
    auto& siblings = _parent->_children;
    return size_t(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Clamped after the removal: with 3 children, SIZE_MAX becomes 2, the end of the remaining
    // pair.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + std::ptrdiff_t(index), this);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

// The walk starts at the object itself, so it counts as its own child; SetParent relies on this to
// refuse an object as its own parent.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : _children) {
        if (child->_owner->Name() == name) return child;
        // This child's whole subtree is searched before the next sibling, so a grandchild can win
        // over a later direct child.
        if (Transform* found = child->Find(name)) return found;
    }
    return nullptr;
}

}  // namespace cascade
