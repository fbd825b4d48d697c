#pragma once

#include "engine/scene/component.h"

namespace cascade {

/// A development tool: the space key stops game time, and starts it again. Waits and
/// animations in game time stand still while it is stopped. It writes the time scale only when
/// the key is pressed, so a pause window that stopped time is not undone the next frame.
class TimeScaler final : public Component {
public:
    float Scale() const { return scale; }

    float scale = 1;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace cascade
