/*
 * Builds the interface's objects in code. A template wraps one builder, which takes an object,
 * adds components and children to it, and hands references to those parts to the component that
 * drives them, such as LevelUI or ProgressBar. The root carries the canvas; the HUD and the bar
 * first stretch themselves and add a content column, then lay out from its edges with sizes from
 * the shared Look. Register publishes these three by path, while the segment's template reaches
 * the bar through its prefab field.
 */
#include "game/ui/ui_templates.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/levels/ui_config.h"
#include "game/ui/level_ui.h"
#include "game/ui/progress_bar.h"
#include "game/ui/progress_bar_node.h"
#include "game/ui/progress_bar_special_icon.h"
#include "game/ui/safe_area.h"
#include "game/ui/screen_layout.h"
#include "game/ui/ui_factory.h"
#include "game/ui/ui_sprites.h"

namespace cascade::ui_templates {

// Built on the first call and shared by reference from then on.
const Look& Look::Default() {
    static const Look look;
    return look;
}

namespace {

/// The panel's own object stretched over the root, holding a child kept in the safe area and,
/// in that, the game's column, where the panel's content goes.
Transform& SafeContent(GameObject& object) {
    // Adds the RectTransform itself, so a builder calls this first, on an object that has none
    // yet. Content goes under the returned column, while the panel's component stays on the outer
    // object.
    Widgets::Stretch(object.AddComponent<RectTransform>());
    return AddGameColumn(object.GetTransform());
}

// The lookup is dereferenced unchecked: the component's object must already have a RectTransform.
RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

// Only the alpha is replaced; red, green and blue stay those the new Shadow came with.
void AddSoftShadow(GameObject& object, float softness, Vec2 offset, float alpha) {
    auto& shadow = object.AddComponent<Shadow>();
    shadow.SetSoftness(softness);
    shadow.SetEffectDistance(offset);
    shadow.SetEffectColor(shadow.EffectColor().WithAlpha(alpha));
}

void BuildRoot(GameObject& root, const BuildContext& context) {
    root.AddComponent<RectTransform>();
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetSortingOrder(10);
    // The scene is searched first, so a root built where an event system exists adds no second
    // one.
    if (context.scene.FindComponents<EventSystem>(true).empty()) root.AddComponent<EventSystem>();
    RectTransform& safe = Widgets::CreateObject("SafeArea", root.GetTransform());
    Widgets::Stretch(safe);
    safe.GetGameObject().AddComponent<SafeArea>();
}

// The buttons and the caption share a centre line at hudTop, the swipe count hangs under the
// caption, and the stars sit apart at the bottom.
void BuildLevelHud(GameObject& object) {
    const Look& look = Look::Default();
    Transform& content = SafeContent(object);
    auto& hud = object.AddComponent<LevelUI>();
    float d = look.buttonDiameter;

    Button& settings = Widgets::CreateIconButton(content, Sprites::Icon::Gear, d, look.buttonColor);
    settings.GetGameObject().SetName("SettingsButton");
    // For a button 200 wide x is 100 + 50 = 150, which leaves 50 free at the column's side. The
    // restart button mirrors this from the right corner with a negative x.
    Widgets::Place(RectOf(settings), {0, 1}, {d * 0.5f + 50, -look.hudTop}, {d, d});
    Button& restart = Widgets::CreateIconButton(content, Sprites::Icon::Restart, d, look.buttonColor);
    restart.GetGameObject().SetName("RestartButton");
    Widgets::Place(RectOf(restart), {1, 1}, {-d * 0.5f - 50, -look.hudTop}, {d, d});

    // A soft pill keeps the caption readable over any board; it leaves room for both buttons.
    Image& pill = Widgets::CreatePanel(content, {660, 176}, look.pill, 88, false);
    pill.GetGameObject().SetName("Caption");
    // Only a backdrop, so it must not catch touches meant for what lies beneath.
    pill.SetRaycastTarget(false);
    // Centred on the buttons' line, the pill spans 102 to 278 below the top (190 minus and plus
    // 88). Its corner radius, 88, is half the height and rounds the ends fully, so the two change
    // together.
    Widgets::Place(pill.GetRectTransform(), {0.5f, 1}, {0, -look.hudTop}, {660, 176});
    Text& caption = Widgets::CreateLabel(pill.GetTransform(), " 1", look.captionSize, look.captionColor);
    Widgets::Stretch(RectOf(caption), 18);
    // Best fit lets a longer caption shrink, down to 56, instead of spilling out of the pill.
    caption.SetBestFit(true);
    caption.SetMinFontSize(56);
    caption.SetOutline(look.captionOutline, 0.06f);

    // The swipes beside the par, in a small pill just under the caption and above the bar.
    const float countTop = look.hudTop + 176 * 0.5f + 12, countHeight = 84;
    Image& countPill = Widgets::CreatePanel(content, {440, countHeight}, look.pill, countHeight * 0.5f, false);
    countPill.GetGameObject().SetName("SwipeCount");
    countPill.SetRaycastTarget(false);
    // With the pivot at the top, y places the upper edge: 190 + 88 + 12 = 290. The pill ends at
    // 374, just 16 above the bar's panel at 390, so its height is tied to the numbers in
    // BuildProgressBar.
    Widgets::Place(countPill.GetRectTransform(), {0.5f, 1}, {0, -countTop}, {440, countHeight}, {0.5f, 1});
    Text& count = Widgets::CreateLabel(countPill.GetTransform(), "Swipes 0", 56, look.captionColor);
    Widgets::Stretch(RectOf(count), 8);
    count.SetBestFit(true);
    count.SetMinFontSize(32);
    count.SetOutline(look.captionOutline, 0.06f);

    // The stars of a win, in the band under the board (the reward button has gone by then), so
    // the board's own celebration stays in sight.
    const float star = 230, gap = 30;
    // Three stars of 230 and four gaps of 30, two between the stars and one at each end, make 810
    // by 290.
    Image& starsPanel = Widgets::CreatePanel(content, {3 * star + 4 * gap, star + 2 * gap}, look.barPanel,
                                             (star + 2 * gap) * 0.5f, false);
    starsPanel.GetGameObject().SetName("Stars");
    starsPanel.SetRaycastTarget(false);
    Widgets::Place(starsPanel.GetRectTransform(), {0.5f, 0}, {0, ScreenLayout::kBottomBand * 0.5f},
                   {3 * star + 4 * gap, star + 2 * gap});
    for (int i = 0; i < 3; ++i) {
        RectTransform& rect = Widgets::CreateObject("Star" + std::to_string(i + 1), starsPanel.GetTransform());
        // i - 1 runs over -1, 0 and 1, so the centres are at -260, 0 and 260. A side star reaches
        // 375 from the middle, 30 short of the panel's half width of 405.
        Widgets::Place(rect, {0.5f, 0.5f}, {float(i - 1) * (star + gap), 0}, {star, star});
        auto& image = rect.GetGameObject().AddComponent<Image>();
        image.SetSprite(Sprites::GetIcon(Sprites::Icon::Star));
        image.SetPreserveAspect(true);
        image.SetRaycastTarget(false);
        AddSoftShadow(rect.GetGameObject(), 12, {0, -5}, 0.4f);
        hud.stars[size_t(i)] = Ref<Image>(image);
    }
    // Hidden from the start; LevelUI gets the row as well as its stars, so the whole row can be
    // switched at once.
    starsPanel.GetGameObject().SetActive(false);

    hud.swipesText = Ref<Text>(count);
    hud.starsRow = Ref<GameObject>(starsPanel.GetGameObject());
    hud.levelText = Ref<Text>(caption);
    hud.settingsButton = Ref<Button>(settings);
    hud.restartButton = Ref<Button>(restart);
    hud.levelTextColor = look.captionColor;
}

// Sets no length and no final position: those are left to whoever places the segment.
void BuildNode(GameObject& object) {
    const Look& look = Look::Default();
    auto& rect = object.AddComponent<RectTransform>();
    // The rectangle runs along the segment's centre line; its pivot is the right end, so a
    // segment counts as gone only once all of it has left the screen.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({1, 0.5f});
    // The cascade:: prefix is needed: inside this namespace the plain name finds the template
    // function, not the component.
    auto& node = object.AddComponent<cascade::ProgressBarNode>();
    float half = look.segmentThickness * 0.5f;
    RectTransform& track = Widgets::CreateObject("Track", object.GetTransform());
    // The negative inset grows the track by half the thickness, 16, on every side: a rectangle 96
    // long and 0 high gets a track of 128 by 32. Segments that share an end point thus overlap
    // there with their round ends.
    Widgets::Stretch(track, -half);
    auto& empty = track.GetGameObject().AddComponent<Image>();
    empty.SetSprite(Sprites::RoundedRect(half));
    empty.SetType(Image::Type::Sliced);
    empty.SetColor(look.emptySegment);
    empty.SetRaycastTarget(false);
    // Cuts the fill to the track's rounded outline.
    auto& mask = track.GetGameObject().AddComponent<Mask>();
    RectTransform& fillRect = Widgets::CreateObject("Fill", track.GetTransform());
    Widgets::Stretch(fillRect);
    auto& fill = fillRect.GetGameObject().AddComponent<Image>();
    fill.SetSprite(Sprites::RoundedRect(half));
    fill.SetType(Image::Type::Filled);
    fill.SetFillMethod(Image::FillMethod::Horizontal);
    fill.SetFillOrigin(Image::OriginHorizontal::Left);
    fill.SetFillAmount(0);
    fill.SetRaycastTarget(false);
    // With amount 0 and the image disabled, a new segment shows its empty track alone until the
    // fill is enabled through node.image.
    fill.SetEnabled(false);
    node.image = Ref<Image>(fill);
    node.mask = Ref<Mask>(mask);
}

// Made on the first call and kept, so all bars share one template instead of getting a new one
// from each call of ProgressBarNode().
std::shared_ptr<const Template> NodeTemplate() {
    static std::shared_ptr<const Template> node = ui_templates::ProgressBarNode();
    return node;
}

// The symbol, the crown and the text hang under the holder and are sized as fractions of the
// diameter, so a new diameter rescales them; the shadows' offsets are fixed. At 120 the symbol is
// inset by 24 and 72 wide.
ProgressBarSpecialIcon& BuildBadge(Transform& parent) {
    const Look& look = Look::Default();
    float d = look.badgeDiameter;
    RectTransform& rect = Widgets::CreateObject("SpecialIcon", parent);
    Widgets::Place(rect, {0, 0}, {0, 0}, {d, d});
    auto& badge = rect.GetGameObject().AddComponent<ProgressBarSpecialIcon>();

    RectTransform& holderRect = Widgets::CreateObject("Holder", rect.GetTransform());
    Widgets::Stretch(holderRect);
    auto& holder = holderRect.GetGameObject().AddComponent<Image>();
    holder.SetSprite(Sprites::Circle());
    holder.SetPreserveAspect(true);
    holder.SetRaycastTarget(false);
    holder.SetColor(look.badgeDefault);
    AddSoftShadow(holderRect.GetGameObject(), 16, {0, -6}, 0.4f);

    RectTransform& symbolRect = Widgets::CreateObject("Symbol", holderRect.GetTransform());
    Widgets::Stretch(symbolRect, d * 0.2f);
    auto& symbol = symbolRect.GetGameObject().AddComponent<Image>();
    symbol.SetPreserveAspect(true);
    symbol.SetRaycastTarget(false);

    RectTransform& crownRect = Widgets::CreateObject("Crown", holderRect.GetTransform());
    // Anchored at the holder's top with its own pivot at the bottom: at d = 120 the crown starts
    // 9.6 above the disc and is 74.4 tall, so it ends 84 above it.
    Widgets::Place(crownRect, {0.5f, 1}, {0, d * 0.08f}, {d * 0.62f, d * 0.62f}, {0.5f, 0});
    auto& crown = crownRect.GetGameObject().AddComponent<Image>();
    crown.SetSprite(ui_sprites::Crown());
    crown.SetPreserveAspect(true);
    crown.SetRaycastTarget(false);
    crown.SetColor(look.badgeDefault);
    AddSoftShadow(crownRect.GetGameObject(), 10, {0, -4}, 0.35f);
    crownRect.GetGameObject().SetActive(false);

    Text& value = Widgets::CreateLabel(holderRect.GetTransform(), "", d * 0.42f);
    Widgets::Stretch(RectOf(value), d * 0.12f);
    value.SetBestFit(true);
    value.SetMinFontSize(d * 0.2f);
    value.SetOutline(look.captionOutline, 0.08f);

    // The symbol image has no sprite yet; the component receives the set of pictures and, below,
    // the two holder shapes to choose from.
    badge.icons.magnetIcon = ui_sprites::Magnet();
    badge.icons.movingWallIcon = ui_sprites::MovingWall();
    badge.icons.lockIcon = Sprites::GetIcon(Sprites::Icon::Lock);
    badge.icons.mathGateIcon = ui_sprites::MathGate();
    badge.icons.superIcon = Sprites::GetIcon(Sprites::Icon::Star);
    badge.holder = Ref<Image>(holder);
    badge.icon = Ref<Image>(symbol);
    badge.bossIcon = Ref<Image>(crown);
    badge.text = Ref<Text>(value);
    badge.defaultColor = look.badgeDefault;
    badge.defaultHolder = Sprites::Circle();
    badge.bossHolder = ui_sprites::Rosette();
    return badge;
}

// The panel is the background; over it a clip holds the strip, the strip an area, and the area the
// marker and the badge, so moving the strip carries both along.
void BuildProgressBar(GameObject& object) {
    const Look& look = Look::Default();
    Transform& content = SafeContent(object);
    auto& bar = object.AddComponent<cascade::ProgressBar>();

    // Below the HUD's buttons, across the width; the path is clipped a little inside the panel's
    // ends, where segments come and go.
    const float top = look.hudTop + look.buttonDiameter * 0.5f + 100, height = 300, side = 50;
    // The width of 100 is provisional: the anchors below span the column, and the size delta of
    // -100 then leaves 50 free at each side.
    Image& panel = Widgets::CreatePanel(content, {100, height}, look.barPanel, height * 0.5f, false);
    panel.GetGameObject().SetName("Panel");
    panel.SetRaycastTarget(false);
    RectTransform& panelRect = panel.GetRectTransform();
    panelRect.SetAnchors({0, 1}, {1, 1});
    panelRect.SetPivot({0.5f, 1});
    panelRect.SetSizeDelta({-2 * side, height});
    // top is 190 + 100 + 100 = 390, so the panel covers 390 to 690.
    panelRect.SetAnchoredPosition({0, -top});

    RectTransform& clip = Widgets::CreateObject("Clip", content);
    clip.SetAnchors({0, 1}, {1, 1});
    clip.SetPivot({0.5f, 0.5f});
    // Ends 50 inside the panel at each side but reaches 130 past it above and below. A badge one
    // grid step (96) above the middle needs that: its crown ends at 96 + 60 + 84 = 240, beyond the
    // panel's 150 but within the clip's 280.
    clip.SetSizeDelta({-2 * (side + 50), height + 260});
    clip.SetAnchoredPosition({0, -top - height * 0.5f});
    auto& clipImage = clip.GetGameObject().AddComponent<Image>();
    clipImage.SetRaycastTarget(false);
    // The mask takes its shape from the image on the same object; hiding the graphic keeps that
    // rectangle itself from being drawn.
    clip.GetGameObject().AddComponent<Mask>().SetShowMaskGraphic(false);

    // The strip starts at the clip's centre; the bar moves it to a quarter of the screen.
    RectTransform& strip = Widgets::CreateObject("Maze", clip.GetTransform());
    Widgets::Place(strip, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform& area = Widgets::CreateObject("MazeArea", strip.GetTransform());
    // Strip and area have size 0, so their anchors all fall on one point, the origin from which
    // the marker and the badge are measured.
    Widgets::Place(area, {0.5f, 0.5f}, {0, 0}, {0, 0});

    RectTransform& markerRect = Widgets::CreateObject("Player", area.GetTransform());
    Widgets::Place(markerRect, {0, 0}, {0, 0}, {look.markerDiameter, look.markerDiameter});
    auto& marker = markerRect.GetGameObject().AddComponent<Image>();
    marker.SetSprite(Sprites::Circle());
    marker.SetPreserveAspect(true);
    marker.SetRaycastTarget(false);
    AddSoftShadow(markerRect.GetGameObject(), 14, {0, -5}, 0.45f);
    RectTransform& markerRing = Widgets::CreateObject("Ring", markerRect.GetTransform());
    Widgets::Stretch(markerRing);
    auto& ring = markerRing.GetGameObject().AddComponent<Image>();
    ring.SetSprite(Sprites::Ring(0.22f));
    ring.SetPreserveAspect(true);
    ring.SetRaycastTarget(false);

    ProgressBarSpecialIcon& badge = BuildBadge(area.GetTransform());

    bar.mazeParent = Ref<RectTransform>(strip);
    bar.mazeArea = Ref<RectTransform>(area);
    bar.prefab = NodeTemplate();
    bar.player = Ref<Image>(marker);
    bar.icon = Ref<ProgressBarSpecialIcon>(badge);
    bar.ppu = look.ppu;
}

}  // namespace

// BuildRoot is passed as it is because it needs the BuildContext to search the scene; the other
// builders need the object alone.
std::shared_ptr<Template> Root() {
    return std::make_shared<FunctionTemplate>("Root", BuildRoot);
}

std::shared_ptr<Template> LevelHud() {
    return std::make_shared<FunctionTemplate>("LevelHud", [](GameObject& o) { BuildLevelHud(o); });
}

std::shared_ptr<Template> ProgressBar() {
    return std::make_shared<FunctionTemplate>("ProgressBar", [](GameObject& o) { BuildProgressBar(o); });
}

std::shared_ptr<Template> ProgressBarNode() {
    return std::make_shared<FunctionTemplate>("ProgressBarNode", [](GameObject& o) { BuildNode(o); });
}

void Register() {
    Resources::Register(ui_paths::Root, Root());
    Resources::Register(ui_paths::LevelHud, LevelHud());
    Resources::Register(ui_paths::ProgressBar, ProgressBar());
}

}  // namespace cascade::ui_templates
