#pragma once

#include <string>
#include <vector>

#include "engine/core/vector.h"

namespace cascade {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen. Positions are screen pixels with the origin at the bottom left and
/// y growing upwards, the same space as the camera's screen points and the interface.
struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  ///< moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// clang-format off
enum class KeyCode {
    Unknown, Up, Down, Left, Right, W, A, S, D, R, P, T, M, Space, Enter, Escape, Backspace, Tab,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Z, Y, G, H, V, O, U, Control, Plus, Minus, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8,
    Count
};
// clang-format on

/// The input of the current frame, as the platform delivered it before the frame began, read from
/// the current frame context's InputState.
class Input {
public:
    static int TouchCount();
    /// The touch at an index in [0, TouchCount()).
    static Touch GetTouch(int index);

    /// Mouse buttons: 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 MousePosition();
    /// Wheel steps this frame: positive away from the user (up), negative towards.
    static int MouseScroll();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKeyDown();
};

/// What backends write to. Events between two frames are applied in the order they came; the
/// "down" and "up" flags of a frame are cleared when the next frame begins.
class InputState {
public:
    /// The current frame context's input (FrameContext): what Input reads and backends write to.
    static InputState& Current();
    /// Makes `state` current and returns the one that was; FrameContext::Scope calls it.
    static InputState& MakeCurrent(InputState& state);

    /// The mouse's left button also acts as finger 0, so touch code works with a mouse.
    void SetMouseSimulatesTouch(bool on) { _mouseAsTouch = on; }
    bool MouseSimulatesTouch() const { return _mouseAsTouch; }

    /// Ages the previous frame: ended touches go, began ones become stationary, flags clear.
    void BeginFrame();

    void TouchDown(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchUp(int fingerId, Vec2 position, bool canceled = false);
    void MouseMove(Vec2 position);
    void MouseButton(int button, bool down, Vec2 position);
    /// Wheel steps since the frame began (positive up).
    void MouseWheel(int steps);
    void KeyChange(KeyCode key, bool down);
    /// Everything up, as when the window loses focus.
    void ReleaseAll();
    void Reset();

    /// Nothing came since the frame began and nothing is held: no finger, button or key down.
    /// A loop may rest only when its input is idle.
    bool Idle() const;

private:
    friend class Input;
    static constexpr int kButtons = 3;
    static constexpr int kMouseFinger = 0;

    std::vector<Touch> _touches;
    Vec2 _mouse;
    bool _button[kButtons] = {};
    bool _buttonDown[kButtons] = {};
    bool _buttonUp[kButtons] = {};
    bool _key[int(KeyCode::Count)] = {};
    bool _keyDown[int(KeyCode::Count)] = {};
    bool _keyUp[int(KeyCode::Count)] = {};
    int _scroll = 0;
    bool _mouseAsTouch = true;
    bool _changed = false;  // an event arrived since BeginFrame
};

}  // namespace cascade
