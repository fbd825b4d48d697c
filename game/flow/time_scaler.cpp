#include "game/flow/time_scaler.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace cascade {

namespace {
// Over the game's interface, under the advertisements and their notes.
constexpr int kSignSortingOrder = 500;
const Vec2 kSignSize{620, 170};
}  // namespace

void TimeScaler::Start() {
    scale = 1;
}

void TimeScaler::Update() {
    if (Input::GetKeyDown(KeyCode::Space)) {
        scale = std::abs(scale - 1) < 0.5f ? 0.0f : 1.0f;
        Time::SetTimeScale(scale);
        ShowSign(scale == 0);
    }
}

bool TimeScaler::SignShown() const {
    GameObject* sign = _sign.Get();
    return sign && sign->ActiveSelf();
}

void TimeScaler::ShowSign(bool shown) {
    GameObject* sign = _sign.Get();
    if (!sign) {
        if (!shown) return;
        // Built on first use, in the scene the tool runs in: a pill with the pause bars and a word.
        const UiStyle& style = UiStyle::Default();
        Canvas& canvas = Widgets::CreateCanvas(GetGameObject().GetScene(), "Paused sign", 2960, kSignSortingOrder);
        Image& pill = Widgets::CreatePanel(canvas.GetTransform(), kSignSize, style.panel, kSignSize.y / 2);
        // Above the middle, where the board and the hints rarely reach.
        Widgets::Place(pill.GetRectTransform(), {0.5f, 0.5f}, {0, 560}, kSignSize);
        pill.SetRaycastTarget(false);
        for (float x : {-190.0f, -140.0f}) {
            Image& bar = Widgets::CreatePanel(pill.GetTransform(), {30, 84}, style.accent, 15, false);
            Widgets::Place(bar.GetRectTransform(), {0.5f, 0.5f}, {x, 0}, {30, 84});
            bar.SetRaycastTarget(false);
        }
        Text& label = Widgets::CreateLabel(pill.GetTransform(), "Paused", 84, style.text, TextAnchor::MiddleLeft);
        Widgets::Place(*label.GetGameObject().GetComponent<RectTransform>(), {0.5f, 0.5f}, {75, 0}, {330, 130});
        label.SetBestFit(true);
        label.SetRaycastTarget(false);
        sign = &canvas.GetGameObject();
        _sign = Ref<GameObject>(sign);
    }
    sign->SetActive(shown);
}

void TimeScaler::OnDestroy() {
    if (GameObject* sign = _sign.Get()) Destroy(sign);
}

}  // namespace cascade
