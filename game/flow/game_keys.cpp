#include "game/flow/game_keys.h"

#include "engine/platform/input.h"
#include "engine/publisher/ad_panel.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "game/ui/level_ui.h"
#include "game/ui/ui_panels.h"

namespace cascade {
namespace {

template <typename T>
std::vector<T*> FindEverywhere(const Scene& scene) {
    std::vector<T*> found = scene.FindComponents<T>();
    if (SceneManager* scenes = SceneManager::Main()) {
        std::vector<T*> kept = scenes->PersistentScene().FindComponents<T>();
        found.insert(found.end(), kept.begin(), kept.end());
    }
    return found;
}

template <typename Panel>
bool RaiseClosed(const Scene& scene) {
    for (Component* component : FindEverywhere<Component>(scene))
        if (auto* panel = dynamic_cast<Panel*>(component); panel && !component->Destroyed()) {
            panel->Closed();
            return true;
        }
    return false;
}

}  // namespace

void GameKeys::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    if (!CloseOpenPanel()) OpenSettings();
}

bool GameKeys::CloseOpenPanel() {
    const Scene& scene = GetGameObject().GetScene();
    for (AdPanel* ad : FindEverywhere<AdPanel>(scene))
        if (!ad->Closed()) {
            // An advertisement closes only when its close button is there.
            if (ad->CanClose()) ad->Close();
            return true;
        }
    // The panels close themselves as a touch outside them would.
    return RaiseClosed<IRateUsUI>(scene) || RaiseClosed<IGameSettingsUI>(scene);
}

void GameKeys::OpenSettings() {
    for (LevelUI* hud : GetGameObject().GetScene().FindComponents<LevelUI>())
        if (Button* button = hud->settingsButton.Get(); button && button->IsInteractable()) button->Clicked();
}

}  // namespace cascade
