#pragma once

#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/sequence.h"
#include "engine/ui/event_system.h"
#include "game/ui/custom_toggle.h"
#include "game/input/input.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class IHaptics;
class KeyValueStore;

/// The settings slide-out: a vibration toggle flies out of its parent's origin to its place and
/// back in when the panel closes. Switching it turns haptics on or off and stores the choice
/// under "Vibration". While it is open no swipe reaches the board; a press anywhere on the panel
/// outside the toggle closes it.
class SettingsSliderUI final : public Component, public IGameSettingsUI, public IPointerDownHandler {
public:
    /// The stored choice: 1 haptics on, 0 off; absent means on.
    static constexpr const char* VibrationKey = "Vibration";

    // Set by the template's builder.
    Ref<CustomToggle> soundButton;  ///< not read by this panel
    Ref<CustomToggle> vibrationButton;
    float time = 0.2f;   ///< seconds of the fly-out and the fly-in
    float delay = 0.1f;  ///< not read by this panel

    void Construct(IHaptics& vibrator, IInput& input, KeyValueStore& store);

    /// Unlocks the input at once, flies the toggle in and then destroys the panel.
    void Hide() override;
    void OnPointerDown(PointerEventData& eventData) override;

protected:
    void Inject(const Services& services) override;
    void Start() override;

private:
    void OnVibrationClicked(bool value);

    IHaptics* _vibrator = nullptr;
    IInput* _input = nullptr;
    KeyValueStore* _store = nullptr;
    HeldInputLock _restriction;  ///< from Construct until Hide, or until the panel goes
    Connection _vibrationChanged;
    Sequence _fly;
    bool _hiding = false;
};

/// Moves a control (the sequence dies with `owner`) from its parent's origin to where it stands, growing from
/// nothing; the control accepts input again once it has arrived. Used by the slide-outs.
Sequence FlyOut(Component& owner, Component& control, float time);
/// The way back: to the parent's origin, shrinking to nothing.
Sequence FlyIn(Component& owner, Component& control, float time);

}  // namespace cascade
