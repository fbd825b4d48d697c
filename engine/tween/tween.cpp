/*
 * Implements the tween handles and the factories that fill in a tween's state. A handle holds only
 * an id, so each operation first resolves it to a TweenCore through the manager and falls back to
 * doing nothing, or to a neutral result, when the id no longer resolves. Setters write straight
 * into that core and return the handle for chaining. Nested tweens are restricted: their sequence
 * governs whether they play and when they end, and their loops and delay are fixed once they are
 * inside.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/async/scheduler_detail.h"
#include "engine/core/frame_demand.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween_handle_support.h"

namespace cascade {

using detail::TweenCore;
using detail::ValueKind;

namespace {
detail::TweenHandleSupport Manager() {
    return detail::Handles();
}
TweenCore* Find(detail::TweenId id) {
    return Manager().Resolve(id);
}

/// A part of a sequence keeps the timing it was placed with.
TweenCore* Retimable(detail::TweenId id, const char* what) {
    TweenCore* core = Find(id);
    if (core && core->parent) {
        detail::Misuse(std::string(what) +
                       ": the tween is inside a sequence; set it before adding it; ignored");
        // Where Misuse returns, the null makes the setter skip its write, so the child's length
        // still fits the start times its sequence laid out.
        return nullptr;
    }
    return core;
}

// Sequences can nest, so this climbs to the outermost one. Null in gives null out.
const TweenCore* RootOf(const TweenCore* core) {
    while (core && core->parent) core = core->parent;
    return core;
}
}  // namespace

template <typename Self>
bool TweenBase<Self>::IsActive() const {
    return Find(_id) != nullptr;
}

template <typename Self>
bool TweenBase<Self>::IsPlaying() const {
    // Only the outermost core's flag counts: a nested tween reports its sequence as paused or
    // playing, whatever its own flag says.
    const TweenCore* root = RootOf(Find(_id));
    return root && root->playing;
}

template <typename Self>
Self TweenBase<Self>::Play() {
    if (TweenCore* core = Find(_id); core && !core->parent) {
        core->playing = true;
        FrameDemand::NextFrame();
    }
    return Me();
}

template <typename Self>
Self TweenBase<Self>::Pause() {
    if (TweenCore* core = Find(_id); core && !core->parent) core->playing = false;
    return Me();
}

template <typename Self>
void TweenBase<Self>::Kill(bool complete) {
    TweenCore* core = Find(_id);
    // A sequence's entries point directly at their children, so a nested part can't be killed on
    // its own; the call is ignored and the whole sequence has to be killed instead.
    if (!core || core->parent) return;
    if (complete)
        Manager().Complete(*core);
    else
        Manager().Kill(*core);
}

template <typename Self>
void TweenBase<Self>::Complete() {
    if (TweenCore* core = Find(_id)) Manager().Complete(*core);
}

template <typename Self>
Self TweenBase<Self>::SetEase(Ease ease) {
    if (TweenCore* core = Find(_id)) {
        core->ease = ease;
        // Drops a curve from an earlier call so that it can't compete with the named ease. The
        // curve overload leaves `ease` untouched.
        core->curve.reset();
    }
    return Me();
}

template <typename Self>
Self TweenBase<Self>::SetEase(std::shared_ptr<const AnimationCurve> curve) {
    if (TweenCore* core = Find(_id)) core->curve = std::move(curve);
    return Me();
}

template <typename Self>
Self TweenBase<Self>::SetEase(const AnimationCurve& curve) {
    // The curve is copied to the heap, so the caller's may go out of scope while the tween runs.
    // Checking the handle first avoids that copy for an ended tween.
    if (Find(_id)) SetEase(std::make_shared<const AnimationCurve>(curve));
    return Me();
}

template <typename Self>
Self TweenBase<Self>::SetLoops(int loops, LoopType type) {
    if (TweenCore* core = Retimable(_id, "SetLoops")) {
        // Zero becomes one loop and anything below -1 becomes -1: 0 gives 1, -5 gives -1, 3 stays
        // 3. Finite() tells endless tweens by the negative sign.
        core->loops = loops == 0 ? 1 : std::max(-1, loops);
        core->loopType = type;
    }
    return Me();
}

template <typename Self>
Self TweenBase<Self>::SetDelay(float seconds) {
    // Negative delays become 0. With 0.0f as the first argument, std::max also turns NaN into 0.
    if (TweenCore* core = Retimable(_id, "SetDelay")) core->delay = std::max(0.0f, seconds);
    return Me();
}

template <typename Self>
Self TweenBase<Self>::SetUnscaled(bool unscaled) {
    if (TweenCore* core = Find(_id)) core->unscaled = unscaled;
    return Me();
}

template <typename Self>
Self TweenBase<Self>::BindTo(TweenOwner owner) {
    // Only the owner changes. The getter and setter keep what they captured, so the old target
    // must still outlive the tween.
    if (TweenCore* core = Find(_id)) core->owner = std::move(owner);
    return Me();
}

template <typename Self>
Self TweenBase<Self>::OnComplete(SmallFunction<void()> callback) {
    // There is one slot per event, so a second call replaces the earlier callback instead of
    // adding to it.
    if (TweenCore* core = Find(_id)) core->onComplete = std::move(callback);
    return Me();
}

template <typename Self>
Self TweenBase<Self>::OnKill(SmallFunction<void()> callback) {
    if (TweenCore* core = Find(_id)) core->onKill = std::move(callback);
    return Me();
}

template <typename Self>
Self TweenBase<Self>::OnUpdate(SmallFunction<void()> callback) {
    if (TweenCore* core = Find(_id)) core->onUpdate = std::move(callback);
    return Me();
}

template <typename Self>
float TweenBase<Self>::Duration(bool includeLoops) const {
    const TweenCore* core = Find(_id);
    if (!core) return 0;
    if (!includeLoops) return float(core->duration);
    // Must come before the product, where a loop count of -1 would give a negative length. A
    // finite tween of 0.5 s with 3 loops gives 1.5.
    if (!core->Finite()) return std::numeric_limits<float>::infinity();
    return float(core->duration * core->loops);
}

template <typename Self>
float TweenBase<Self>::Delay() const {
    const TweenCore* core = Find(_id);
    return core ? core->delay : 0;
}

template <typename Self>
double TweenBase<Self>::Elapsed() const {
    const TweenCore* core = Find(_id);
    return core ? core->elapsed : 0;
}

template <typename Self>
int TweenBase<Self>::CompletedLoops() const {
    const TweenCore* core = Find(_id);
    if (!core || core->elapsed < core->delay) return 0;
    double local = core->elapsed - core->delay;
    // With a delay of 1, a duration of 2 and 6 seconds elapsed, local time is 5 and floor(2.5)
    // gives 2 loops. A zero duration can't be divided by, so a finite tween of no length counts
    // all its loops as done once the delay has passed.
    double loops = core->duration > 0 ? std::floor(local / core->duration) : core->loops;
    if (core->Finite()) loops = std::min(loops, double(core->loops));
    // An endless tween has no loop count to cap it, and converting a double beyond int's range is
    // undefined, so the limit is applied before the cast.
    return int(std::min(loops, double(std::numeric_limits<int>::max())));
}

template <typename Self>
TweenWait TweenBase<Self>::operator co_await() const {
    // Waits with a default token; use WaitForCompletion to pass one that can cancel.
    return TweenWait(_id, {});
}

// The member bodies are defined in this source file, so other code links against these two
// instantiations. A further handle type would need its own line here.
template class TweenBase<Tween>;
template class TweenBase<Sequence>;

Tween Tween::SetRelative(bool relative) {
    if (TweenCore* core = Find(_id); core && !core->isSequence) core->relative = relative;
    return *this;
}

Tween Tween::SetFrom(float value, bool applyNow) {
    return SetFromValues(1, &value, applyNow);
}

Tween Tween::SetFrom(Vec2 value, bool applyNow) {
    float v[2] = {value.x, value.y};
    return SetFromValues(2, v, applyNow);
}

Tween Tween::SetFrom(Vec3 value, bool applyNow) {
    float v[3] = {value.x, value.y, value.z};
    return SetFromValues(3, v, applyNow);
}

Tween Tween::SetFrom(Color value, bool applyNow) {
    float v[4] = {value.r, value.g, value.b, value.a};
    return SetFromValues(4, v, applyNow);
}

Tween Tween::SetFromValues(int count, const float* values, bool applyNow) {
    TweenCore* core = Find(_id);
    if (!core || core->isSequence) return *this;
    bool rotation = core->kind == ValueKind::RotationFast || core->kind == ValueKind::RotationAdd;
    // Relies on the order of ValueKind: Float1 is 0 and takes 1 component, up to Float4, which is
    // 3 and takes 4. Rotations are given as three Euler angles, although their accessors use four
    // floats.
    int expected = rotation ? 3 : int(core->kind) + 1;
    if (count != expected) {
        detail::Misuse("Tween::SetFrom: a value of " + std::to_string(count) + " components for a tween of " +
                       std::to_string(expected) + "; ignored");
        return *this;
    }
    // The start values have been taken by now, so a new one would come too late.
    if (core->started) {
        detail::Misuse("Tween::SetFrom: the tween has already started; ignored");
        return *this;
    }
    std::fill(core->from, core->from + 4, 0.0f);
    std::copy(values, values + count, core->from);
    core->hasFrom = true;
    // Runs last because ApplyStartValue receives only the core and must find `from` and `hasFrom`
    // already set.
    if (applyNow) Manager().ApplyStartValue(*core);
    return *this;
}

bool TweenWait::ReadyNow() {
    return Find(_id) == nullptr;
}

void TweenWait::Enqueue(TaskScheduler& scheduler) {
    // If the tween has ended by now, there is no core left to hold the waiter, so it is handed to
    // the scheduler to wake; otherwise it would never resume.
    if (TweenCore* core = Find(_id))
        core->awaiters.PushBack(*this);
    else
        detail::SchedulerAccess::Wake(scheduler, *this);
}

TweenWait WaitForCompletion(const Tween& tween, const CancellationToken& token) {
    return TweenWait(tween.Id(), token);
}

namespace detail {
Tween MakeValueTween(TweenOwner owner, int count, TweenGetter get, TweenSetter set, const float* to,
                     float duration) {
    TweenCore& core = Manager().Create(false);
    core.owner = std::move(owner);
    // Maps 1 to 4 floats onto Float1 to Float4, so 3 becomes Float3. The same clamp bounds the
    // copy into `to` below, which holds four floats; the caller's array must have at least the
    // clamped count.
    core.kind = ValueKind(std::clamp(count, 1, 4) - 1);
    core.get = std::move(get);
    core.set = std::move(set);
    std::copy(to, to + std::clamp(count, 1, 4), core.to);
    core.duration = double(std::max(0.0f, duration));
    return Tween(detail::TweenHandleSupport::IdOf(core));
}

Tween MakeRotationTween(TweenOwner owner, RotateMode mode, TweenGetter get, TweenSetter set, Vec3 euler,
                        float duration) {
    TweenCore& core = Manager().Create(false);
    core.owner = std::move(owner);
    core.kind = mode == RotateMode::Fast ? ValueKind::RotationFast : ValueKind::RotationAdd;
    core.get = std::move(get);
    core.set = std::move(set);
    // The angles are stored as given, in degrees; `kind` records whether they are a target to
    // reach or a turn to add.
    core.to[0] = euler.x, core.to[1] = euler.y, core.to[2] = euler.z;
    core.duration = double(std::max(0.0f, duration));
    return Tween(detail::TweenHandleSupport::IdOf(core));
}
}  // namespace detail

}  // namespace cascade
