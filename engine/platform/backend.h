#pragma once

#include <string>

namespace cascade {

class InputState;

/// Where frames come from: the clock, the events and the presentation of a finished frame.
/// The frame loop behaves the same on every backend.
class Backend {
public:
    virtual ~Backend() = default;

    virtual std::string Name() const = 0;
    /// Seconds on the backend's monotonic clock.
    virtual double Now() = 0;
    /// Turns the platform's pending events into input, in the order they came.
    virtual void PumpEvents(InputState& input) = 0;
    /// The user asked to close the game.
    virtual bool QuitRequested() const = 0;
    /// Shows the frame that was drawn.
    virtual void Present() {}
    /// Sleeps until the clock reaches `time` (a real backend sleeps; a headless one jumps).
    virtual void WaitUntil(double time) = 0;
    /// Sleeps until an event arrives or the clock reaches `time` (infinity: no deadline), so a
    /// loop with nothing to show can rest. False when this backend cannot rest: the loop then
    /// keeps running frames at the target rate.
    virtual bool WaitForEvent(double time) {
        (void)time;
        return false;
    }
    /// Whether events wait to be pumped, without waiting for any. A loop driven from outside
    /// (the browser's animation frames) asks it to end a rest; true where the backend cannot
    /// tell, so such a loop never sleeps through an event.
    virtual bool HasPendingEvents() { return true; }

    /// What else ends WaitForEvent's sleep as an event would, looked at a few times a second:
    /// the frame loop that runs this backend hands in the application's quit request, which a
    /// signal's handler may set while the loop rests.
    void SetWakeCheck(bool (*check)()) { _wakeCheck = check; }

protected:
    bool WakeCheck() const { return _wakeCheck && _wakeCheck(); }

private:
    bool (*_wakeCheck)() = nullptr;
};

}  // namespace cascade
