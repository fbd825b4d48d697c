/*
 * Drives live tweens and sequences forward once per update and looks after their slots from
 * creation to reuse. Update takes each top-level entry of the active list through Step, which
 * evaluates the value, runs the callbacks and ends the tween when its time is used up. Ending has
 * two stages: Kill marks the slot dead and bumps its generation so old handles stop resolving,
 * then Release clears it and returns it to its pool. Release waits until the busy count is back at
 * zero, because callbacks may create, kill or complete tweens while a step is still using the
 * slot.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/async/scheduler_detail.h"
#include "engine/async/task_scheduler.h"
#include "engine/core/assert.h"
#include "engine/core/frame_demand.h"
#include "engine/core/log.h"
#include "engine/core/quat.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_core.h"

namespace cascade {

void detail::Misuse(const std::string& message, CallSite where) {
#ifndef NDEBUG
    AssertFailed("a programmer error", message.c_str(), where.file, int(where.line));
#else
    (void)where;
    Log::Warning(message);
#endif
}

using detail::SequenceEntry;
using detail::TweenCore;
using detail::ValueKind;

namespace {
constexpr size_t kChunk = 64;
constexpr size_t kEntriesPerSequence = 16;
constexpr float kRadToDeg = 57.29577951308232f;

int CountOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Float1:
            return 1;
        case ValueKind::Float2:
            return 2;
        case ValueKind::Float3:
            return 3;
        case ValueKind::Float4:
            return 4;
        // The rotation kinds also fill four floats, a quaternion's x, y, z and w.
        default:
            return 4;
    }
}
bool IsRotation(ValueKind kind) {
    return kind == ValueKind::RotationFast || kind == ValueKind::RotationAdd;
}
void LogCallbackError(const char* what) {
    Log::Error("Error in a tween callback: ", what);
}

// An exception stops here and is logged, so Kill still queues the slot for release and Update goes
// on to the next tween when a callback, getter or setter throws.
template <typename F>
void Guarded(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        LogCallbackError(e.what());
    } catch (...) {
        LogCallbackError("unknown error");
    }
}

// Leaves index, isSequence and generation alone: the first two belong to the slot for good, and a
// generation set back would let old handles resolve to the next tween made here. Clearing alive
// first means a Kill from the destructor of captured state finds nothing to do.
void ResetCore(TweenCore& c) {
    c.alive = c.killed = c.started = c.unscaled = c.pendingComplete = c.stepping = false;
    c.playing = true;
    c.parent = nullptr;
    c.delay = 0;
    c.duration = 0;
    c.loops = 1;
    c.loopType = LoopType::Restart;
    c.ease = Ease::Unset;
    c.curve.reset();
    c.elapsed = 0;
    c.owner = detail::TweenOwnerAccess::Unbound();
    c.onComplete.Reset();
    c.onKill.Reset();
    c.onUpdate.Reset();
    c.awaiters.Clear();
    c.kind = ValueKind::Float1;
    c.relative = c.hasFrom = false;
    for (int i = 0; i < 4; ++i) c.from[i] = c.to[i] = c.start[i] = c.change[i] = 0;
    c.get.Reset();
    c.set.Reset();
    c.entries.clear();  // keeps its capacity for the next sequence
    c.lastInsert = 0;
    c.nestsSequences = false;
    c.loop = 0;
    c.position = 0;
    c.playhead = -1;
}
}  // namespace

/// Slots with stable addresses, in chunks, reused through a free list.
class TweenManager::Pool {
public:
    explicit Pool(bool sequences) : _sequences(sequences) {}

    // Slot 70 is element 6 of chunk 1. Growing moves only the pointers to the chunks, so a
    // TweenCore reference stays valid while callbacks create more tweens.
    TweenCore& At(size_t slot) const { return _chunks[slot / kChunk][slot % kChunk]; }
    size_t Size() const { return _size; }
    TweenCore& Allocate() {
        if (_free.empty()) Grow(_size + 1);
        TweenCore* core = _free.back();
        _free.pop_back();
        return *core;
    }
    void Free(TweenCore& core) { _free.push_back(&core); }
    void Reserve(size_t count) { Grow(count); }

private:
    // Rounds up to whole chunks, so a count of 65 gives 128 slots; a count already covered adds
    // nothing.
    void Grow(size_t count) {
        size_t before = _size;
        while (_size < count) {
            auto chunk = std::make_unique<TweenCore[]>(kChunk);
            for (size_t i = 0; i < kChunk; ++i) {
                chunk[i].index = uint32_t(_size + i) | (_sequences ? detail::kSequenceBit : 0u);
                chunk[i].isSequence = _sequences;
                if (_sequences) chunk[i].entries.reserve(kEntriesPerSequence);
            }
            _chunks.push_back(std::move(chunk));
            _size += kChunk;
        }
        // Room for every slot, so Free never has to allocate.
        _free.reserve(_size);
        // Pushed from the highest down, so that Allocate, which takes from the back, hands out the
        // lowest new slot first.
        for (size_t slot = _size; slot-- > before;) _free.push_back(&At(slot));
    }

    bool _sequences;
    std::vector<std::unique_ptr<TweenCore[]>> _chunks;
    std::vector<TweenCore*> _free;
    size_t _size = 0;
};

/// While any is alive, freed slots wait in the release list, so no callback ever runs from a
/// slot that has been cleared or reused.
class TweenManager::BusyScope {
public:
    explicit BusyScope(TweenManager& manager) : _manager(manager) { ++_manager._busy; }
    ~BusyScope() {
        // Scopes nest through Update, Step, Kill and Invoke; only the outermost one to close
        // clears the ended slots.
        if (--_manager._busy == 0) _manager.FlushReleases();
    }
    BusyScope(const BusyScope&) = delete;  // counts one level
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TweenManager& _manager;
};

TweenManager::TweenManager()
    : _tweens(std::make_unique<Pool>(false)), _sequences(std::make_unique<Pool>(true)) {}

TweenManager::~TweenManager() {
    Reset();
}

namespace {
TweenManager* g_current = nullptr;  // the default manager until a frame context installs its own

TweenManager& DefaultManager() {
    static TweenManager manager;
    return manager;
}
}  // namespace

TweenManager& TweenManager::Current() {
    return g_current ? *g_current : DefaultManager();
}

// Returns the manager that was current, so the caller can put it back with a second call.
TweenManager& TweenManager::MakeCurrent(TweenManager& manager) {
    TweenManager& previous = Current();
    g_current = &manager;
    return previous;
}

void TweenManager::SetCapacity(int tweens, int sequences) {
    _tweens->Reserve(size_t(std::max(0, tweens)));
    _sequences->Reserve(size_t(std::max(0, sequences)));
    size_t total = _tweens->Size() + _sequences->Size();
    // Sized for both pools together, since tweens and sequences share the active and release
    // lists.
    _active.reserve(total);
    _releases.reserve(total);
}

size_t TweenManager::TweenCapacity() const {
    return _tweens->Size();
}
size_t TweenManager::SequenceCapacity() const {
    return _sequences->Size();
}

TweenCore* TweenManager::Resolve(detail::TweenId id) const {
    // Generation 0 marks an empty handle; live slots start at 1 and skip 0 when the counter wraps.
    if (id.generation == 0) return nullptr;
    // The top bit of the index picks the pool and has to be masked off before the rest serves as a
    // slot number.
    const Pool& pool = (id.index & detail::kSequenceBit) ? *_sequences : *_tweens;
    size_t slot = id.index & ~detail::kSequenceBit;
    if (slot >= pool.Size()) return nullptr;
    TweenCore& core = pool.At(slot);
    if (!core.alive || core.killed || core.generation != id.generation) return nullptr;
    return &core;
}

TweenCore& TweenManager::Create(bool sequence) {
    TweenCore& core = (sequence ? _sequences : _tweens)->Allocate();
    core.alive = true;
    if (sequence) {
        core.ease = Ease::Linear;
        ++_liveSequences;
    } else {
        ++_liveTweens;
    }
    // The generation is stored with the pointer because a slot can be freed and reused while its
    // old entry is still listed. The old entry then no longer matches, and the new tween is not
    // stepped twice in one update.
    _active.push_back({&core, core.generation});
    FrameDemand::NextFrame();  // it plays from the frame it was made in, or the next
    return core;
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    if (_updating) {
        detail::Misuse("TweenManager::Update called from inside a tween callback; ignored");
        return;
    }
    _updating = true;
    {
        BusyScope busy(*this);
        const size_t count = _active.size();  // tweens made during this update start next frame
        bool moved = false;
        for (size_t i = 0; i < count; ++i) {
            // A copy, since a callback that creates a tween can make the list reallocate.
            ActiveEntry entry = _active[i];
            TweenCore& core = *entry.core;
            if (core.generation != entry.generation || !core.alive || core.killed || core.parent) continue;
            // Tested before the paused check, so a paused tween also ends when its owner goes.
            if (!core.TargetAlive()) {
                Kill(core, EndReason::TargetGone);
                moved = true;
                continue;
            }
            if (!core.playing) continue;  // a paused tween needs no frames
            // A negative delta counts as zero, so an update never moves a tween backwards.
            float delta = std::max(0.0f, core.unscaled ? unscaledDelta : scaledDelta);
            Step(core, core.elapsed + delta, false);
            moved = true;
        }
        // Playing on, or ended with callbacks that may have changed what a flow waits for.
        if (moved) FrameDemand::NextFrame();
        // Parts of a sequence leave the list too, because their sequence advances them.
        std::erase_if(_active, [](const ActiveEntry& e) {
            return e.core->generation != e.generation || !e.core->alive || e.core->killed || e.core->parent;
        });
    }
    _updating = false;
}

// Moves a top-level tween or sequence to a local time, delay included, and ends it if that time
// reaches its total. With finish set it ends regardless, which endless loops need as their total
// is infinite. The busy scope keeps the core readable after a callback has killed it.
void TweenManager::Step(TweenCore& core, double elapsed, bool finish) {
    BusyScope busy(*this);
    bool wasStepping = std::exchange(core.stepping, true);
    core.elapsed = elapsed;
    const double total = core.TotalDuration();
    const double time = std::min(elapsed, total);
    if (core.isSequence)
        SequenceGoto(core, core, time, true, 0);
    else
        LeafEvaluate(core, time, 0);
    // A tween still in its delay has not started and gets no OnUpdate.
    if (!core.killed && core.started && core.onUpdate) Invoke(core.onUpdate);
    if (core.killed) {
        core.stepping = wasStepping;
        return;
    }
    if (finish || (core.Finite() && elapsed >= total)) {
        // Still stepping while OnComplete runs: a Complete() or Kill(true) from it finds the
        // tween completing already and adds no second step.
        if (core.TargetAlive()) Invoke(core.onComplete);
        Kill(core, EndReason::Completed);
        core.stepping = wasStepping;
        return;
    }
    // Restored before the pending Complete below, which would otherwise see the step as still
    // running and only set the flag again.
    core.stepping = wasStepping;
    if (core.pendingComplete) {
        core.pendingComplete = false;
        Complete(core);
    }
}

void TweenManager::Complete(TweenCore& core) {
    if (!core.alive || core.killed || core.parent) return;
    if (core.stepping) {
        core.pendingComplete = true;  // finished once the running step returns
        return;
    }
    if (!core.TargetAlive()) {
        Kill(core, EndReason::TargetGone);
        return;
    }
    double target;
    if (core.Finite()) {
        target = core.TotalDuration();
    } else {
        double time = std::max(0.0, core.elapsed - core.delay);
        double d = core.duration;
        double loop = d > 0 ? std::max(0.0, std::ceil(time / d) - 1) : 0;
        target = core.delay + (loop + 1) * d;
    }
    // Time is never moved back, even if elapsed is already past the target.
    Step(core, std::max(core.elapsed, target), true);
}

// The one way a tween ends outside Reset. The core is marked dead and its generation bumped before
// anything else runs, so a handle used inside OnKill no longer resolves and a second Kill returns
// at once. Awaiters are woken for every reason, but OnKill runs only for Completed and Killed, and
// only while the owner lives.
void TweenManager::Kill(TweenCore& core, EndReason reason) {
    if (!core.alive || core.killed) return;
    BusyScope busy(*this);
    core.killed = true;
    if (++core.generation == 0) core.generation = 1;
    core.playing = false;
    if (core.isSequence)
        for (SequenceEntry& entry : core.entries)
            if (entry.child) Kill(*entry.child, EndReason::Dropped);
    WakeAwaiters(core);
    bool callbacks = reason == EndReason::Completed || reason == EndReason::Killed;
    if (callbacks && core.TargetAlive()) Invoke(core.onKill);
    _releases.push_back(&core);
}

void TweenManager::Invoke(SmallFunction<void()>& callback) {
    if (!callback) return;
    // Declared before the local function so that it closes last: captured state destroyed on
    // return still finds the slot held.
    BusyScope busy(*this);
    // Run from a local: the callback may replace itself (OnComplete inside OnComplete).
    SmallFunction<void()> running = std::move(callback);
    Guarded([&] { running(); });
    // Put back for the next call, as OnUpdate runs every step, unless the callback has set a new
    // one. While it runs the field is empty, so a nested Invoke of the same callback does nothing.
    if (!callback) callback = std::move(running);
}

int TweenManager::Kill(const void* target, bool complete) {
    if (!target) return 0;
    BusyScope busy(*this);
    int count = 0;
    for (Pool* pool : {_tweens.get(), _sequences.get()}) {
        // Taken once, so chunks added by callbacks during the walk are not visited.
        const size_t size = pool->Size();
        for (size_t slot = 0; slot < size; ++slot) {
            TweenCore& core = pool->At(slot);
            // Parts of a sequence are skipped, since they end only through their sequence.
            if (!core.alive || core.killed || core.parent || core.owner.Target() != target) continue;
            if (complete)
                Complete(core);
            else
                Kill(core, EndReason::Killed);
            ++count;
        }
    }
    return count;
}

int TweenManager::KillAll(bool complete) {
    BusyScope busy(*this);
    int count = 0;
    for (Pool* pool : {_tweens.get(), _sequences.get()}) {
        const size_t size = pool->Size();
        for (size_t slot = 0; slot < size; ++slot) {
            TweenCore& core = pool->At(slot);
            if (!core.alive || core.killed || core.parent) continue;
            if (complete)
                Complete(core);
            else
                Kill(core, EndReason::Killed);
            ++count;
        }
    }
    return count;
}

// Drops everything without running OnComplete or OnKill and without waking awaiters. Sequence
// parts are covered as well, because the walk goes over slots and does not check for a parent.
void TweenManager::Reset() {
    if (_busy != 0) {
        detail::Misuse("TweenManager::Reset called from inside a tween callback; ignored");
        return;
    }
    ++_busy;
    for (Pool* pool : {_tweens.get(), _sequences.get()}) {
        for (size_t slot = 0; slot < pool->Size(); ++slot) {
            TweenCore& core = pool->At(slot);
            if (!core.alive || core.killed) continue;
            core.awaiters.Clear();
            core.killed = true;
            if (++core.generation == 0) core.generation = 1;
            _releases.push_back(&core);
        }
    }
    _active.clear();
    --_busy;
    FlushReleases();
    _updating = false;
}

void TweenManager::WakeAwaiters(TweenCore& core) {
    TaskScheduler& scheduler = TaskScheduler::Main();
    // Relies on Wake taking the node off the list; otherwise the loop would not end.
    while (WaitNode* node = core.awaiters.Front())
        detail::SchedulerAccess::Wake(scheduler, static_cast<ScheduledWait&>(*node));
}

void TweenManager::Release(TweenCore& core) {
    if (!core.alive) return;
    if (core.isSequence)
        --_liveSequences;
    else
        --_liveTweens;
    // Cleared before it joins the free list, so a tween created by a destructor of captured state
    // cannot be given this slot half reset.
    ResetCore(core);
    (core.isSequence ? _sequences : _tweens)->Free(core);
}

void TweenManager::FlushReleases() {
    ++_busy;  // destructors of captured state may kill more
    while (!_releases.empty()) {
        // Taken off the list before the release, which may push more slots; the loop picks those
        // up too.
        TweenCore* core = _releases.back();
        _releases.pop_back();
        Release(*core);
    }
    --_busy;
}

float TweenManager::EaseValue(const TweenCore& core, float t) const {
    // A curve takes precedence over the ease.
    if (core.curve) return core.curve->EvaluateNormalized(t);
    return Evaluate(core.ease, t);
}

// ---- Tweens ---------------------------------------------------------------------------------

void TweenManager::StartLeaf(TweenCore& core) {
    core.started = true;
    float base[4] = {};
    if (core.hasFrom) {
        std::copy(core.from, core.from + 4, base);
    } else if (core.get && core.TargetAlive()) {
        Guarded([&] { core.get(base); });
    }
    if (!IsRotation(core.kind)) {
        for (int i = 0; i < 4; ++i) {
            float end = core.relative ? base[i] + core.to[i] : core.to[i];
            core.start[i] = base[i];
            core.change[i] = end - base[i];
        }
        return;
    }
    // A given start holds Euler angles, while the getter delivers a quaternion.
    Quat start = core.hasFrom ? Quat::Euler(base[0], base[1], base[2]) : detail::ReadQuat(base).Normalized();
    detail::WriteQuat(start, core.start);
    Vec3 euler{core.to[0], core.to[1], core.to[2]};
    if (core.kind == ValueKind::RotationAdd) {
        // Kept as angles, because as a quaternion a full turn of -360 degrees would be no turn at
        // all.
        core.change[0] = euler.x, core.change[1] = euler.y, core.change[2] = euler.z, core.change[3] = 0;
        return;
    }
    Quat end = core.relative ? start * Quat::Euler(euler) : Quat::Euler(euler);
    // The turn in the start's own axes, so that start * delta gives end.
    Quat delta = (start.Inverse() * end).Normalized();
    // Both signs describe the same rotation, but w below zero means more than half a turn. For 270
    // degrees w is about -0.71; negated, it gives 90 degrees about the opposite axis.
    if (delta.w < 0) delta = {-delta.x, -delta.y, -delta.z, -delta.w};  // the shorter way round
    Vec3 axis{delta.x, delta.y, delta.z};
    float length = axis.Length();
    // Rounding can push w just past 1, where acos would return NaN.
    float angle = 2.0f * std::acos(std::clamp(delta.w, -1.0f, 1.0f)) * kRadToDeg;
    // With next to no rotation the axis has no direction and dividing by its length would fail; at
    // angle 0 any axis will do.
    if (length < 1e-6f)
        axis = Vec3::Forward(), angle = 0;
    else
        axis = axis / length;
    core.change[0] = axis.x, core.change[1] = axis.y, core.change[2] = axis.z, core.change[3] = angle;
}

// Shows the given start value without starting the tween, so StartLeaf still runs after the delay.
void TweenManager::ApplyStartValue(TweenCore& core) {
    if (!core.set || !core.TargetAlive()) return;
    float out[4];
    std::copy(core.from, core.from + 4, out);
    if (IsRotation(core.kind)) detail::WriteQuat(Quat::Euler(core.from[0], core.from[1], core.from[2]), out);
    Guarded([&] { core.set(out); });
}

// Writes the start plus steps times the change. Steps is not limited to 0 to 1: an ease may
// overshoot and incremental loops add whole numbers. Start 10, change 4 and steps 1.25 give 15.
void TweenManager::ApplyLeaf(TweenCore& core, double steps) {
    if (!core.set || !core.TargetAlive()) return;
    float out[4] = {};
    switch (core.kind) {
        case ValueKind::RotationFast: {
            Quat turn = Quat::AngleAxis(float(core.change[3] * steps),
                                        {core.change[0], core.change[1], core.change[2]});
            detail::WriteQuat((detail::ReadQuat(core.start) * turn).Normalized(), out);
            break;
        }
        case ValueKind::RotationAdd: {
            // Scaling the angles keeps full turns: halfway through -360 the object is turned by
            // -180.
            Vec3 euler = Vec3{core.change[0], core.change[1], core.change[2]} * float(steps);
            detail::WriteQuat((detail::ReadQuat(core.start) * Quat::Euler(euler)).Normalized(), out);
            break;
        }
        default:
            for (int i = 0; i < CountOf(core.kind); ++i)
                out[i] = float(core.start[i] + core.change[i] * steps);
    }
    Guarded([&] { core.set(out); });
}

// Returns false while the delay lasts and nothing is written, true once a value has been applied.
// The increment is added after the ease, in units of the whole change; Step passes 0.
bool TweenManager::LeafEvaluate(TweenCore& core, double time, double increment) {
    if (!core.started) {
        if (time < core.delay) return false;
        StartLeaf(core);
    }
    // Once started, a time inside the delay gives the start of the first loop.
    const double local = std::max(0.0, time - core.delay);
    const double d = core.duration;
    double loop, t;
    // No length to divide by, so the value goes straight to the end of the last loop.
    if (d <= 0) {
        loop = core.Finite() ? std::max(0, core.loops - 1) : 0;
        t = 1;
    } else if (core.Finite() && local >= d * core.loops) {
        loop = std::max(0, core.loops - 1);
        t = 1;
    } else {
        double q = local / d;
        loop = std::floor(q);
        t = q - loop;
    }
    // Mirrored before easing, so the way back retraces the same curve: a quarter into loop 1, t is
    // 0.75.
    if (core.loopType == LoopType::Yoyo && detail::IsOddLoop(loop)) t = 1 - t;
    double steps = double(EaseValue(core, float(t))) + increment;
    // Each finished loop adds one whole change: halfway through loop 2 with a linear ease, steps
    // is 2.5.
    if (core.loopType == LoopType::Incremental) steps += loop;
    ApplyLeaf(core, steps);
    return true;
}

}  // namespace cascade
