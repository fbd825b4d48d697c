/*
 * Turns raw input events into the state of one frame and answers the static queries of Input from
 * whichever InputState is current. Event methods change what is held, and beside it set "down" and
 * "up" flags and touch phases that last until BeginFrame. BeginFrame therefore has to run before a
 * frame's events are applied, or it would wipe them before any query sees them. With mouse
 * simulation on, the left button goes through the same touch methods as finger 0.
 */
#include "engine/platform/input.h"

#include <algorithm>

namespace cascade {

namespace {
InputState* g_current = nullptr;  // the default input until a frame context installs its own

InputState& DefaultInput() {
    static InputState state;
    return state;
}
}  // namespace

InputState& InputState::Current() {
    return g_current ? *g_current : DefaultInput();
}

// The state is kept by pointer, so it must outlive its time as the current one. Passing the
// returned reference back in restores the earlier state; when none was installed that is the
// shared default, so nesting works from the first call.
InputState& InputState::MakeCurrent(InputState& state) {
    InputState& previous = Current();
    g_current = &state;
    return previous;
}

int Input::TouchCount() {
    return int(InputState::Current()._touches.size());
}

// A bad index yields a default Touch, whose finger is 0 and whose phase is Began, so callers must
// go by TouchCount and not by the result.
Touch Input::GetTouch(int index) {
    auto& touches = InputState::Current()._touches;
    if (index < 0 || index >= int(touches.size())) return {};
    return touches[size_t(index)];
}

static bool ValidButton(int b) {
    return b >= 0 && b < 3;
}
bool Input::GetMouseButton(int b) {
    return ValidButton(b) && InputState::Current()._button[b];
}
bool Input::GetMouseButtonDown(int b) {
    return ValidButton(b) && InputState::Current()._buttonDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return ValidButton(b) && InputState::Current()._buttonUp[b];
}
Vec2 Input::MousePosition() {
    return InputState::Current()._mouse;
}

int Input::MouseScroll() {
    return InputState::Current()._scroll;
}
// Count is excluded because it is the size of the key arrays. Unknown passes, yet reads as up,
// since KeyChange refuses to set it.
static bool ValidKey(KeyCode k) {
    return int(k) >= 0 && k < KeyCode::Count;
}
bool Input::GetKey(KeyCode k) {
    return ValidKey(k) && InputState::Current()._key[int(k)];
}
bool Input::GetKeyDown(KeyCode k) {
    return ValidKey(k) && InputState::Current()._keyDown[int(k)];
}
bool Input::GetKeyUp(KeyCode k) {
    return ValidKey(k) && InputState::Current()._keyUp[int(k)];
}
bool Input::AnyKeyDown() {
    auto& s = InputState::Current();
    return std::any_of(std::begin(s._keyDown), std::end(s._keyDown), [](bool b) { return b; }) ||
           std::any_of(std::begin(s._buttonDown), std::end(s._buttonDown), [](bool b) { return b; });
}

void InputState::BeginFrame() {
    // Finished touches stay in the list until here, which gives the frame they ended in a chance
    // to see that phase.
    std::erase_if(_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    std::fill(std::begin(_buttonDown), std::end(_buttonDown), false);
    std::fill(std::begin(_buttonUp), std::end(_buttonUp), false);
    std::fill(std::begin(_keyDown), std::end(_keyDown), false);
    std::fill(std::begin(_keyUp), std::end(_keyUp), false);
    _scroll = 0;
    _changed = false;
}

bool InputState::Idle() const {
    auto none = [](const bool* flags, int n) {
        return std::none_of(flags, flags + n, [](bool b) { return b; });
    };
    // _changed covers events that leave nothing held, such as a mouse move or a key pressed and
    // released in one frame.
    return !_changed && _touches.empty() && none(_button, kButtons) && none(_key, int(KeyCode::Count));
}

void InputState::TouchDown(int fingerId, Vec2 position) {
    _changed = true;
    for (Touch& t : _touches)
        if (t.fingerId == fingerId) {
            // A finger that lifted and came down again within one frame starts afresh.
            t = {fingerId, position, {}, TouchPhase::Began};
            return;
        }
    _touches.push_back({fingerId, position, {}, TouchPhase::Began});
}

void InputState::TouchMove(int fingerId, Vec2 position) {
    _changed = true;
    for (Touch& t : _touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            // Moves within a frame add up: from x 10 to 14 and then to 20 gives a delta of 10, not
            // 6.
            t.deltaPosition += position - t.position;
            t.position = position;
            // Began survives a move in the same frame, so touch code does not miss the start of a
            // drag.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
}

void InputState::TouchUp(int fingerId, Vec2 position, bool canceled) {
    _changed = true;
    for (Touch& t : _touches)
        if (t.fingerId == fingerId) {
            t.deltaPosition += position - t.position;
            t.position = position;
            t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            return;
        }
}

void InputState::MouseMove(Vec2 position) {
    _changed = true;
    _mouse = position;
    if (_mouseAsTouch && _button[0]) TouchMove(kMouseFinger, position);
}

void InputState::MouseButton(int button, bool down, Vec2 position) {
    // The move comes before the button changes: a press causes no touch move, while a release
    // first drags finger 0 to its final position.
    MouseMove(position);
    // Only a real change sets a flag, so a repeated press is not a second "down". A press and
    // release within one frame leave both flags set and the button up.
    if (button < 0 || button >= kButtons || _button[button] == down) return;
    _button[button] = down;
    (down ? _buttonDown : _buttonUp)[button] = true;
    if (_mouseAsTouch && button == 0) {
        if (down)
            TouchDown(kMouseFinger, position);
        else
            TouchUp(kMouseFinger, position);
    }
}

void InputState::MouseWheel(int steps) {
    _changed = true;
    _scroll += steps;
}

void InputState::KeyChange(KeyCode key, bool down) {
    _changed = true;
    if (key == KeyCode::Unknown || !(int(key) >= 0 && key < KeyCode::Count) || _key[int(key)] == down) return;
    _key[int(key)] = down;
    (down ? _keyDown : _keyUp)[int(key)] = true;
}

void InputState::ReleaseAll() {
    // Releasing through MouseButton and KeyChange sets the "up" flags too. A simulated finger
    // becomes Ended here, and the loop over touches below leaves it so while canceling the rest.
    for (int b = 0; b < kButtons; ++b)
        if (_button[b]) MouseButton(b, false, _mouse);
    for (int k = 0; k < int(KeyCode::Count); ++k)
        if (_key[k]) KeyChange(KeyCode(k), false);
    for (Touch& t : _touches)
        if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
}

void InputState::Reset() {
    // The mouse simulation setting is configuration, not input, so it outlives the reset.
    bool mouseAsTouch = _mouseAsTouch;
    *this = InputState{};
    _mouseAsTouch = mouseAsTouch;
}

}  // namespace cascade
