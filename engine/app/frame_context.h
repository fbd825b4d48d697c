#pragma once

#include <cstdint>
#include <memory>

namespace cascade {

class InputState;
class TaskScheduler;
class TimeState;
class TweenManager;
struct RandomState;
struct FrameDemandState;

/// One set of what a frame loop runs: the scheduler of flows, the tweens, the clock, the random
/// generator's state and the input. The static facades (TaskScheduler::Main(),
/// TweenManager::Instance(), Time, Random, Input, InputState::Current()) reach the current
/// context's. The game's loop runs the default context; a tool or a test runs a second loop (a
/// level preview, a simulation) with a context of its own, made current while it runs, so that
/// loop shares nothing with the game's. A flow or a tween belongs to the context that was current
/// when it was started: drive and touch it while that context is current.
class FrameContext {
public:
    /// A fresh, independent set: nothing scheduled, no tweens, time at 0, no input, the
    /// generator seeded from the clock.
    FrameContext();
    /// The same with the generator seeded from `seed`, as Random::InitState seeds it.
    explicit FrameContext(int32_t seed);
    FrameContext(const FrameContext&) = delete;  // waits and tween handles point into its parts
    FrameContext& operator=(const FrameContext&) = delete;
    /// Destroys its forgotten flows and its tweens, with itself current so their destructors see
    /// their own context. It must be neither current nor waiting in a Scope to be restored.
    ~FrameContext();

    /// The context of the game's frame loop, made of each module's own instance: current while
    /// no other context is.
    static FrameContext& Default();
    static FrameContext& Current();
    bool IsCurrent() const { return &Current() == this; }

    TaskScheduler& Scheduler() const { return *_scheduler; }
    TweenManager& Tweens() const { return *_tweens; }
    TimeState& Clock() const { return *_clock; }
    /// The four words Random draws from while this context is current.
    RandomState& Generator() const { return *_generator; }
    InputState& Inputs() const { return *_input; }
    /// What the last frame asked of the next one (FrameDemand).
    FrameDemandState& Demand() const { return *_demand; }

    /// Back to a fresh start: forgotten flows destroyed, waits dropped, tweens dropped without
    /// callbacks, the clock reset (time scale 1, frame 0) and the input released. The generator
    /// keeps its state: a sequence is restarted only by seeding it. Not from inside a frame.
    void Reset();

    /// Makes a context current until the scope ends, then the one current before it again.
    /// Scopes nest; the frame loop opens one around each frame it runs.
    class Scope {
    public:
        explicit Scope(FrameContext& context);
        ~Scope();
        Scope(const Scope&) = delete;  // restores once
        Scope& operator=(const Scope&) = delete;

    private:
        FrameContext& _context;
        FrameContext& _previous;
    };

private:
    struct Owned;
    struct Borrowed {};
    explicit FrameContext(Borrowed);
    explicit FrameContext(std::unique_ptr<Owned> owned);
    void Install();

    std::unique_ptr<Owned> _owned;  // empty for the default context, which borrows the modules' own
    TaskScheduler* _scheduler;
    TweenManager* _tweens;
    TimeState* _clock;
    RandomState* _generator;
    InputState* _input;
    FrameDemandState* _demand;
    int _scopes = 0;  // open Scopes that make it current or will restore it
};

}  // namespace cascade
