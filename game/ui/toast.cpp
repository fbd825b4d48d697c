/*
 * Shows a short message that animates and removes itself. Show builds the pill and its label and
 * hands both to the component; each Update then works out scale and opacity from _elapsed alone
 * and destroys the object once kSeconds have passed. Since no other animation state exists,
 * resetting _elapsed replays the whole note.
 */
#include "game/ui/toast.h"

#include <algorithm>

#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/tween/ease.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/ui/panel_templates.h"

namespace cascade {

namespace {
constexpr float kPopSeconds = 0.2f;
constexpr float kFadeSeconds = 0.3f;
const Vec2 kSize{760, 140};
}  // namespace

Toast& Toast::Show(Transform& parent, const std::string& text, Vec2 position) {
    const panel_templates::Look& look = panel_templates::Look::Default();
    RectTransform& rect = Widgets::CreateObject("Toast", parent);
    Widgets::Place(rect, {0.5f, 0}, position, kSize);
    Toast& toast = rect.GetGameObject().AddComponent<Toast>();
    Image& pill = Widgets::CreatePanel(rect.GetTransform(), kSize, look.panel, kSize.y / 2);
    Widgets::Stretch(pill.GetRectTransform());
    pill.SetRaycastTarget(false);
    Text& label = Widgets::CreateLabel(pill.GetTransform(), text, 60);
    Widgets::Stretch(*label.GetGameObject().GetComponent<RectTransform>(), 20);
    label.SetBestFit(true);
    label.SetMinFontSize(36);
    label.SetRaycastTarget(false);
    // Update and Message use both pointers without a null check, so a Toast has to be made through
    // Show.
    toast._pill = &pill;
    toast._text = &label;
    // Matches the scale Update computes at time zero, so the first frame does not jump.
    pill.GetTransform().SetLocalScale(Vec3{0.8f, 0.8f, 1});
    return toast;
}

const std::string& Toast::Message() const {
    return _text->GetText();
}

void Toast::Update() {
    FrameDemand::NextFrame();  // it pops and fades on the clock
    // Real time: the note must go even while game time stands still.
    _elapsed += Time::UnscaledDeltaTime();
    if (_elapsed >= kSeconds) {
        Destroy(&GetGameObject());
        return;
    }
    float pop = 0.8f + 0.2f * Evaluate(Ease::OutBack, std::min(1.0f, _elapsed / kPopSeconds));
    // Stays at 1 until the last 0.3 s: at 1.85 s it is (2.0 - 1.85) / 0.3 = 0.5.
    float fade = std::clamp((kSeconds - _elapsed) / kFadeSeconds, 0.0f, 1.0f);
    _pill->GetTransform().SetLocalScale(Vec3{pop, pop, 1});
    Color color = _pill->GetColor();
    color.a = fade;
    _pill->SetColor(color);
    Color ink = _text->GetColor();
    ink.a = fade;
    _text->SetColor(ink);
}

}  // namespace cascade
