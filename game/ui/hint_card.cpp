/*
 * Builds a one-line hint card in code and runs it: Show sets the text and pops the card in, and
 * Hide raises Closed and destroys the object. The template's builder creates the widgets and
 * stores Refs to them in the component, whose methods skip any widget that is not there.
 */
#include "game/ui/hint_card.h"

#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/scene/template.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/levels/palette.h"
#include "game/levels/settings.h"
#include "game/ui/panel_templates.h"
#include "game/ui/safe_area.h"
#include "engine/ui/sprites.h"

namespace cascade {

void HintCard::Inject(const Services& services) {
    Settings* settings = services.Find<Settings>();
    Image* bar = accent.Get();
    if (!settings || !bar) return;
    // Without a palette, or with an empty one, the dot keeps the colour the builder gave it.
    if (const auto& colors = settings->BlockColors(); colors && !colors->Materials().empty())
        bar->SetColor(colors->Materials().front());
}

void HintCard::Show(const std::string& message) {
    if (Destroyed()) return;
    if (Text* label = text.Get()) label->SetText(message);
    if (Image* card = panel.Get()) {
        Transform& t = card->GetTransform();
        // The scale is put back to 0.85 on every call, so a card that is already open pops again;
        // OutBack overshoots 1 a little before it settles.
        t.SetLocalScale(Vec3{0.85f, 0.85f, 1});
        TweenScale(t, 1.0f, 0.25f).SetEase(Ease::OutBack);
    }
}

void HintCard::Hide() {
    if (Destroyed() || GetGameObject().Destroyed()) return;
    // Closed goes out before the destruction, so listeners still find the card and its message in
    // place.
    Closed.Raise();
    cascade::Destroy(&GetGameObject());
}

std::string HintCard::Message() const {
    const Text* label = text.Get();
    return label ? label->GetText() : std::string();
}

namespace hint_card {
namespace {

const Vec2 kMargin{60, 330};  ///< from the safe area's sides and its bottom edge
constexpr float kHeight = 210;

void Build(GameObject& object) {
    const panel_templates::Look& look = panel_templates::Look::Default();
    Widgets::Stretch(object.AddComponent<RectTransform>());
    RectTransform& content = Widgets::CreateObject("SafeArea", object.GetTransform());
    Widgets::Stretch(content);
    content.GetGameObject().AddComponent<SafeArea>();
    auto& card = object.AddComponent<HintCard>();

    // Across the width near the bottom: the board sits higher, the HUD at the top.
    Image& panel = Widgets::CreatePanel(content.GetTransform(), {100, kHeight}, look.panel, kHeight * 0.5f);
    panel.GetGameObject().SetName("HintCard");
    RectTransform& rect = panel.GetRectTransform();
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetPivot({0.5f, 0});
    // The anchors span the parent's width, so the x delta is relative to it: -2 * 60 = -120 leaves
    // 60 free at each side.
    rect.SetSizeDelta({-2 * kMargin.x, kHeight});
    rect.SetAnchoredPosition({0, kMargin.y});

    // A dot of the palette's colour at the start of the line: the game's one accent.
    RectTransform& dotRect = Widgets::CreateObject("Accent", rect.GetTransform());
    // Half the height, 105, is also the panel's corner radius, so the dot sits at the centre of
    // the rounded left end.
    Widgets::Place(dotRect, {0, 0.5f}, {kHeight * 0.5f, 0}, {56, 56});
    auto& dot = dotRect.GetGameObject().AddComponent<Image>();
    dot.SetSprite(Sprites::Circle());
    dot.SetPreserveAspect(true);
    dot.SetRaycastTarget(false);
    dot.SetColor(Color::FromRgb(0xFFE08A));

    Text& label = Widgets::CreateLabel(rect.GetTransform(), "", 68);
    RectTransform& labelRect = *label.GetGameObject().GetComponent<RectTransform>();
    Widgets::Stretch(labelRect, 24);
    // The text starts at 105 + 56 = 161; the dot ends at 105 + 28 = 133, which leaves a gap of 28.
    labelRect.SetOffsetMin({kHeight * 0.5f + 56, 24});
    label.SetBestFit(true);
    label.SetMinFontSize(36);
    label.SetOutline(look.outline, 0.05f);
    label.SetRaycastTarget(false);

    card.panel = Ref<Image>(panel);
    card.accent = Ref<Image>(dot);
    card.text = Ref<Text>(label);
}

}  // namespace

std::shared_ptr<cascade::Template> Template() {
    return std::make_shared<FunctionTemplate>("HintCard", [](GameObject& o) { Build(o); });
}

}  // namespace hint_card
}  // namespace cascade
