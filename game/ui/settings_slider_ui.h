#pragma once

#include <memory>
#include <vector>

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
class Preferences;

/// The settings slide-out: the sound, vibration and motion toggles fly out of their parent's
/// origin to their places and back in when the panel closes. Vibration turns haptics on or off
/// and stores the choice under "Vibration"; sound and motion are the player's preferences, which
/// store and apply themselves. While it is open no swipe reaches the board; a press anywhere on
/// the panel outside the toggles closes it.
class SettingsSliderUI final : public Component, public IGameSettingsUI, public IPointerDownHandler {
public:
    /// The stored choice: 1 haptics on, 0 off; absent means on.
    static constexpr const char* VibrationKey = "Vibration";

    // Set by the template's builder.
    Ref<CustomToggle> soundButton;  ///< on: sound; off: every sound muted
    Ref<CustomToggle> vibrationButton;
    Ref<CustomToggle> motionButton;  ///< on: full motion; off: reduced motion
    float time = 0.2f;   ///< seconds of the fly-out and the fly-in
    float delay = 0.1f;  ///< kept; nothing reads it

    /// Without `preferences` the sound and motion toggles are left out.
    void Construct(IHaptics& vibrator, IInput& input, KeyValueStore& store,
                   Preferences* preferences = nullptr);

    /// Unlocks the input at once, flies the toggles in and then destroys the panel.
    void Hide() override;
    void OnPointerDown(PointerEventData& eventData) override;

protected:
    void Inject(const Services& services) override;
    void Start() override;

private:
    void OnVibrationClicked(bool value);
    void OnSoundClicked(bool value);
    void OnMotionClicked(bool value);
    /// The toggles the panel shows, top to bottom.
    std::vector<CustomToggle*> Shown() const;

    IHaptics* _vibrator = nullptr;
    IInput* _input = nullptr;
    KeyValueStore* _store = nullptr;
    Preferences* _preferences = nullptr;
    HeldInputLock _restriction;  ///< from Construct until Hide, or until the panel goes
    Connection _vibrationChanged, _soundChanged, _motionChanged;
    /// The preferences changed elsewhere (a key) while the panel is open.
    Connection _soundHeard, _motionHeard;
    std::vector<Sequence> _flights;
    bool _hiding = false;
};

/// Moves a control (the sequence dies with `owner`) from its parent's origin to where it stands, growing from
/// nothing; the control accepts input again once it has arrived. Used by the slide-outs.
Sequence FlyOut(Component& owner, Component& control, float time);
/// The way back: to the parent's origin, shrinking to nothing.
Sequence FlyIn(Component& owner, Component& control, float time);

}  // namespace cascade
