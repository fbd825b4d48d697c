#pragma once

#include "engine/scene/component.h"

namespace cascade {

class Preferences;

/// The desktop's keys for what a phone does with touches: Escape closes the open advertisement
/// or panel, and with none open presses the HUD's settings button; R presses the restart button,
/// only while a finger could (it is on and nothing covers it); M switches the sound on or off.
class GameKeys final : public Component {
protected:
    void Inject(const Services& services) override;
    void Update() override;

private:
    /// Closes the topmost thing that takes Escape; false when nothing was open.
    bool CloseOpenPanel();
    void OpenSettings();
    void Restart();
    void ToggleSound();

    Preferences* _preferences = nullptr;
};

}  // namespace cascade
