/*
 * Builds the game's panels in code. Each Build function fills an empty object with a stretched
 * root, a column inside the safe area, the widgets and a behaviour component, then stores Refs to
 * the widgets in that component's public fields. Make wraps a Build function in a template, and
 * Register files the templates under their ui_paths keys, which has to happen before a panel is
 * looked up there. Widgets are placed by anchor, offset and size, in that order, with y growing
 * upwards, so offsets from a top edge are negative.
 */
#include "game/ui/panel_templates.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprites.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widgets.h"
#include "game/levels/ui_config.h"
#include "game/ui/custom_toggle.h"
#include "game/ui/debug_window.h"
#include "game/ui/game_settings_window_ui.h"
#include "game/ui/rate_us_ui.h"
#include "game/ui/reward_button.h"
#include "game/ui/screen_layout.h"
#include "game/ui/settings_slider_debug_ui.h"
#include "game/ui/settings_slider_ui.h"
#include "game/ui/tutorial_ui.h"

namespace cascade::panel_templates {

const Look& Look::Default() {
    // Created on the first call and kept until the program ends, so callers may hold the
    // reference.
    static const Look look;
    return look;
}

namespace {

constexpr float kPi = 3.14159265f;

RectTransform& RectOf(Component& c) {
    // The component's object must already have a RectTransform, since the result is not checked
    // for null.
    return *c.GetGameObject().GetComponent<RectTransform>();
}

/// The panel's own object stretched over the root, holding a child kept in the safe area and,
/// in that, the game's column, where the panel's content goes.
Transform& SafeContent(GameObject& object) {
    Widgets::Stretch(object.AddComponent<RectTransform>());
    return AddGameColumn(object.GetTransform());
}

/// A full-screen image that takes the touches the panel's controls do not.
Image& Catcher(Transform& parent, Color color) {
    // Callers parent this to the panel's root and not to the column, so that it also covers the
    // strips outside the safe area. They create it after the content and then move it to first
    // sibling; left last, it would lie over the controls and take their touches.
    RectTransform& rect = Widgets::CreateObject("Backdrop", parent);
    Widgets::Stretch(rect);
    auto& image = rect.GetGameObject().AddComponent<Image>();
    image.SetColor(color);
    return image;
}

Text& Label(Transform& parent, const std::string& text, float size, Vec2 anchor, Vec2 position, Vec2 box,
            Color color = Color::White()) {
    Text& label = Widgets::CreateLabel(parent, text, size, color);
    Widgets::Place(RectOf(label), anchor, position, box);
    label.SetOutline(Look::Default().outline, 0.05f);
    // Text lies on top of buttons and pills, so it must let touches through to them.
    label.SetRaycastTarget(false);
    return label;
}

/// The build the player runs, small at the foot of a settings panel: what a report of a fault
/// needs first.
Text& VersionLabel(Transform& parent, float y = 40) {
    // The offset is that of the label's centre. At 40 the 60-high box stands 10 above the parent's
    // bottom edge; a negative value, such as -50, hangs it below the edge.
    Text& label = Label(parent, "Version " + Application::Version(), 40, {0.5f, 0}, {0, y}, {600, 60},
                        Look::Default().softText);
    label.GetGameObject().SetName("VersionLabel");
    return label;
}

/// A modal card with a ribbon carrying its title over the top edge.
Image& Card(Transform& parent, Vec2 size, const std::string& title, Color ribbonColor) {
    const Look& look = Look::Default();
    Image& card = Widgets::CreatePanel(parent, size, look.panel, 72);
    Widgets::Place(card.GetRectTransform(), {0.5f, 0.5f}, {0, 0}, size);
    // The radius of 95 is half the height, which makes the ends round. The ribbon is centred on
    // the card's top edge, so 95 units of it stand above the card.
    Image& ribbon = Widgets::CreatePanel(card.GetTransform(), {760, 190}, ribbonColor, 95);
    Widgets::Place(ribbon.GetRectTransform(), {0.5f, 1}, {0, 0}, {760, 190});
    ribbon.SetRaycastTarget(false);
    Text& text = Widgets::CreateLabel(ribbon.GetTransform(), title, 100);
    text.SetOutline(Color(0.16f, 0.27f, 0.55f, 0.9f), 0.06f);
    // A long title shrinks from 100 towards 60 to stay within the ribbon's margins of 24.
    text.SetBestFit(true);
    text.SetMinFontSize(60);
    Widgets::Stretch(RectOf(text), 24);
    return card;
}

/// A round toggle with an icon and a slash over it while it is off.
CustomToggle& IconToggle(Transform& parent, Sprites::Icon icon, float diameter, Color color) {
    RectTransform& rect = Widgets::CreateObject("IconToggle", parent);
    Widgets::Place(rect, {0.5f, 0.5f}, {0, 0}, {diameter, diameter});
    GameObject& o = rect.GetGameObject();
    auto& face = o.AddComponent<Image>();
    face.SetSprite(Sprites::Circle());
    face.SetPreserveAspect(true);
    face.SetColor(color);
    // Where the picture's alpha is below 0.5 a touch does not count, so the corners of the square
    // around the disc are not part of the button.
    face.SetAlphaHitTestMinimumThreshold(0.5f);
    auto& shadow = o.AddComponent<Shadow>();
    shadow.SetSoftness(16);
    shadow.SetEffectDistance({0, -8});
    RectTransform& glyphRect = Widgets::CreateObject("Icon", rect.GetTransform());
    // A margin of 22% on each side leaves the icon 56% of the diameter.
    Widgets::Stretch(glyphRect, diameter * 0.22f);
    auto& glyph = glyphRect.GetGameObject().AddComponent<Image>();
    glyph.SetSprite(Sprites::GetIcon(icon));
    glyph.SetPreserveAspect(true);
    glyph.SetRaycastTarget(false);
    // The slash: a rounded bar across the icon, with a rim in the face's colour so it cuts it.
    RectTransform& slashRect = Widgets::CreateObject("Cross", rect.GetTransform());
    Widgets::Place(slashRect, {0.5f, 0.5f}, {0, 0}, {diameter * 0.78f, diameter * 0.13f});
    // The bar is laid out level and turned clockwise, so it runs from the upper left to the lower
    // right.
    slashRect.SetLocalRotation(Quat::Euler(0, 0, -45));
    auto& slash = slashRect.GetGameObject().AddComponent<Image>();
    // The radius is half the bar's thickness of 0.13 diameters, which rounds its ends fully.
    slash.SetSprite(Sprites::RoundedRect(diameter * 0.065f));
    slash.SetType(Image::Type::Sliced);
    slash.SetColor(Look::Default().close);
    slash.SetRaycastTarget(false);
    // Both components go on the same object as the face, because CustomToggle looks for its Toggle
    // there.
    auto& toggle = o.AddComponent<Toggle>();
    toggle.SetTargetGraphic(&face);
    auto& custom = o.AddComponent<CustomToggle>();
    custom.cross = Ref<Image>(slash);
    custom.inverted = true;  // the slash shows while the choice is off
    return custom;
}

/// An icon toggle with its name on a pill beside it; the pill is part of the toggle, so it flies
/// with it and a tap on it switches it too.
CustomToggle& LabelledToggle(Transform& parent, Sprites::Icon icon, const std::string& name, float y) {
    const Look& look = Look::Default();
    const float d = look.buttonDiameter;
    CustomToggle& toggle = IconToggle(parent, icon, d, look.button);
    toggle.GetGameObject().SetName(name + "Toggle");
    // Replaces the centred position that IconToggle gave it.
    Widgets::Place(RectOf(toggle), {0.5f, 0.5f}, {0, y}, Vec2(d, d));
    const Vec2 pill{430, 124};
    Image& back =
        Widgets::CreatePanel(toggle.GetTransform(), pill, look.panel.WithAlpha(0.94f), pill.y * 0.5f);
    back.GetGameObject().SetName("Label");
    // Anchored to the toggle's right edge: the pill's centre lies 28 + 215 = 243 beyond it, which
    // leaves a gap of 28 between the two.
    Widgets::Place(back.GetRectTransform(), {1, 0.5f}, {28 + pill.x * 0.5f, 0}, pill);
    Text& text = Label(back.GetTransform(), name, 66, {0.5f, 0.5f}, {0, 4}, {pill.x - 60, pill.y - 20});
    text.SetAlignment(TextAnchor::MiddleLeft);
    return toggle;
}

/// Where the HUD's settings button stands: the slide-outs fly out of it.
RectTransform& SettingsAnchor(Transform& content) {
    const Look& look = Look::Default();
    RectTransform& anchor = Widgets::CreateObject("FromSettingsButton", content);
    float d = look.buttonDiameter;
    // The anchor has no size, so it is a point at the button's centre, and children anchored to
    // its middle are offset straight from there.
    Widgets::Place(anchor, {0, 1}, {d * 0.5f + look.sideMargin, -look.hudTop}, {0, 0});
    return anchor;
}

void BuildRewardButton(GameObject& object) {
    const Look& look = Look::Default();
    Transform& content = SafeContent(object);
    // The qualifier picks the component class, since this namespace has a function of the same
    // name.
    auto& reward = object.AddComponent<cascade::RewardButton>();

    const Vec2 size{700, 230};
    // The caption is empty because the title and the hint are added below as separate labels.
    Button& button = Widgets::CreateButton(content, "", size, look.reward);
    button.GetGameObject().SetName("SkipButton");
    // Low in the column, below the board: the layout keeps the band under the board for it.
    Widgets::Place(RectOf(button), {0.5f, 0}, {0, 230}, size);
    Transform& face = button.GetTransform();

    // The icon sits in a darker disc at the left; the words say what the button does whatever
    // the icon shows, so a device without a connection sees a working button that waits.
    RectTransform& discRect = Widgets::CreateObject("IconDisc", face);
    // The disc covers 50 to 210 from the button's left edge.
    Widgets::Place(discRect, {0, 0.5f}, {130, 8}, {160, 160});
    auto& disc = discRect.GetGameObject().AddComponent<Image>();
    disc.SetSprite(Sprites::Circle());
    disc.SetColor(Color(0.05f, 0.25f, 0.22f, 0.35f));
    disc.SetRaycastTarget(false);
    RectTransform& iconRect = Widgets::CreateObject("Icon", discRect.GetTransform());
    Widgets::Stretch(iconRect, 30);
    auto& icon = iconRect.GetGameObject().AddComponent<Image>();
    // The button starts with the spinner; the play icon is only handed to the component further
    // down.
    icon.SetSprite(Sprites::GetIcon(Sprites::Icon::Spinner));
    icon.SetPreserveAspect(true);
    icon.SetRaycastTarget(false);

    // The box is 460 wide around 450, so the words run from 220 to 680: 10 clear of the disc and
    // 20 short of the button's right edge.
    Text& title = Label(face, "Skip level", 84, {0, 0.5f}, {450, 30}, {460, 110});
    title.SetAlignment(TextAnchor::MiddleLeft);
    title.SetBestFit(true);
    title.SetMinFontSize(50);
    Text& hint = Label(face, "Watch a video", 52, {0, 0.5f}, {450, -50}, {460, 70}, Color(1, 1, 1, 0.85f));
    hint.SetAlignment(TextAnchor::MiddleLeft);

    reward.button = Ref<Button>(button);
    reward.icon = Ref<Image>(icon);
    reward.adIcon = Sprites::GetIcon(Sprites::Icon::Play);
}

void BuildRateUs(GameObject& object) {
    const Look& look = Look::Default();
    Transform& content = SafeContent(object);
    Catcher(object.GetTransform(), look.veil).GetTransform().SetAsFirstSibling();
    auto& panel = object.AddComponent<RateUsUI>();

    Image& card = Card(content, {1160, 1040}, "Enjoying Cascade?", look.rate);
    Transform& ct = card.GetTransform();
    Label(ct, "How many stars would you give it?", 62, {0.5f, 1}, {0, -250}, {1000, 90}, look.softText);

    const int count = 5;
    // Five stars of 180 and four gaps of 20 make 980, which leaves 90 free on each side of the
    // 1160-wide card.
    const float starSize = 180, gap = 20, width = count * starSize + (count - 1) * gap;
    for (int i = 0; i < count; ++i) {
        RectTransform& rect = Widgets::CreateObject("Star" + std::to_string(i + 1), ct);
        // The row is centred on the card: the star centres fall at -400, -200, 0, 200 and 400.
        float x = -width * 0.5f + starSize * 0.5f + float(i) * (starSize + gap);
        Widgets::Place(rect, {0.5f, 1}, {x, -450}, {starSize, starSize});
        auto& image = rect.GetGameObject().AddComponent<Image>();
        image.SetSprite(StarSprite(false));
        image.SetPreserveAspect(true);
        image.SetColor(look.star);
        auto& star = rect.GetGameObject().AddComponent<Button>();
        star.SetTargetGraphic(&image);
        // The count under each star: the choice never rests on colour or shape alone.
        Label(rect.GetTransform(), std::to_string(i + 1), 54, {0.5f, 0}, {0, -40}, {120, 70}, look.softText);
        // The order matters: the entry at index i is the star labelled i + 1.
        panel.stars.push_back(Ref<Button>(star));
    }

    Button& rate = Widgets::CreateButton(ct, "Rate", {640, 220}, look.reward);
    Widgets::Place(RectOf(rate), {0.5f, 0}, {0, 190}, {640, 220});
    Button& close = Widgets::CreateIconButton(ct, Sprites::Icon::Close, 160, look.close);
    // The centre lies 40 inside the corner and the button reaches 80 from it, so it overhangs the
    // card's top and right edges by 40.
    Widgets::Place(RectOf(close), {1, 1}, {-40, -40}, {160, 160});

    // StarSprite caches its pictures, so the outline handed over here is the same object the stars
    // were given above.
    panel.activatedStar = StarSprite(true);
    panel.deactivatedStar = StarSprite(false);
    panel.rateButton = Ref<Button>(rate);
    panel.closeButton = Ref<Button>(close);
}

void BuildSettingsSlider(GameObject& object) {
    const Look& look = Look::Default();
    Transform& content = SafeContent(object);
    // A clear backdrop catches touches beside the toggles without dimming the game behind them.
    Catcher(object.GetTransform(), Color::Clear()).GetTransform().SetAsFirstSibling();
    auto& panel = object.AddComponent<SettingsSliderUI>();
    Transform& anchor = SettingsAnchor(content).GetTransform();
    // One toggle's height plus 44, the free space between neighbours. The multiples below are
    // negative, so the column runs down from the settings button with the first toggle a full step
    // under it.
    const float step = look.buttonDiameter + 44;
    panel.soundButton = Ref<CustomToggle>(LabelledToggle(anchor, Sprites::Icon::SoundOn, "Sound", -step));
    panel.vibrationButton =
        Ref<CustomToggle>(LabelledToggle(anchor, Sprites::Icon::Vibration, "Vibration", -2 * step));
    panel.motionButton =
        Ref<CustomToggle>(LabelledToggle(anchor, Sprites::Icon::Motion, "Motion", -3 * step));
    panel.time = 0.22f;
    VersionLabel(content);
}

void BuildSettingsWindow(GameObject& object) {
    const Look& look = Look::Default();
    Transform& content = SafeContent(object);
    Catcher(object.GetTransform(), look.veil).GetTransform().SetAsFirstSibling();
    auto& window = object.AddComponent<GameSettingsWindowUI>();

    Image& card = Card(content, {1100, 1060}, "Paused", look.rate);
    Transform& ct = card.GetTransform();
    // The return type has to be spelled out: a deduced one would drop the reference and return a
    // Button by value.
    auto row = [&](const std::string& name, Sprites::Icon icon, float y) -> Button& {
        Button& b = Widgets::CreateButton(ct, "", {940, 200}, look.button);
        b.GetGameObject().SetName(name + "Button");
        Widgets::Place(RectOf(b), {0.5f, 1}, {0, y}, {940, 200});
        RectTransform& glyphRect = Widgets::CreateObject("Icon", b.GetTransform());
        Widgets::Place(glyphRect, {0, 0.5f}, {110, 6}, {110, 110});
        auto& glyph = glyphRect.GetGameObject().AddComponent<Image>();
        glyph.SetSprite(Sprites::GetIcon(icon));
        glyph.SetPreserveAspect(true);
        glyph.SetRaycastTarget(false);
        // The text box starts at 520 - 300 = 220, clear of the icon, which ends at 110 + 55 = 165.
        Text& text = Label(b.GetTransform(), name, 78, {0, 0.5f}, {520, 6}, {600, 110});
        text.SetAlignment(TextAnchor::MiddleLeft);
        return b;
    };
    // The rows are 200 high and their centres 240 apart, so 40 stays free between them.
    Button& sound = row("Sound", Sprites::Icon::SoundOn, -300);
    Button& vibration = row("Vibration", Sprites::Icon::Vibration, -540);
    Button& close = Widgets::CreateButton(ct, "Resume", {640, 220}, look.reward);
    close.GetGameObject().SetName("ResumeButton");
    Widgets::Place(RectOf(close), {0.5f, 0}, {0, 150}, {640, 220});

    // The window subscribes through these Refs when it wakes, so they must be filled by then; one
    // left empty gives a button that does nothing. Resume serves as the close button, so a click
    // on it raises Closed.
    window.closeButton = Ref<Button>(close);
    window.soundButton = Ref<Button>(sound);
    window.vibrationButton = Ref<Button>(vibration);
    VersionLabel(ct, -50);  // under the card
}

void BuildTutorialHand(GameObject& object) {
    Transform& content = SafeContent(object);
    auto& tutorial = object.AddComponent<TutorialUI>();
    const float length = 560, offset = 140;

    RectTransform& vertical = Widgets::CreateObject("VerticalHint", content);
    // These two empty objects only mark where the holder can stand for each direction. The trail's
    // middle lies 280 - 140 = 140 ahead of the holder's centre, so the marker is set back by 140.
    // Here that gives y = -140 - 120 = -260, and an upright trail from -400 to 160 is centred on
    // -120.
    Widgets::Place(vertical, {0.5f, 0.5f}, {0, -(length * 0.5f - offset) - 120}, {0, 0});
    RectTransform& horizontal = Widgets::CreateObject("HorizontalHint", content);
    // The same setback taken along x: the holder stands at -140, so a trail turned to point right
    // runs from -280 to 280 and is centred across the column.
    Widgets::Place(horizontal, {0.5f, 0.5f}, {-(length * 0.5f - offset), -120}, {0, 0});

    RectTransform& holder = Widgets::CreateObject("Holder", content);
    Widgets::Place(holder, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The trail spans the gesture: from `offset` behind the holder's centre to its end, and
    // turns about that centre.
    RectTransform& trailRect = Widgets::CreateObject("Trail", holder.GetTransform());
    trailRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    trailRect.SetSizeDelta({110, length});
    // 140 / 560 puts the pivot a quarter of the way along, so 140 of the trail lies behind the
    // holder's centre and 420 ahead of it. Change `length` or `offset` and the markers above
    // follow, since they use the same two values.
    trailRect.SetPivot({0.5f, offset / length});
    trailRect.SetAnchoredPosition({0, 0});
    auto& trail = trailRect.GetGameObject().AddComponent<Image>();
    trail.SetSprite(Sprites::GetIcon(Sprites::Icon::Arrow));
    trail.SetColor(Color(1, 1, 1, 0.45f));
    trail.SetRaycastTarget(false);
    RectTransform& fingerRect = Widgets::CreateObject("Finger", holder.GetTransform());
    fingerRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    fingerRect.SetSizeDelta({300, 300});
    fingerRect.SetPivot({0.42f, 0.9f});  // the fingertip
    // With the pivot at the fingertip, this puts the tip on the trail's starting end.
    fingerRect.SetAnchoredPosition({0, -offset});
    auto& finger = fingerRect.GetGameObject().AddComponent<Image>();
    finger.SetSprite(Sprites::GetIcon(Sprites::Icon::Hand));
    finger.SetPreserveAspect(true);
    finger.SetRaycastTarget(false);
    auto& shadow = fingerRect.GetGameObject().AddComponent<Shadow>();
    shadow.SetSoftness(20);
    shadow.SetEffectDistance({10, -16});

    tutorial.tutorialHolder = Ref<RectTransform>(holder);
    tutorial.finger = Ref<Image>(finger);
    tutorial.trail = Ref<Image>(trail);
    tutorial.duration = 1.4f;
    tutorial.horizontalPosition = Ref<RectTransform>(horizontal);
    tutorial.verticalPosition = Ref<RectTransform>(vertical);
}

void BuildDebugSettings(GameObject& object) {
    const Look& look = Look::Default();
    Transform& content = SafeContent(object);
    Catcher(object.GetTransform(), Color::Clear()).GetTransform().SetAsFirstSibling();
    auto& panel = object.AddComponent<SettingsSliderDebugUI>();
    RectTransform& anchor = SettingsAnchor(content);
    float d = look.buttonDiameter, step = d + 60;
    Button& debug = Widgets::CreateButton(anchor.GetTransform(), "Debug", {d * 1.6f, d}, look.close);
    // The button is 1.6 diameters wide, so a shift of 0.3 puts its left edge at -0.8 + 0.3 = -0.5
    // diameters, in line with the round toggle below.
    Widgets::Place(RectOf(debug), {0.5f, 0.5f}, {d * 0.3f, -step}, {d * 1.6f, d});
    CustomToggle& vibration = IconToggle(anchor.GetTransform(), Sprites::Icon::Vibration, d, look.button);
    Widgets::Place(RectOf(vibration), {0.5f, 0.5f}, {0, -2 * step}, Vec2(d, d));
    panel.debugButton = Ref<Button>(debug);
    panel.vibrationButton = Ref<CustomToggle>(vibration);
    panel.time = 0.2f;
    panel.delay = 0.1f;
    VersionLabel(content);
}

void BuildDebugWindow(GameObject& object) {
    const Look& look = Look::Default();
    Transform& content = SafeContent(object);
    Catcher(object.GetTransform(), look.veil).GetTransform().SetAsFirstSibling();
    // Qualified for the same reason as the reward button: a function here shares the class's name.
    auto& window = object.AddComponent<cascade::DebugWindow>();
    Image& card = Card(content, {1180, 1500}, "Debug", look.close);
    Transform& ct = card.GetTransform();

    auto slider = [&](const std::string& name, float y, int value, int max) -> DebugSlider& {
        RectTransform& rect = Widgets::CreateObject(name, ct);
        // Each band is 300 high and the calls below space them 340 apart, which leaves 40 between
        // bands.
        Widgets::Place(rect, {0.5f, 1}, {0, y}, {1020, 300});
        auto& band = rect.GetGameObject().AddComponent<Image>();
        band.SetSprite(Sprites::RoundedRect(60));
        band.SetType(Image::Type::Sliced);
        band.SetColor(look.band);
        band.SetRaycastTarget(false);
        Text& text = Label(rect.GetTransform(), name, 64, {0.5f, 1}, {0, -60}, {900, 90});
        Button& left = Widgets::CreateIconButton(rect.GetTransform(), Sprites::Icon::Arrow, 150, look.button);
        Widgets::Place(RectOf(left), {0, 0}, {110, 100}, {150, 150});
        // Both step buttons use one arrow picture, turned a quarter turn in opposite directions.
        // The buttons are square, so turning the whole button leaves its outline where it was.
        RectOf(left).SetLocalRotation(Quat::Euler(0, 0, 90));
        Button& right =
            Widgets::CreateIconButton(rect.GetTransform(), Sprites::Icon::Arrow, 150, look.button);
        Widgets::Place(RectOf(right), {1, 0}, {-110, 100}, {150, 150});
        RectOf(right).SetLocalRotation(Quat::Euler(0, 0, -90));
        Slider& s = Widgets::CreateSlider(rect.GetTransform(), {600, 90}, look.rate);
        // The slider covers 210 to 810 of the 1020-wide band. The step buttons end at 185 and
        // begin again at 835, so 25 stays free on each side.
        Widgets::Place(RectOf(s), {0.5f, 0}, {0, 100}, {600, 90});
        s.SetWholeNumbers(true);
        auto& debugSlider = rect.GetGameObject().AddComponent<DebugSlider>();
        debugSlider.slider = Ref<Slider>(s);
        debugSlider.left = Ref<Button>(left);
        debugSlider.right = Ref<Button>(right);
        debugSlider.optionText = Ref<Text>(text);
        // Has to come after the slider's Ref is set, or it does nothing. This form leaves the
        // lower bound as the slider has it and raises no event.
        debugSlider.SetSliderValues(value, max);
        return debugSlider;
    };
    DebugSlider& level = slider("Level 12", -260, 12, 60);
    DebugSlider& mode = slider("Mode: Default", -600, 0, 1);
    DebugSlider& special = slider("Special levels 3", -940, 3, 10);
    // Each tool sits on its slider's own object. A tool destroys that object in Start, so the
    // label, the buttons and the slider go with it.
    auto& levelTool = level.GetGameObject().AddComponent<LevelDebugTool>();
    levelTool.slider = Ref<DebugSlider>(level);
    auto& modeTool = mode.GetGameObject().AddComponent<GameModeDebugTool>();
    modeTool.slider = Ref<DebugSlider>(mode);
    auto& specialTool = special.GetGameObject().AddComponent<SpecialLevelsDebugTool>();
    specialTool.slider = Ref<DebugSlider>(special);

    Button& close = Widgets::CreateIconButton(ct, Sprites::Icon::Close, 160, look.close);
    Widgets::Place(RectOf(close), {1, 1}, {-40, -40}, {160, 160});
    window.background = Ref<RectTransform>(card.GetRectTransform());
    window.tools = {Ref<DebugTool>(levelTool), Ref<DebugTool>(modeTool), Ref<DebugTool>(specialTool)};
    window.closeButton = Ref<Button>(close);
}

std::shared_ptr<Template> Make(const char* name, void (*build)(GameObject&)) {
    // The lambda copies the function pointer, so the template depends on nothing that ends with
    // this call.
    return std::make_shared<FunctionTemplate>(name, [build](GameObject& o) { build(o); });
}

}  // namespace

std::shared_ptr<const Sprite> StarSprite(bool filled) {
    static std::shared_ptr<const Sprite> cache[2];
    // One slot for the outline and one for the filled star; each is painted on the first request
    // and shared from then on.
    std::shared_ptr<const Sprite>& sprite = cache[filled ? 1 : 0];
    if (sprite) return sprite;
    constexpr int kSize = 128;
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting at 90. Even ones lie on the outer radius, 0.47 *
        // 128 = 60.16, and odd ones on the inner radius, 25.6, which makes five tips.
        float a = kPi / 2 + float(i) * kPi / 5;
        float r = (i % 2 == 0 ? 0.47f : 0.2f) * kSize;
        // The centre sits at 0.48 of the height to make room for the first tip: 61.44 + 60.16 +
        // 3.84 of rounding = 125.44, inside the 128 pixels. Centred at 64 the tip would touch the
        // edge.
        points.push_back({kSize * 0.5f + std::cos(a) * r, kSize * 0.48f + std::sin(a) * r});
    }
    ShapePainter painter(kSize, kSize);
    float rounding = kSize * 0.03f;
    painter.Fill(
        [&](Vec2 p) {
            // Distances are negative inside the shape, so taking the rounding away moves the edge
            // out by 3.84 and rounds the tips.
            float star = sdf::Polygon(p, points) - rounding;
            // Adding 9.6 gives a smaller star whose edge lies that far inside; cutting it out
            // leaves a band 9.6 wide along the outline.
            return filled ? star : sdf::Subtract(star, star + kSize * 0.075f);
        },
        Color::White());
    sprite = Sprite::FromTexture(painter.Finish(filled ? "ui:star" : "ui:starOutline"),
                                 filled ? "ui:star" : "ui:starOutline", 1.0f);
    return sprite;
}

std::shared_ptr<Template> RewardButton() {
    // This and the functions below make a new template on each call and keep none of them.
    return Make("RewardButton", BuildRewardButton);
}
std::shared_ptr<Template> RateUs() {
    return Make("RateUs", BuildRateUs);
}
std::shared_ptr<Template> SettingsSlider() {
    return Make("SettingsSlider", BuildSettingsSlider);
}
std::shared_ptr<Template> SettingsWindow() {
    return Make("SettingsWindow", BuildSettingsWindow);
}
std::shared_ptr<Template> TutorialHand() {
    return Make("TutorialHand", BuildTutorialHand);
}
std::shared_ptr<Template> DebugSettings() {
    return Make("DebugSettings", BuildDebugSettings);
}
std::shared_ptr<Template> DebugWindow() {
    return Make("DebugWindow", BuildDebugWindow);
}

void Register() {
    // Each key must be paired with its own template, as nothing here checks that the two match; a
    // new panel needs a line here to be found by its path.
    Resources::Register(ui_paths::RewardButton, RewardButton());
    Resources::Register(ui_paths::RateUs, RateUs());
    Resources::Register(ui_paths::SettingsSlider, SettingsSlider());
    Resources::Register(ui_paths::SettingsWindow, SettingsWindow());
    Resources::Register(ui_paths::DebugSettings, DebugSettings());
    Resources::Register(ui_paths::TutorialHand, TutorialHand());
    Resources::Register(ui_paths::DebugWindow, DebugWindow());
}

}  // namespace cascade::panel_templates
