#pragma once

// Tweens: a value driven from its current (or a given) start to an end value over time, through a
// getter and a setter, and advanced by TweenManager::Instance().Update() once per frame.
//
//   TweenLocalPosition(transform, {0, 1, 0}, 0.3f).SetEase(Ease::OutBack).OnComplete([this] { ... });
//   TweenValue(*this, 0, 1, 0.5f, [this](float v) { _glow = v; });   // owned by this component
//   co_await TweenScale(transform, 0.0f, 0.2f);      // inside a Task: resumes when it has ended
//
// A handle (Tween, Sequence) is a small generational reference: copy it freely and keep it after
// the tween has ended; a finished or killed tween's handle reports IsActive() false and every
// operation on it does nothing. Tweens start on their own; they are killed when they complete.
//
// How a tween ends: it completes (OnComplete, then OnKill), is killed (OnKill), or its owner goes.
// Every factory takes the owner (a component, a scene object, a transform: see TweenOwner) and the
// tween dies with it, without callbacks, in the first tween update after the owner's Destroy(),
// so the callbacks may capture the owner. A tween that outlives everything is an explicit choice:
// UnboundTweenTo, UnboundTweenValue, UnboundTweenRotationTo. Start values are read when the tween
// starts, after its delay. A tween advances in the frame it was created in.
//
// Callbacks and accessors are small functions kept inside the tween (no allocation for a few
// pointers' worth of captures). When a tween is built inside a co_await expression, its lambdas
// must capture by reference or plain values only (see task.h): bind others to locals first.

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/async/cancellation.h"
#include "engine/async/task_scheduler.h"
#include "engine/core/color.h"
#include "engine/core/quat.h"
#include "engine/core/vector.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/ease.h"
#include "engine/tween/small_function.h"
#include "engine/tween/tween_owner.h"
#include "engine/tween/tween_types.h"

namespace cascade {

class TweenWait;

/// Operations shared by tweens and sequences. Setters return the handle for chaining.
template <typename Self>
class TweenBase {
public:
    /// Not yet completed or killed. A tween inside a sequence is active while its sequence is.
    bool IsActive() const;
    /// Active and not paused (a tween in its delay is playing).
    bool IsPlaying() const;

    Self Play();
    Self Pause();
    /// Ends the tween now: without completing it (no OnComplete, values stay where they are),
    /// or, with complete = true, as Complete() does. OnKill runs in both cases.
    void Kill(bool complete = false);
    /// Jumps to the end: every remaining part and callback plays at once, then OnComplete and
    /// OnKill. A tween looping without end completes its current loop.
    void Complete();

    /// Ease::Unset means the default ease (OutQuad). Tweens default to it; sequences play
    /// linearly unless given an ease.
    Self SetEase(Ease ease);
    /// A designer curve as the ease; its keys' time span is mapped onto the tween's duration.
    Self SetEase(std::shared_ptr<const AnimationCurve> curve);
    Self SetEase(const AnimationCurve& curve);
    /// loops -1 repeats without end. Not for a tween already inside a sequence.
    Self SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Seconds before the first loop. Not for a tween already inside a sequence.
    Self SetDelay(float seconds);
    /// Advances with real time, ignoring the time scale. A sequence decides for its parts.
    Self SetUnscaled(bool unscaled = true);
    /// Hands the tween to another owner: it dies with that one from now on, and
    /// TweenManager::Kill(owner target) finds it.
    Self BindTo(TweenOwner owner);

    /// Runs when the tween completes (inside a sequence: each time the sequence passes its end).
    Self OnComplete(SmallFunction<void()> callback);
    /// Runs when the tween ends, completed or killed (not for tweens inside a sequence).
    Self OnKill(SmallFunction<void()> callback);
    /// Runs after every step once the tween has started.
    Self OnUpdate(SmallFunction<void()> callback);

    /// One loop's length (a sequence's sum of its parts), or every loop's; infinite for endless
    /// loops. The delay is not included.
    float Duration(bool includeLoops = false) const;
    float Delay() const;
    /// Local time since the tween began playing, its delay included.
    double Elapsed() const;
    int CompletedLoops() const;

    /// Waits for the tween to end (completed or killed); see WaitForCompletion.
    TweenWait operator co_await() const;

    detail::TweenId Id() const { return _id; }
    bool operator==(const TweenBase&) const = default;

protected:
    TweenBase() = default;
    explicit TweenBase(detail::TweenId id) : _id(id) {}
    Self Me() const { return static_cast<const Self&>(*this); }
    detail::TweenId _id;
};

/// A handle to one tween.
class Tween : public TweenBase<Tween> {
public:
    /// An empty handle, never active.
    Tween() = default;
    explicit Tween(detail::TweenId id) : TweenBase(id) {}

    /// The end value counts from the start value (end = start + given).
    Tween SetRelative(bool relative = true);
    /// Starts from `value` instead of the current value; with applyNow the target takes the
    /// value at once, so a delayed tween shows it during the delay. The type must match the
    /// tween's (a rotation takes Euler angles).
    Tween SetFrom(float value, bool applyNow = true);
    Tween SetFrom(Vec2 value, bool applyNow = true);
    Tween SetFrom(Vec3 value, bool applyNow = true);
    Tween SetFrom(Color value, bool applyNow = true);

private:
    Tween SetFromValues(int count, const float* values, bool applyNow);
};

/// Waits until a tween or sequence ends, completed or killed; resumes in the update phase of
/// the next frame (at once, without suspending, if it has already ended).
class TweenWait final : public ScheduledWait {
public:
    TweenWait(detail::TweenId id, const CancellationToken& token) : ScheduledWait(token), _id(id) {}

protected:
    bool ReadyNow() override;
    void Enqueue(TaskScheduler& scheduler) override;

private:
    detail::TweenId _id;
};

[[nodiscard]] TweenWait WaitForCompletion(const Tween& tween, const CancellationToken& token = {});

namespace detail {
template <typename T>
struct TweenValueTraits;
template <>
struct TweenValueTraits<float> {
    static constexpr int kCount = 1;
    static void Write(float v, float* out) { out[0] = v; }
    static float Read(const float* in) { return in[0]; }
};
template <>
struct TweenValueTraits<Vec2> {
    static constexpr int kCount = 2;
    static void Write(Vec2 v, float* out) { out[0] = v.x, out[1] = v.y; }
    static Vec2 Read(const float* in) { return {in[0], in[1]}; }
};
template <>
struct TweenValueTraits<Vec3> {
    static constexpr int kCount = 3;
    static void Write(Vec3 v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
    static Vec3 Read(const float* in) { return {in[0], in[1], in[2]}; }
};
template <>
struct TweenValueTraits<Color> {
    static constexpr int kCount = 4;
    static void Write(Color v, float* out) { out[0] = v.r, out[1] = v.g, out[2] = v.b, out[3] = v.a; }
    static Color Read(const float* in) { return {in[0], in[1], in[2], in[3]}; }
};

using TweenGetter = SmallFunction<void(float*)>;
using TweenSetter = SmallFunction<void(const float*)>;
/// count: 1–4 floats. Without a getter the tween needs SetFrom (or starts from zero).
Tween MakeValueTween(TweenOwner owner, int count, TweenGetter get, TweenSetter set, const float* to,
                     float duration);
Tween MakeRotationTween(TweenOwner owner, RotateMode mode, TweenGetter get, TweenSetter set, Vec3 euler,
                        float duration);
inline void WriteQuat(Quat q, float* out) {
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
}
inline Quat ReadQuat(const float* in) {
    return {in[0], in[1], in[2], in[3]};
}
}  // namespace detail

/// Tweens any float, Vec2, Vec3 or Color property from its getter's value to `endValue`; dies with
/// `owner`.
template <typename T, typename Get, typename Set>
requires std::invocable<Get&> && std::invocable<Set&, T> Tween TweenTo(TweenOwner owner, Get getter,
                                                                       Set setter, T endValue,
                                                                       float duration) {
    using Traits = detail::TweenValueTraits<T>;
    float to[4] = {};
    Traits::Write(endValue, to);
    return detail::MakeValueTween(
        std::move(owner), Traits::kCount,
        detail::TweenGetter([g = std::move(getter)](float* out) mutable { Traits::Write(T(g()), out); }),
        detail::TweenSetter([s = std::move(setter)](const float* in) mutable { s(Traits::Read(in)); }), to,
        duration);
}

/// Tweens a rotation property (a Quat getter and setter) to Euler angles in degrees; dies with `owner`.
template <typename Get, typename Set>
requires std::invocable<Get&> && std::invocable<Set&, Quat> Tween
TweenRotationTo(TweenOwner owner, Get getter, Set setter, Vec3 euler, float duration,
                RotateMode mode = RotateMode::Fast) {
    return detail::MakeRotationTween(
        std::move(owner), mode, detail::TweenGetter([g = std::move(getter)](float* out) mutable {
            detail::WriteQuat(Quat(g()), out);
        }),
        detail::TweenSetter([s = std::move(setter)](const float* in) mutable { s(detail::ReadQuat(in)); }),
        euler, duration);
}

/// A float running from `from` to `to`, handed to `onValue` every step (a sweep value, a
/// counter); nothing is read back. Dies with `owner`.
template <typename F>
requires std::invocable<F&, float> Tween TweenValue(TweenOwner owner, float from, float to, float duration,
                                                    F onValue) {
    float end[1] = {to};
    Tween tween = detail::MakeValueTween(
        std::move(owner), 1, {},
        detail::TweenSetter([f = std::move(onValue)](const float* in) mutable { f(in[0]); }), end, duration);
    return tween.SetFrom(from, false);
}

/// The unbound forms: nothing ends them but completing or a kill, so their callbacks must not
/// capture anything that may go first. For values that live as long as the program (a tool, a test).
template <typename T, typename Get, typename Set>
requires std::invocable<Get&> && std::invocable<Set&, T> Tween UnboundTweenTo(Get getter, Set setter,
                                                                              T endValue, float duration) {
    return TweenTo(detail::TweenOwnerAccess::Unbound(), std::move(getter), std::move(setter), endValue,
                   duration);
}
template <typename Get, typename Set>
requires std::invocable<Get&> && std::invocable<Set&, Quat> Tween UnboundTweenRotationTo(
    Get getter, Set setter, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast) {
    return TweenRotationTo(detail::TweenOwnerAccess::Unbound(), std::move(getter), std::move(setter), euler,
                           duration, mode);
}
template <typename F>
requires std::invocable<F&, float> Tween UnboundTweenValue(float from, float to, float duration, F onValue) {
    return TweenValue(detail::TweenOwnerAccess::Unbound(), from, to, duration, std::move(onValue));
}

}  // namespace cascade
