/*
 * Follows one finger per gesture, so that a second touch cannot bend the drag. BeginGesture picks
 * the finger, after which HasInput and ScreenPosition answer for its id until HasInput finds it
 * gone.
 */
#include "game/input/mobile_input.h"

#include "engine/platform/input.h"

namespace cascade {

MobileInput::MobileInput(Camera* mainCamera, CancellationToken ct)
    : SwipeInput(mainCamera, std::move(ct), kThresholds) {
    StartLoops();
}

void MobileInput::BeginGesture() {
    _finger.reset();
    for (int i = 0; i < Input::TouchCount(); ++i) {
        Touch touch = Input::GetTouch(i);
        bool lifting = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        // A lifting touch is taken just as a stand-by: the first one holds until a touch still
        // down replaces it.
        if (!_finger || !lifting) _finger = touch.fingerId;
        if (!lifting) return;
    }
}

// `_finger` must be set, since it is dereferenced unchecked.
std::optional<Touch> MobileInput::GestureTouch() const {
    for (int i = 0; i < Input::TouchCount(); ++i)
        if (Touch touch = Input::GetTouch(i); touch.fingerId == *_finger) return touch;
    return std::nullopt;
}

bool MobileInput::HasInput() const {
    if (!_finger) return Input::TouchCount() > 0;
    if (GestureTouch()) return true;
    // The gesture's finger has gone: the next gesture may begin with any finger.
    _finger.reset();
    return false;
}

Vec2 MobileInput::ScreenPosition() const {
    if (_finger)
        if (std::optional<Touch> touch = GestureTouch()) return touch->position;
    return Input::GetTouch(0).position;
}

}  // namespace cascade
