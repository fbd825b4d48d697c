/*
 * Maps three keys to what a touch could do, by finding named buttons in the scenes and raising
 * their Clicked event. Escape first tries to close what is open and opens the settings only if
 * nothing took the key. Raising the event skips the touch path, so the restart key checks for
 * itself that nothing covers its button. A key whose target is not there does nothing.
 */
#include "game/flow/game_keys.h"

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/publisher/ad_panel.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/services.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/preferences.h"
#include "game/flow/named_buttons.h"
#include "game/ui/settings_slider_ui.h"

namespace cascade {

namespace {
// Looks through the persistent scene as well as the active one. A panel can still be found after
// it was closed, so Closed() decides, not its presence.
bool AnAdIsOpen(const SceneManager& scenes) {
    for (Scene* scene : {&scenes.PersistentScene(), &scenes.ActiveScene()})
        for (AdPanel* ad : scene->FindComponents<AdPanel>())
            if (!ad->Closed()) return true;
    return false;
}

/// Whether a touch on the middle of the button would reach it, and not a panel over it.
bool Uncovered(const SceneManager& scenes, Button& button) {
    // Asked first because the raycast below covers the active scene only and would miss an ad in
    // the persistent one.
    if (AnAdIsOpen(scenes)) return false;
    const Vec2 middle = button.GetGameObject().GetComponent<RectTransform>()->WorldRect().Center();
    std::vector<RaycastResult> hits = EventSystem::RaycastAll(scenes.ActiveScene(), middle);
    if (hits.empty()) return false;
    // Only the front hit counts, as a touch would go there. It may be a child of the button, such
    // as its label, so the walk goes up the parents until it meets the button or runs out.
    for (const Transform* t = &hits.front().gameObject->GetTransform(); t; t = t->Parent())
        if (t == &button.GetTransform()) return true;
    return false;
}
}  // namespace

void GameKeys::Inject(const Services& services) {
    // Find may give null; the sound key then does nothing.
    _preferences = services.Find<Preferences>();
}

void GameKeys::Update() {
    if (Input::GetKeyDown(KeyCode::M)) ToggleSound();
    if (Input::GetKeyDown(KeyCode::R)) Restart();
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    // True from CloseOpenPanel means the key is used up, even if nothing closed, so the settings
    // never open over an ad.
    if (!CloseOpenPanel()) OpenSettings();
}

void GameKeys::Restart() {
    SceneManager* scenes = SceneManager::Main();
    // Only a button that is on and shown is found.
    Button* restart = scenes ? NamedButtons::Find(*scenes, "restart") : nullptr;
    if (!restart || !Uncovered(*scenes, *restart)) {
        Log::Debug("R: the restart button cannot be pressed now");
        return;
    }
    restart->Clicked();
}

void GameKeys::ToggleSound() {
    if (_preferences) _preferences->SetSoundOn(!_preferences->SoundOn());
}

bool GameKeys::CloseOpenPanel() {
    SceneManager* scenes = SceneManager::Main();
    if (!scenes) return false;
    // A close button is tried before the ads are looked at, so a panel that offers one closes at
    // the first press.
    if (Button* close = NamedButtons::Find(*scenes, "close")) {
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
            // Sliders already destroyed are skipped, or a stale one would use up the key.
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
