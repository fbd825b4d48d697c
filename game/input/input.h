#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/frame_demand.h"
#include "engine/core/int2.h"
#include "engine/core/lifetime.h"
#include "engine/core/vector.h"
#include "game/input/input_restriction.h"

namespace cascade {

class Camera;

/// The swipe input of the game: turns drags into grid directions and raises them, unless a
/// registered restriction vetoes them. The game only listens and restricts; where the drags come
/// from (a finger or a mouse) is the business of the implementation (SwipeInput), so the members
/// about the source answer "nothing there" unless it overrides them, and a test's input need not.
class IInput {
public:
    virtual ~IInput() = default;

    /// Up (0, 1), right (1, 0), down (0, −1) or left (−1, 0); never (0, 0).
    Event<Int2> Swiped;

    /// The game's main camera, given at construction: kept; nothing reads it.
    virtual Camera* MainCamera() const { return nullptr; }
    virtual void SetMainCamera(Camera*) {}
    /// The registered restrictions in ascending priority. A user removes its restriction by
    /// erasing it from this list (or with RemoveRestriction).
    virtual std::vector<std::shared_ptr<IInputRestriction>>& Restrictions() = 0;
    /// Whether the finger (or the button) is down now.
    virtual bool HasInput() const { return false; }
    /// Where the input is now, in screen pixels.
    virtual Vec2 ScreenPosition() const { return {}; }
    /// Registers a restriction and sorts the list by priority.
    virtual void AddRestriction(std::shared_ptr<IInputRestriction> restriction) = 0;

    /// Erases every registration of the restriction; true when there was one.
    bool RemoveRestriction(const IInputRestriction* restriction) {
        return std::erase_if(Restrictions(), [&](const auto& r) { return r.get() == restriction; }) > 0;
    }

    /// Tells a holder of a restriction whether the input is still there to take it back.
    LifetimeWatch Watch() const { return _lifetime.Watch(); }

private:
    Lifetime _lifetime;
};

/// An InputLock that its holder has registered: it comes off with Release() or with the holder,
/// however the holder goes, so a panel destroyed without being hidden leaves no lock behind. An
/// input that has gone first is left alone. A panel that locks the board's input is modal, so the
/// lock holds the idle animations behind it too (FrameDemand::HoldIdle).
class HeldInputLock {
public:
    HeldInputLock() = default;
    explicit HeldInputLock(IInput& input)
        : _input(&input), _inputLife(input.Watch()), _lock(std::make_shared<InputLock>()), _idle(true) {
        input.AddRestriction(_lock);
    }
    ~HeldInputLock() { Release(); }
    HeldInputLock(const HeldInputLock&) = delete;
    HeldInputLock& operator=(const HeldInputLock&) = delete;
    HeldInputLock& operator=(HeldInputLock&& other) noexcept {
        if (this != &other) {
            Release();
            _input = std::exchange(other._input, nullptr);
            _inputLife = std::move(other._inputLife);
            _lock = std::move(other._lock);
            _idle = std::move(other._idle);
        }
        return *this;
    }

    /// Takes the lock off the input; later calls do nothing.
    void Release() {
        if (_input && _lock && _inputLife.Alive()) _input->RemoveRestriction(_lock.get());
        _input = nullptr;
        _lock.reset();
        _idle.Release();
    }
    const InputLock* Lock() const { return _lock.get(); }

private:
    IInput* _input = nullptr;
    LifetimeWatch _inputLife;
    std::shared_ptr<InputLock> _lock;
    IdleHold _idle;
};

}  // namespace cascade
