#pragma once

// Tweens of scene objects and widgets. Every helper makes its target the tween's owner (a
// transform's object, a widget component), so the tween dies with it (see TweenOwner) and
// TweenManager::Kill(&target) finds it. Times are seconds; rotations are Euler angles in degrees.

#include <concepts>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"

namespace cascade {

Tween TweenPosition(Transform& transform, Vec3 to, float duration);
Tween TweenLocalPosition(Transform& transform, Vec3 to, float duration);
/// One axis of the world or local position, the others left alone.
Tween TweenPositionX(Transform& transform, float to, float duration);
Tween TweenPositionY(Transform& transform, float to, float duration);
Tween TweenPositionZ(Transform& transform, float to, float duration);
Tween TweenLocalPositionX(Transform& transform, float to, float duration);
Tween TweenLocalPositionY(Transform& transform, float to, float duration);
Tween TweenLocalPositionZ(Transform& transform, float to, float duration);

/// The local scale.
Tween TweenScale(Transform& transform, Vec3 to, float duration);
Tween TweenScale(Transform& transform, float uniform, float duration);

/// World rotation: to the Euler angles the shortest way (Fast), or turned by them about the
/// object's own axes (LocalAxisAdd: {0, 0, -360} is one full turn clockwise seen from the front).
Tween TweenRotation(Transform& transform, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotation(Transform& transform, Vec3 euler, float duration,
                         RotateMode mode = RotateMode::Fast);

namespace detail {
template <typename T>
concept HasGetColor = requires(T& t, cascade::Color c) {
    { t.GetColor() } -> std::convertible_to<cascade::Color>;
    t.SetColor(c);
};
template <typename T>
concept HasColorProperty = requires(T& t, cascade::Color c) {
    { t.Color() } -> std::convertible_to<cascade::Color>;
    t.SetColor(c);
};
template <typename T>
concept HasFillAmount = requires(T& t, float v) {
    { t.FillAmount() } -> std::convertible_to<float>;
    t.SetFillAmount(v);
};
/// A component or scene object, or anything else with a Watch() of its own life.
template <typename T>
concept OwnsItself = std::convertible_to<T&, TweenOwner> || requires(const T& t) {
    { t.Watch() } -> std::convertible_to<LifetimeWatch>;
};

template <typename T>
cascade::Color ColorOf(T& target) {
    if constexpr (HasGetColor<T>)
        return cascade::Color(target.GetColor());
    else
        return cascade::Color(target.Color());
}

template <OwnsItself T>
TweenOwner OwnerOf(const T& target) {
    if constexpr (std::convertible_to<const T&, TweenOwner>)
        return TweenOwner(target);
    else
        return TweenOwner::Watching(&target, target.Watch());
}
}  // namespace detail

/// The colour of anything with GetColor() or Color(), and SetColor() (images, text) that owns
/// itself; a plain value goes through TweenTo with its owner.
template <detail::OwnsItself T>
requires detail::HasGetColor<T> || detail::HasColorProperty<T> Tween TweenColor(T& target, Color to,
                                                                                float duration) {
    T* p = &target;
    auto get = [p] { return detail::ColorOf(*p); };
    auto set = [p](Color c) { p->SetColor(c); };
    return TweenTo(detail::OwnerOf(target), get, set, to, duration);
}

/// Only the alpha of such a colour.
template <detail::OwnsItself T>
requires detail::HasGetColor<T> || detail::HasColorProperty<T> Tween TweenAlpha(T& target, float alpha,
                                                                                float duration) {
    T* p = &target;
    auto get = [p] { return detail::ColorOf(*p).a; };
    auto set = [p](float a) { p->SetColor(detail::ColorOf(*p).WithAlpha(a)); };
    return TweenTo(detail::OwnerOf(target), get, set, alpha, duration);
}

/// The fill amount of anything with FillAmount() and SetFillAmount() (a filled image).
template <detail::OwnsItself T>
requires detail::HasFillAmount<T> Tween TweenFillAmount(T& target, float to, float duration) {
    T* p = &target;
    auto get = [p] { return float(p->FillAmount()); };
    auto set = [p](float v) { p->SetFillAmount(v); };
    return TweenTo(detail::OwnerOf(target), get, set, to, duration);
}

}  // namespace cascade
