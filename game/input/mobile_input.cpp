#include "game/input/mobile_input.h"

#include "engine/platform/input.h"

namespace cascade {

MobileInput::MobileInput(Camera* mainCamera, CancellationToken ct)
    : SwipeInput(mainCamera, std::move(ct), kThresholds) {
    StartLoops();
}

bool MobileInput::HasInput() const {
    return Input::TouchCount() > 0;
}

Vec2 MobileInput::ScreenPosition() const {
    return Input::GetTouch(0).position;
}

}  // namespace cascade
