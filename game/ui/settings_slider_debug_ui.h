#pragma once

#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/sequence.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/input/input.h"
#include "game/ui/custom_toggle.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class IHaptics;
class IUIFactory;
class KeyValueStore;

/// The development settings slide-out: the vibration toggle of the ordinary one, following a
/// debug button that opens the debug window.
class SettingsSliderDebugUI final : public Component, public IGameSettingsUI, public IPointerDownHandler {
public:
    // Set by the template's builder.
    Ref<CustomToggle> soundButton;  ///< not read by this panel
    Ref<CustomToggle> vibrationButton;
    Ref<Button> debugButton;
    float time = 0.2f;   ///< seconds of each fly-out and fly-in
    float delay = 0.1f;  ///< the debug button's wait before it flies in

    void Construct(IHaptics& vibrator, IUIFactory& uiFactory, IInput& input, KeyValueStore& store);

    /// Unlocks the input; the toggle flies in at once, the debug button after `delay`, and the
    /// panel goes when the debug button is in.
    void Hide() override;
    void OnPointerDown(PointerEventData& eventData) override;

protected:
    void Inject(const Services& services) override;
    void Start() override;

private:
    void OnVibrationClicked(bool value);
    void OnDebugClicked();

    IHaptics* _vibrator = nullptr;
    IUIFactory* _uiFactory = nullptr;
    IInput* _input = nullptr;
    KeyValueStore* _store = nullptr;
    HeldInputLock _restriction;  ///< from Construct until Hide, or until the panel goes
    Connection _vibrationChanged;
    Connection _debugClicked;
    Sequence _debugFly;
    Sequence _toggleFly;
    bool _hiding = false;
};

}  // namespace cascade
