/*
 * Bundles the scheduler, tweens, clock, generator, input and frame demand of one loop, and
 * switches which bundle the static facades reach. The default context points at the modules' own
 * instances, while every other one points into its private Owned block. Scope drives the
 * switching: it installs one context, remembers the previous one and counts itself on both, so the
 * destructor can assert that no Scope still refers to the context.
 */
#include "engine/app/frame_context.h"

#include <chrono>

#include "engine/async/task_scheduler.h"
#include "engine/core/assert.h"
#include "engine/core/frame_demand.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {
FrameContext* g_current = nullptr;  // the default context while null

int32_t ClockSeed() {
    // Two contexts made within one clock tick still draw different sequences.
    static uint32_t made = 0;
    auto ticks = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // The multiplier is odd, so within one tick the products differ modulo 2^32 until the counter
    // wraps.
    return int32_t(ticks + 0x9E3779B9u * ++made);
}
}  // namespace

// The scheduler goes last: destroying tweens may still unlink waits from it.
struct FrameContext::Owned {
    TaskScheduler scheduler;
    TweenManager tweens;
    TimeState clock;
    RandomState generator;
    InputState input;
    FrameDemandState demand;
};

FrameContext::FrameContext(Borrowed)
    : _scheduler(&TaskScheduler::Current()),
      _tweens(&TweenManager::Current()),
      _clock(&Time::Current()),
      _generator(&Random::Current()),
      _input(&InputState::Current()),
      _demand(&FrameDemand::Current()) {}

FrameContext::FrameContext(std::unique_ptr<Owned> owned)
    : _owned(std::move(owned)),
      _scheduler(&_owned->scheduler),
      _tweens(&_owned->tweens),
      _clock(&_owned->clock),
      _generator(&_owned->generator),
      _input(&_owned->input),
      _demand(&_owned->demand) {}

FrameContext::FrameContext() : FrameContext(ClockSeed()) {}

FrameContext::FrameContext(int32_t seed) : FrameContext(std::make_unique<Owned>()) {
    Default();  // borrows the modules' own instances before any other context is installed
    _owned->generator = Random::StateFromSeed(seed);
}

FrameContext::~FrameContext() {
    if (!_owned) return;  // the default context at exit: the modules clean up their own
    CASCADE_ASSERT(!IsCurrent() && _scopes == 0,
                   "a frame context destroyed while current or awaited by a Scope");
    // Otherwise the Scope below would record this dying context as the previous one and reinstall
    // it on exit.
    if (IsCurrent()) {
        Default().Install();
        g_current = nullptr;
    }
    // Members are destroyed after this body, when the previous context is current again, so flows
    // and tweens are emptied here.
    Scope current(*this);
    _scheduler->Reset();
    _tweens->Reset();
}

FrameContext& FrameContext::Default() {
    static FrameContext context{Borrowed{}};
    return context;
}

FrameContext& FrameContext::Current() {
    return g_current ? *g_current : Default();
}

void FrameContext::Install() {
    TaskScheduler::MakeCurrent(*_scheduler);
    TweenManager::MakeCurrent(*_tweens);
    Time::MakeCurrent(*_clock);
    Random::MakeCurrent(*_generator);
    InputState::MakeCurrent(*_input);
    FrameDemand::MakeCurrent(*_demand);
    g_current = this;
}

void FrameContext::Reset() {
    // Time::Reset() takes no context and acts on the current clock, so this one must be installed
    // first.
    Scope current(*this);
    _scheduler->Reset();
    _tweens->Reset();
    Time::Reset();
    _input->Reset();
    *_demand = FrameDemandState{};
}

// _previous is read before Install() replaces it. Reopening the current context adds 2 to its
// count, and the destructor takes 2 off.
FrameContext::Scope::Scope(FrameContext& context) : _context(context), _previous(Current()) {
    ++_context._scopes;
    ++_previous._scopes;
    _context.Install();
}

FrameContext::Scope::~Scope() {
    _previous.Install();
    --_context._scopes;
    --_previous._scopes;
}

}  // namespace cascade
