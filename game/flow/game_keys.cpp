/*
 * Turns Escape into the touch it stands for, trying targets in a fixed order: a visible close
 * button, an open advertisement, the settings slide-out, and last the settings button.
 * CloseOpenPanel() returns true when the key has been used up, and only a false lets Update() open
 * the settings.
 */
#include "game/flow/game_keys.h"

#include "engine/platform/input.h"
#include "engine/publisher/ad_panel.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "game/flow/named_buttons.h"
#include "game/ui/settings_slider_ui.h"

namespace cascade {

void GameKeys::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    if (!CloseOpenPanel()) OpenSettings();
}

bool GameKeys::CloseOpenPanel() {
    SceneManager* scenes = SceneManager::Main();
    if (!scenes) return false;
    if (Button* close = NamedButtons::Find(*scenes, "close")) {
        // Goes through the button's own click, so its usual handlers do the closing.
        close->Clicked();
        return true;
    }
    // An advertisement that cannot be closed yet keeps the key too.
    for (AdPanel* ad : scenes->PersistentScene().FindComponents<AdPanel>())
        if (!ad->Closed()) return true;
    for (AdPanel* ad : scenes->ActiveScene().FindComponents<AdPanel>())
        if (!ad->Closed()) return true;
    // The slide-out has no close button: a touch outside its controls closes it.
    for (SettingsSliderUI* slider : scenes->ActiveScene().FindComponents<SettingsSliderUI>())
        if (!slider->Destroyed()) {
            // Only the first slider still alive is closed, and the key press ends there.
            slider->Closed();
            return true;
        }
    return false;
}

void GameKeys::OpenSettings() {
    if (SceneManager* scenes = SceneManager::Main())
        if (Button* settings = NamedButtons::Find(*scenes, "settings")) settings->Clicked();
}

}  // namespace cascade
