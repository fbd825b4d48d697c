/*
 * Drives a settings panel with a vibration toggle and a debug button that slide out on Start and
 * back in on Hide. Construct comes first: it supplies the services Start and the handlers use, and
 * takes the input lock that Hide releases. A press on the panel just raises Closed; the flight
 * back and the destruction begin when something calls Hide.
 */
#include "game/ui/settings_slider_debug_ui.h"

#include "engine/haptics/haptics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/toggle.h"
#include "game/input/input.h"
#include "game/input/input_restriction.h"
#include "game/ui/settings_slider_ui.h"
#include "game/ui/ui_factory.h"

namespace cascade {

void SettingsSliderDebugUI::Inject(const Services& services) {
    Construct(services.Get<IHaptics>(), services.Get<IUIFactory>(), services.Get<IInput>(),
              services.Get<KeyValueStore>());
}

void SettingsSliderDebugUI::Construct(IHaptics& vibrator, IUIFactory& uiFactory, IInput& input,
                                      KeyValueStore& store) {
    _vibrator = &vibrator;
    _uiFactory = &uiFactory;
    _input = &input;
    _store = &store;
    _restriction = HeldInputLock(input);
}

void SettingsSliderDebugUI::Start() {
    CustomToggle* toggle = vibrationButton.Get();
    Button* debug = debugButton.Get();
    if (toggle && toggle->GetToggle()) {
        _vibrationChanged =
            toggle->GetToggle()->ValueChanged.Subscribe([this](bool value) { OnVibrationClicked(value); });
        // Set without notifying because the handler is already subscribed: a notifying set would
        // write the store and raise VibrationClicked merely by opening the panel.
        toggle->SetIsOnWithoutNotify(_vibrator && _vibrator->Enabled());
        toggle->GetToggle()->SetInteractable(false);
    }
    if (debug) {
        _debugClicked = debug->Clicked.Subscribe([this] { OnDebugClicked(); });
        debug->SetInteractable(false);
        _debugFly = FlyOut(*this, *debug, time);
    }
    // The toggle follows the debug button out.
    if (toggle) _toggleFly = FlyOut(*this, *toggle, time).PrependInterval(time);
}

void SettingsSliderDebugUI::OnVibrationClicked(bool value) {
    if (_vibrator) _vibrator->SetEnabled(value);
    if (_store) _store->SetInt(SettingsSliderUI::VibrationKey, value ? 1 : 0);
    VibrationClicked.Raise();
}

void SettingsSliderDebugUI::OnDebugClicked() {
    if (_uiFactory) _uiFactory->GetDebugWindow();
}

void SettingsSliderDebugUI::OnPointerDown(PointerEventData&) {
    Closed.Raise();
}

void SettingsSliderDebugUI::Hide() {
    if (_hiding || Destroyed()) return;
    _hiding = true;
    _restriction.Release();
    CustomToggle* toggle = vibrationButton.Get();
    Button* debug = debugButton.Get();
    if (toggle && toggle->GetToggle()) toggle->GetToggle()->SetInteractable(false);
    if (debug) debug->SetInteractable(false);
    // A fly-out still running would move the same transforms as the fly-in and make its control
    // interactable again on arrival.
    _debugFly.Kill();
    _toggleFly.Kill();
    GameObject* panel = &GetGameObject();
    if (toggle) _toggleFly = FlyIn(*this, *toggle, time);
    // The debug button lands last, so its completion ends the panel: with the defaults the toggle
    // is in at 0.2 s and the button at 0.1 + 0.2 = 0.3 s.
    if (debug)
        _debugFly = FlyIn(*this, *debug, time).PrependInterval(delay).OnComplete([panel] {
            cascade::Destroy(panel);
        });
    else
        cascade::Destroy(panel);
}

}  // namespace cascade
