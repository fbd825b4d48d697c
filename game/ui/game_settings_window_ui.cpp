/*
 * Pauses the game for as long as the window lives and turns its buttons and touches into events.
 * Nothing here closes the window by itself: whoever listens to Closed has to call Hide, which
 * restarts time, releases the idle hold and destroys the object.
 */
#include "game/ui/game_settings_window_ui.h"

#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"

namespace cascade {

void GameSettingsWindowUI::Awake() {
    if (Button* b = closeButton.Get()) _close = b->Clicked.Subscribe([this] { OnCloseClicked(); });
    if (Button* b = soundButton.Get()) _sound = b->Clicked.Subscribe([this] { OnSoundClicked(); });
    if (Button* b = vibrationButton.Get())
        _vibration = b->Clicked.Subscribe([this] { OnVibrationClicked(); });
    Time::SetTimeScale(0);
    _idle = IdleHold(true);
}

void GameSettingsWindowUI::OnCloseClicked() {
    Closed.Raise();
}

void GameSettingsWindowUI::OnSoundClicked() {
    SoundClicked.Raise();
}

void GameSettingsWindowUI::OnVibrationClicked() {
    VibrationClicked.Raise();
}

void GameSettingsWindowUI::OnPointerDown(PointerEventData&) {
    Closed.Raise();
}

void GameSettingsWindowUI::Hide() {
    Time::SetTimeScale(1);
    // Keeps OnDestroy from setting the time scale again later, which could undo a pause that began
    // after Hide.
    _resumed = true;
    _idle.Release();
    cascade::Destroy(&GetGameObject());
}

void GameSettingsWindowUI::OnDestroy() {
    if (!_resumed) Time::SetTimeScale(1);
}

}  // namespace cascade
