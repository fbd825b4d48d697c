/*
 * A press of space turns a scale within half of 1 into 0, and any other into 1.
 */
#include "game/flow/time_scaler.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/input.h"

namespace cascade {

void TimeScaler::Start() {
    scale = 1;
}

void TimeScaler::Update() {
    if (Input::GetKeyDown(KeyCode::Space)) {
        scale = std::abs(scale - 1) < 0.5f ? 0.0f : 1.0f;
        Time::SetTimeScale(scale);
    }
}

}  // namespace cascade
