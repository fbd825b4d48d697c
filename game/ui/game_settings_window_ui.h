#pragma once

#include "engine/core/frame_demand.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/ui/ui_panels.h"

namespace cascade {

/// A modal settings window with close, sound and vibration buttons. The game is paused (time
/// scale 0), idle animations behind it standing still, from the moment the window is created
/// until it goes.
class GameSettingsWindowUI final : public Component, public IGameSettingsUI, public IPointerDownHandler {
public:
    // Set by the template's builder.
    Ref<Button> closeButton;
    Ref<Button> soundButton;
    Ref<Button> vibrationButton;

    /// Lets game time run again and destroys the window.
    void Hide() override;
    void OnPointerDown(PointerEventData& eventData) override;

protected:
    void Awake() override;
    /// A window that goes without Hide (its scene unloading) must not leave the game paused.
    void OnDestroy() override;

private:
    void OnCloseClicked();
    void OnSoundClicked();
    void OnVibrationClicked();

    Connection _close, _sound, _vibration;
    bool _resumed = false;
    IdleHold _idle;
};

}  // namespace cascade
