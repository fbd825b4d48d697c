/*
 * Resolves a name to a control by searching the scenes afresh on each call; nothing is remembered
 * between calls. Find gathers candidates for the name and lets Topmost drop the unusable ones and
 * pick the front one. TouchPoint asks Find first, then runs the same selection over toggles, and
 * only then falls back to the settings slide-out for "close".
 */
#include "game/flow/named_buttons.h"

#include <vector>

#include "engine/publisher/ad_panel.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/ui/game_settings_window_ui.h"
#include "game/ui/level_ui.h"
#include "game/ui/rate_us_ui.h"
#include "game/ui/reward_button.h"
#include "game/ui/settings_slider_ui.h"

namespace cascade {
namespace {

// The cast matters: std::tolower is undefined for negative values, which a plain char may hold for
// bytes beyond ASCII.
std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The persistent scene's components come last, so on equal canvas orders Topmost prefers them to
// the active scene's.
template <typename T>
std::vector<T*> Everywhere(const SceneManager& scenes) {
    std::vector<T*> found = scenes.ActiveScene().FindComponents<T>();
    std::vector<T*> kept = scenes.PersistentScene().FindComponents<T>();
    found.insert(found.end(), kept.begin(), kept.end());
    return found;
}

// The walk goes on to the root, so the outermost canvas decides: a canvas of order 5 nested in one
// of order 1 counts as 1. Without any canvas the order is 0.
int CanvasOrder(const Component& component) {
    int order = 0;
    for (const Transform* t = &component.GetTransform(); t; t = t->Parent())
        if (Canvas* canvas = t->GetGameObject().GetComponent<Canvas>()) order = canvas->SortingOrder();
    return order;
}

// Accepts null, since panels may hand over button references that are not set. The RectTransform
// is required because TouchPoint reads it without a check.
bool Shown(Selectable* control) {
    return control && control->IsInteractable() && control->GetGameObject().GetComponent<RectTransform>();
}

/// The topmost of the candidates: the highest canvas, then the latest in the hierarchy.
template <typename T>
T* Topmost(const std::vector<T*>& candidates) {
    T* best = nullptr;
    int bestOrder = 0;
    for (T* button : candidates) {
        if (!Shown(button)) continue;
        int order = CanvasOrder(*button);
        // With >= a later candidate wins a tie: orders 1, 3, 3 give the third.
        if (!best || order >= bestOrder) best = button, bestOrder = order;
    }
    return best;
}

}  // namespace

Button* NamedButtons::Find(const SceneManager& scenes, const std::string& name) {
    const std::string wanted = Lower(name);
    std::vector<Button*> candidates;
    if (wanted == "close") {
        // An advertisement that cannot be closed yet offers no candidate. All kinds of close
        // button go into one list, so canvas order decides between them.
        for (AdPanel* ad : Everywhere<AdPanel>(scenes))
            if (!ad->Closed() && ad->CanClose()) candidates.push_back(&ad->CloseButton());
        for (RateUsUI* rate : Everywhere<RateUsUI>(scenes)) candidates.push_back(rate->closeButton.Get());
        for (GameSettingsWindowUI* window : Everywhere<GameSettingsWindowUI>(scenes))
            candidates.push_back(window->closeButton.Get());
    } else if (wanted == "reward") {
        for (RewardButton* reward : Everywhere<RewardButton>(scenes))
            candidates.push_back(reward->button.Get());
    } else if (wanted == "restart" || wanted == "settings") {
        for (LevelUI* hud : Everywhere<LevelUI>(scenes))
            candidates.push_back(wanted == "restart" ? hud->restartButton.Get() : hud->settingsButton.Get());
    } else if (wanted.size() == 5 && wanted.starts_with("star") && wanted[4] >= '1' && wanted[4] <= '9') {
        // "star3" becomes index 2. The name may go up to "star9", so the index is checked against
        // the stars each panel really has.
        size_t index = size_t(wanted[4] - '1');
        for (RateUsUI* rate : Everywhere<RateUsUI>(scenes))
            if (index < rate->stars.size()) candidates.push_back(rate->stars[index].Get());
    } else {
        // "play" finds objects named "Play" or "PlayButton". The special names above never get
        // here, so an object merely called "Close" is not matched.
        for (Button* button : Everywhere<Button>(scenes)) {
            std::string own = Lower(button->GetGameObject().Name());
            if (own == wanted || own == wanted + "button") candidates.push_back(button);
        }
    }
    return Topmost(candidates);
}

std::optional<Vec2> NamedButtons::TouchPoint(const SceneManager& scenes, const std::string& name) {
    // Find returns only buttons that passed Shown, so the RectTransform is there.
    if (Button* button = Find(scenes, name))
        return button->GetGameObject().GetComponent<RectTransform>()->WorldRect().Center();
    // A toggle by its object's name, with or without "Toggle": "sound" is the slide-out's SoundToggle.
    const std::string wanted = Lower(name);
    std::vector<Toggle*> toggles;
    for (Toggle* toggle : Everywhere<Toggle>(scenes)) {
        std::string own = Lower(toggle->GetGameObject().Name());
        if (own == wanted || own == wanted + "toggle") toggles.push_back(toggle);
    }
    if (Toggle* toggle = Topmost(toggles))
        return toggle->GetGameObject().GetComponent<RectTransform>()->WorldRect().Center();
    // Reached only when no usable button or toggle answered to "close", so an open window's own
    // button goes first.
    if (Lower(name) == "close")
        for (SettingsSliderUI* slider : Everywhere<SettingsSliderUI>(scenes))
            if (auto* rect = slider->GetGameObject().GetComponent<RectTransform>();
                rect && !slider->Destroyed()) {
                // Halfway across and a tenth of the height in from the rect's y: an area at (100,
                // 0) of 400 by 1000 gives (300, 100).
                Rect area = rect->WorldRect();
                return Vec2{area.x + area.width * 0.5f, area.y + area.height * 0.1f};
            }
    return std::nullopt;
}

}  // namespace cascade
