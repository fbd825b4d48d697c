/*
 * Runs frames without a window: time moves only when told to, and input comes from a queue of
 * closures. The touch, mouse and key methods go through Schedule, and PumpEvents later applies the
 * due entries to the InputState, so one PumpEvents call counts as one frame.
 */
#include "engine/platform/headless_backend.h"

#include <algorithm>
#include <limits>

#include "engine/platform/screen.h"

namespace cascade {

HeadlessBackend::HeadlessBackend(int width, int height) { Screen::Set(width, height); }

void HeadlessBackend::PumpEvents(InputState& input) {
    // Actions due now run in the order they were queued; later ones count down a frame.
    std::deque<Pending> later;
    // An entry stored with 2 waits through two pumps (2 to 1, 1 to 0) and runs in the third.
    for (auto& p : _pending) {
        if (p.frames <= 0) p.action(input);
        else later.push_back({p.frames - 1, std::move(p.action)});
    }
    _pending = std::move(later);
}

void HeadlessBackend::WaitUntil(double time) { _now = std::max(_now, time); }

bool HeadlessBackend::WaitForEvent(double time) {
    if (!_allowsRest) return false;
    // Pending input ends the rest without moving the clock or counting a rest, even if it is due
    // several frames ahead.
    if (!_pending.empty()) return true;
    if (!(time < std::numeric_limits<double>::infinity())) return false;
    _now = std::max(_now, time);
    ++_rests;
    return true;
}

void HeadlessBackend::Schedule(int framesFromNow, std::function<void(InputState&)> action) {
    _pending.push_back({std::max(0, framesFromNow), std::move(action)});
}

void HeadlessBackend::TouchDown(Vec2 p, int id) { Schedule(0, [=](InputState& s) { s.TouchDown(id, p); }); }
void HeadlessBackend::TouchMove(Vec2 p, int id) { Schedule(0, [=](InputState& s) { s.TouchMove(id, p); }); }
void HeadlessBackend::TouchUp(Vec2 p, int id) { Schedule(0, [=](InputState& s) { s.TouchUp(id, p); }); }
void HeadlessBackend::MouseButton(int b, bool down, Vec2 p) {
    Schedule(0, [=](InputState& s) { s.MouseButton(b, down, p); });
}
void HeadlessBackend::MouseMove(Vec2 p) { Schedule(0, [=](InputState& s) { s.MouseMove(p); }); }
void HeadlessBackend::KeyDown(KeyCode k) { Schedule(0, [=](InputState& s) { s.KeyChange(k, true); }); }
void HeadlessBackend::KeyUp(KeyCode k) { Schedule(0, [=](InputState& s) { s.KeyChange(k, false); }); }
// The release waits one more pump, so one whole frame sees the key held.
void HeadlessBackend::KeyPress(KeyCode k) {
    KeyDown(k);
    Schedule(1, [=](InputState& s) { s.KeyChange(k, false); });
}

}  // namespace cascade
