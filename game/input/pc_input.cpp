/*
 * Feeds the left mouse button and the mouse position to the shared swipe loops, started once
 * construction is done.
 */
#include "game/input/pc_input.h"

#include "engine/platform/input.h"

namespace cascade {

PCInput::PCInput(Camera* mainCamera, CancellationToken ct)
    : SwipeInput(mainCamera, std::move(ct), kThresholds) {
    StartLoops();
}

bool PCInput::HasInput() const {
    return Input::GetMouseButton(0);
}

Vec2 PCInput::ScreenPosition() const {
    return Input::MousePosition();
}

}  // namespace cascade
