/*
 * Builds tweens that drive a Transform's position, scale or rotation. Each public function picks a
 * getter and setter of Transform as template arguments, and three templates (whole vector, one
 * axis, rotation) wrap them in lambdas that pass values through flat float arrays to the factories
 * in detail. The transform also becomes the tween's owner, which matters because the lambdas hold
 * a raw pointer to it.
 */
#include "engine/tween/transform_tweens.h"

namespace cascade {
namespace {
void WriteVec3(Vec3 v, float* out) {
    detail::TweenValueTraits<Vec3>::Write(v, out);
}
Vec3 ReadVec3(const float* in) {
    return detail::TweenValueTraits<Vec3>::Read(in);
}

// The conditional yields a reference to one member of the by-value copy, so the caller's vector
// stays as it was. An axis other than 0 or 1 writes z.
Vec3 WithAxis(Vec3 v, int axis, float value) {
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
    return v;
}

// The accessors are template arguments, so each lambda holds only what it needs and stays
// inside the tween without an allocation.
template <auto Get, auto Set>
Tween VectorTween(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    // A stack array is enough, because MakeValueTween copies the floats into the tween before it
    // returns.
    float end[3];
    WriteVec3(to, end);
    return detail::MakeValueTween(
        t, 3, [p](float* out) { WriteVec3((p->*Get)(), out); },
        [p](const float* in) { (p->*Set)(ReadVec3(in)); }, end, duration);
}

// Tweens a single float. The setter reads the whole vector again at every step and replaces one
// component, so tweens on different axes of one transform can run together. With (1, 2, 3), axis 1
// and a step value of 5, it writes (1, 5, 3).
template <auto Get, auto Set>
Tween AxisTween(Transform& t, int axis, float to, float duration) {
    Transform* p = &t;
    float end[1] = {to};
    return detail::MakeValueTween(
        t, 1, [p, axis](float* out) { out[0] = (p->*Get)()[axis]; },
        [p, axis](const float* in) { (p->*Set)(WithAxis((p->*Get)(), axis, in[0])); }, end, duration);
}

// The accessors exchange four quaternion floats, while the target stays three Euler angles; `mode`
// decides how the two are combined.
template <auto Get, auto Set>
Tween RotationTween(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    Transform* p = &t;
    return detail::MakeRotationTween(
        t, mode, [p](float* out) { detail::WriteQuat((p->*Get)(), out); },
        [p](const float* in) { (p->*Set)(detail::ReadQuat(in)); }, euler, duration);
}
}  // namespace

Tween TweenPosition(Transform& t, Vec3 to, float d) {
    return VectorTween<&Transform::Position, &Transform::SetPosition>(t, to, d);
}
Tween TweenLocalPosition(Transform& t, Vec3 to, float d) {
    return VectorTween<&Transform::LocalPosition, &Transform::SetLocalPosition>(t, to, d);
}
Tween TweenPositionX(Transform& t, float to, float d) {
    return AxisTween<&Transform::Position, &Transform::SetPosition>(t, 0, to, d);
}
Tween TweenPositionY(Transform& t, float to, float d) {
    return AxisTween<&Transform::Position, &Transform::SetPosition>(t, 1, to, d);
}
Tween TweenPositionZ(Transform& t, float to, float d) {
    return AxisTween<&Transform::Position, &Transform::SetPosition>(t, 2, to, d);
}
Tween TweenLocalPositionX(Transform& t, float to, float d) {
    return AxisTween<&Transform::LocalPosition, &Transform::SetLocalPosition>(t, 0, to, d);
}
Tween TweenLocalPositionY(Transform& t, float to, float d) {
    return AxisTween<&Transform::LocalPosition, &Transform::SetLocalPosition>(t, 1, to, d);
}
Tween TweenLocalPositionZ(Transform& t, float to, float d) {
    return AxisTween<&Transform::LocalPosition, &Transform::SetLocalPosition>(t, 2, to, d);
}
Tween TweenScale(Transform& t, Vec3 to, float d) {
    return VectorTween<&Transform::LocalScale, &Transform::SetLocalScale>(t, to, d);
}
Tween TweenScale(Transform& t, float uniform, float d) {
    return TweenScale(t, Vec3{uniform, uniform, uniform}, d);
}
Tween TweenRotation(Transform& t, Vec3 euler, float d, RotateMode mode) {
    return RotationTween<&Transform::Rotation, &Transform::SetRotation>(t, euler, d, mode);
}
Tween TweenLocalRotation(Transform& t, Vec3 euler, float d, RotateMode mode) {
    return RotationTween<&Transform::LocalRotation, &Transform::SetLocalRotation>(t, euler, d, mode);
}

}  // namespace cascade
