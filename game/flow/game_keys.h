#pragma once

#include "engine/scene/component.h"

namespace cascade {

/// The desktop's keys for what a phone does with touches: Escape closes the open advertisement
/// or panel, and with none open presses the HUD's settings button.
class GameKeys final : public Component {
protected:
    void Update() override;

private:
    /// Closes the topmost thing that takes Escape; false when nothing was open.
    bool CloseOpenPanel();
    void OpenSettings();
};

}  // namespace cascade
