#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace cascade {

class GameObject;

/// A development tool: the space key stops game time, and starts it again. Waits and
/// animations in game time stand still while it is stopped, and a "Paused" sign says so. It
/// writes the time scale only when the key is pressed, so a pause window that stopped time is
/// not undone the next frame.
class TimeScaler final : public Component {
public:
    float Scale() const { return scale; }
    /// Whether the sign of its own pause is on screen.
    bool SignShown() const;

    float scale = 1;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowSign(bool shown);

    Ref<GameObject> _sign;
};

}  // namespace cascade
