#pragma once

#include <deque>
#include <functional>
#include <variant>

#include "engine/core/vector.h"
#include "engine/platform/backend.h"
#include "engine/platform/input.h"

namespace cascade {

/// A backend with no window: a manual clock and scripted input, so a test or tool advances frames
/// deterministically. Input queued before a frame is delivered at the start of that frame.
class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(int width = 540, int height = 1170);

    std::string Name() const override { return "headless"; }
    double Now() override { return _now; }
    void PumpEvents(InputState& input) override;
    bool QuitRequested() const override { return _quit; }
    void WaitUntil(double time) override;
    /// Only when resting was allowed: scripted input pending ends the rest at once, otherwise
    /// the clock jumps to `time`; with no deadline and nothing pending it cannot rest.
    bool WaitForEvent(double time) override;
    /// Scripted input pending; always true while resting is not allowed.
    bool HasPendingEvents() override { return !_allowsRest || !_pending.empty(); }

    /// Lets a frame loop rest on this backend, as it does on a real one; off by default, so
    /// headless runs keep their fixed step.
    void SetAllowsRest(bool allow) { _allowsRest = allow; }
    /// Times the clock jumped through WaitForEvent.
    int Rests() const { return _rests; }

    /// Moves the manual clock forward.
    void Advance(double seconds) { _now += seconds; }
    void RequestQuit() { _quit = true; }

    // Scripted input, delivered with the next frame. Positions are screen pixels, origin bottom left.
    void TouchDown(Vec2 position, int fingerId = 0);
    void TouchMove(Vec2 position, int fingerId = 0);
    void TouchUp(Vec2 position, int fingerId = 0);
    void MouseButton(int button, bool down, Vec2 position);
    void MouseMove(Vec2 position);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    /// KeyDown now and KeyUp one frame later.
    void KeyPress(KeyCode key);
    /// Delivers `action` at the start of the frame `framesFromNow` frames ahead (0: the next one).
    void Schedule(int framesFromNow, std::function<void(InputState&)> action);

private:
    struct Pending {
        int frames;
        std::function<void(InputState&)> action;
    };
    double _now = 0;
    bool _quit = false;
    bool _allowsRest = false;
    int _rests = 0;
    std::deque<Pending> _pending;
};

}  // namespace cascade
