/*
 * Builds widgets as small trees of interface objects and gives buttons and switches their motion.
 * The Create functions make an object under the parent, centre or stretch it, add child shapes in
 * drawing order and, for controls, put the Button, Toggle or Slider on the root once the graphics
 * it refers to exist. The root's image takes the touches of a control; the images above it are
 * closed to raycasts. ButtonFeel and SwitchKnob are added last and ease the finished parts every
 * frame, asking for further frames until they settle. Defaults come from the one shared UiStyle,
 * read while a widget is built.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace cascade {
namespace {

/// Slides a switch's knob towards the side of the toggle's state (quick, settling softly).
class SwitchKnob final : public Component {
public:
    SwitchKnob(Toggle& toggle, RectTransform& knob) : _toggle(&toggle), _knob(&knob) {}

protected:
    // A factor of 1 goes the whole way at once, so a switch first appears at its state instead of
    // sliding there.
    void Start() override { Apply(1); }
    // The share of the remaining way covered this frame, independent of frame rate: 1/60 s gives 1
    // - exp(-0.367), about 0.31, and two frames of half that length cover the same. Unscaled time
    // keeps the knob moving while the game's time is slowed or stopped.
    void Update() override { Apply(1.0f - std::exp(-Time::UnscaledDeltaTime() * 22.0f)); }

private:
    // The knob's own anchor x is the animation's state, 0 for off and 1 for on, so a toggle
    // flipped halfway turns the knob round from where it is. Does nothing once the toggle or the
    // knob is gone.
    void Apply(float k) {
        Toggle* toggle = _toggle.Get();
        RectTransform* knob = _knob.Get();
        if (!toggle || !knob) return;
        float target = toggle->IsOn() ? 1.0f : 0.0f;
        Vec2 a = knob->AnchorMin();
        float x = a.x + (target - a.x) * k;
        // Easing by shares only creeps towards the target; snapping within a thousandth ends the
        // motion and with it the requests for frames below.
        if (std::fabs(x - target) < 1e-3f) x = target;
        if (x != a.x) knob->SetAnchors({x, a.y}, {x, knob->AnchorMax().y});
        if (x != target) FrameDemand::NextFrame();
        // The pivot follows the anchor: at 0 the knob's left edge touches the left end of its
        // area, at 1 its right edge the right end, so it never sticks out.
        knob->SetPivot({x, 0.5f});
    }
    Ref<Toggle> _toggle;
    Ref<RectTransform> _knob;
};

void AddShadow(GameObject& o, float softness, Vec2 offset, float alpha = 0.35f) {
    auto& s = o.AddComponent<Shadow>();
    s.SetSoftness(softness);
    s.SetEffectDistance(offset);
    // Only the alpha is replaced; the hue stays the one a new Shadow starts with.
    Color c = s.EffectColor();
    s.SetEffectColor(c.WithAlpha(alpha));
}

}  // namespace

// One instance, made on first use and open to change. Widgets copy its values while they are
// built, so a change shows in those created later, not in existing ones.
UiStyle& UiStyle::Default() {
    static UiStyle style;
    return style;
}

Canvas& Widgets::CreateCanvas(Scene& scene, const std::string& name, float referenceHeight,
                              int sortingOrder) {
    // Looked up first, so a second canvas in the scene shares the event system of the first.
    if (scene.FindComponents<EventSystem>(true).empty())
        scene.CreateObject("EventSystem").AddComponent<EventSystem>();
    GameObject& o = scene.CreateObject(name);
    o.AddComponent<RectTransform>();
    auto& scaler = o.AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({referenceHeight * 0.5f, referenceHeight});
    // Matching by height alone: on a screen 1480 pixels high, a reference height of 2960 gives a
    // scale of 0.5, and the reference width has no say.
    scaler.SetMatchWidthOrHeight(1);
    auto& canvas = o.AddComponent<Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    canvas.Refresh();
    return canvas;
}

RectTransform& Widgets::CreateObject(const std::string& name, Transform& parent) {
    // The scene is taken from the parent, so both always live in the same one.
    GameObject& o = parent.GetGameObject().GetScene().CreateObject(name, &parent);
    return o.AddComponent<RectTransform>();
}

void Widgets::Place(RectTransform& rect, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    // With both anchors on one point, the size delta set below is the size itself and the position
    // is the pivot's offset from that point.
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
}

void Widgets::Stretch(RectTransform& rect, float inset) {
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetPivot({0.5f, 0.5f});
    // With the anchors on the parent's corners the size delta is the difference from the parent's
    // size: an inset of 10 gives -20 on both axes, which the centred pivot splits into 10 per
    // side.
    rect.SetSizeDelta({-2 * inset, -2 * inset});
    rect.SetAnchoredPosition({0, 0});
}

Image& Widgets::CreatePanel(Transform& parent, Vec2 size, Color color, float radius, bool shadow) {
    RectTransform& rect = CreateObject("Panel", parent);
    Place(rect, {0.5f, 0.5f}, {0, 0}, size);
    auto& image = rect.GetGameObject().AddComponent<Image>();
    // A negative radius picks the style's corner radius; zero is taken as given.
    image.SetSprite(Sprites::RoundedRect(radius < 0 ? UiStyle::Default().cornerRadius : radius));
    // Slicing keeps the corners their size while the middle stretches to the panel.
    image.SetType(Image::Type::Sliced);
    image.SetColor(color);
    if (shadow) AddShadow(rect.GetGameObject(), 40, {0, -18});
    return image;
}

Text& Widgets::CreateLabel(Transform& parent, const std::string& text, float size, Color color,
                           TextAnchor alignment) {
    RectTransform& rect = CreateObject("Label", parent);
    Stretch(rect);
    auto& label = rect.GetGameObject().AddComponent<Text>();
    label.SetText(text);
    label.SetFontSize(size < 0 ? UiStyle::Default().fontSize : size);
    label.SetColor(color);
    label.SetAlignment(alignment);
    auto& s = rect.GetGameObject().AddComponent<Shadow>();
    s.SetEffectColor(UiStyle::Default().textShadow);
    // The offset follows the font size, with a floor for small text: size 72 gives 4.32 units
    // down, size 20 gives 2 instead of 1.2.
    s.SetEffectDistance({0, -std::max(2.0f, label.FontSize() * 0.06f)});
    return label;
}

namespace {

/// The face of a button sits on a darker lip; pressed, it sinks into the lip and shrinks a little,
/// springing back when let go. Disabled, its label fades with the face.
class ButtonFeel final : public Component {
public:
    // The label may be null, for a button without text; Apply then leaves out the tint.
    ButtonFeel(Selectable& button, RectTransform& face, float lip, Graphic* label)
        : _button(&button), _face(&face), _lip(lip), _label(label) {}

protected:
    void Start() override { Apply(1); }
    void Update() override { Apply(1.0f - std::exp(-Time::UnscaledDeltaTime() * 30.0f)); }

private:
    // Eases _sink between 0 (at rest) and 1 (pressed) and derives the face's position and scale
    // from it, so letting go midway springs back from the depth reached.
    void Apply(float k) {
        Selectable* button = _button.Get();
        RectTransform* face = _face.Get();
        if (!button || !face) return;
        Selectable::State state = button->CurrentState();
        bool pressed = state == Selectable::State::Pressed;
        float sink = pressed ? 1.0f : 0.0f;
        _sink += (sink - _sink) * k;
        if (std::fabs(_sink - sink) < 1e-3f) _sink = sink;
        if (_sink != sink) FrameDemand::NextFrame();
        // Runs from half a lip above the middle to half a lip below it. With a lip of 16 that is
        // +8 at rest and -8 pressed, exactly where AddFace put the lip shape.
        face->SetAnchoredPosition({0, _lip * (0.5f - _sink)});
        // The face, not the button, so that tweens of the button's own scale keep working.
        float scale = 1 - 0.03f * _sink;
        // Fully pressed, the face is at 97 percent of its size.
        face->SetLocalScale({scale, scale, 1});
        if (Graphic* label = _label.Get()) {
            Color target = state == Selectable::State::Disabled ? Color(1, 1, 1, 0.55f) : Color::White();
            // The fade starts when the target changes, not on every frame. _labelTint is the last
            // target asked for, not the colour currently shown.
            if (target != _labelTint) label->CrossFadeColor(target, 0.08f);
            _labelTint = target;
        }
    }
    Ref<Selectable> _button;
    Ref<RectTransform> _face;
    float _lip;
    Ref<Graphic> _label;
    float _sink = 0;
    Color _labelTint = Color::White();
};

/// A darker shade of a colour for lips and outlines.
Color Shade(Color c, float k) {
    // Alpha is left alone, so a translucent colour stays as translucent.
    return Color(c.r * k, c.g * k, c.b * k, c.a);
}

/// A transparent hit area over the whole object; the lip, a darker copy of the face one lip
/// lower; and the face, which sinks onto the lip when pressed (see ButtonFeel).
Image& AddFace(RectTransform& rect, const std::shared_ptr<const Sprite>& sprite, bool sliced, Color color,
               float lip, float shadowSoftness, RectTransform*& faceRect) {
    // This image on the root takes the touches, so the area that reacts stays put while the face
    // moves.
    rect.GetGameObject().AddComponent<Image>().SetColor(Color::Clear());
    auto shape = [&](const char* name, float y, Color c) -> Image& {
        RectTransform& r = Widgets::CreateObject(name, rect.GetTransform());
        r.SetAnchors({0, 0}, {1, 1});
        // Both shapes are one lip shorter than the object and sit half a lip up or down: in a
        // button 200 high with a lip of 16, each is 184 high and they lie 16 apart, filling the
        // object together.
        r.SetSizeDelta({0, -lip});
        r.SetAnchoredPosition({0, y});
        auto& image = r.GetGameObject().AddComponent<Image>();
        image.SetSprite(sprite);
        // An unsliced shape keeps its aspect, because the rectangle is a lip less tall than wide
        // and would squash a circle.
        if (sliced)
            image.SetType(Image::Type::Sliced);
        else
            image.SetPreserveAspect(true);
        image.SetColor(c);
        image.SetRaycastTarget(false);
        return image;
    };
    // Made before the face, so it is drawn beneath it. The shadow hangs on the lip and therefore
    // does not move with a press.
    Image& base = shape("Lip", -lip * 0.5f, Shade(color, 0.72f));
    AddShadow(base.GetGameObject(), shadowSoftness, {0, -shadowSoftness * 0.4f});
    Image& face = shape("Face", lip * 0.5f, color);
    // Handed out so that callers can put labels and icons inside the face, where they sink and
    // shrink with it.
    faceRect = &face.GetRectTransform();
    return face;
}

}  // namespace

Button& Widgets::CreateButton(Transform& parent, const std::string& label, Vec2 size, Color color) {
    RectTransform& rect = CreateObject("Button", parent);
    Place(rect, {0.5f, 0.5f}, {0, 0}, size);
    GameObject& o = rect.GetGameObject();
    float lip = std::round(size.y * 0.08f);
    // Capped at half the height, where the ends become semicircles: with the default style the
    // radius is 57.6, but a button 100 high gets 50.
    auto sprite = Sprites::RoundedRect(std::min(size.y * 0.5f, UiStyle::Default().cornerRadius * 1.2f));
    RectTransform* faceRect = nullptr;
    Image& face = AddFace(rect, sprite, true, color, lip, 26, faceRect);

    // A lighter band along the top of the face reads as a soft bevel.
    float faceHeight = size.y - lip;
    RectTransform& shine = CreateObject("Shine", faceRect->GetTransform());
    shine.SetAnchors({0, 0.62f}, {1, 1});
    shine.SetPivot({0.5f, 1});
    // Measured against a face 100 high: 12 units in from either side and 8 down from the top. The
    // height shrinks by the same 8, so the lower edge stays at the anchor, 62 from the bottom.
    shine.SetSizeDelta({-faceHeight * 0.24f, -faceHeight * 0.08f});
    shine.SetAnchoredPosition({0, -faceHeight * 0.08f});
    auto& shineImage = shine.GetGameObject().AddComponent<Image>();
    shineImage.SetSprite(Sprites::RoundedRect(std::min(faceHeight * 0.2f, UiStyle::Default().cornerRadius)));
    shineImage.SetType(Image::Type::Sliced);
    shineImage.SetColor(Color::White().WithAlpha(0.14f));
    shineImage.SetRaycastTarget(false);
    auto& button = o.AddComponent<Button>();
    button.SetTargetGraphic(&face);
    Text* text = nullptr;
    // An empty label creates no text object, and ButtonFeel receives null.
    if (!label.empty()) {
        text = &CreateLabel(faceRect->GetTransform(), label, faceHeight * 0.46f);
        text->SetOutline(Shade(color, 0.55f).WithAlpha(0.9f), 0.07f);
        // CreateLabel gave the text the style's shadow colour; here it is retinted to a dark shade
        // of the button's own colour.
        if (auto* shadow = text->GetGameObject().GetComponent<Shadow>())
            shadow->SetEffectColor(Shade(color, 0.4f).WithAlpha(0.5f));
    }
    o.AddComponent<ButtonFeel>(button, *faceRect, lip, text);
    return button;
}

Button& Widgets::CreateIconButton(Transform& parent, Sprites::Icon icon, float diameter, Color color) {
    RectTransform& rect = CreateObject("IconButton", parent);
    Place(rect, {0.5f, 0.5f}, {0, 0}, {diameter, diameter});
    GameObject& o = rect.GetGameObject();
    float lip = std::round(diameter * 0.07f);
    RectTransform* faceRect = nullptr;
    Image& face = AddFace(rect, Sprites::Circle(), false, color, lip, 24, faceRect);
    // Touches count inside the circle only.
    Image& hit = *o.GetComponent<Image>();
    // This is the clear image AddFace put on the root. The circle is not seen; it gives the hit
    // test its outline.
    hit.SetSprite(Sprites::Circle());
    hit.SetPreserveAspect(true);
    hit.SetAlphaHitTestMinimumThreshold(0.5f);
    RectTransform& glyph = CreateObject("Icon", faceRect->GetTransform());
    // An inset of 22 percent on each side leaves the icon 56 percent of the diameter in width: 112
    // of 200.
    Stretch(glyph, diameter * 0.22f);
    auto& glyphImage = glyph.GetGameObject().AddComponent<Image>();
    glyphImage.SetSprite(Sprites::GetIcon(icon));
    glyphImage.SetPreserveAspect(true);
    glyphImage.SetRaycastTarget(false);
    auto& button = o.AddComponent<Button>();
    button.SetTargetGraphic(&face);
    // The icon stands in for the label, so it fades in the same way when the button is disabled.
    o.AddComponent<ButtonFeel>(button, *faceRect, lip, &glyphImage);
    return button;
}

Toggle& Widgets::CreateSwitch(Transform& parent, Vec2 size, Color onColor) {
    const UiStyle& style = UiStyle::Default();
    RectTransform& rect = CreateObject("Switch", parent);
    Place(rect, {0.5f, 0.5f}, {0, 0}, size);
    GameObject& o = rect.GetGameObject();
    auto& track = o.AddComponent<Image>();
    // Half the height as radius makes the ends full semicircles.
    track.SetSprite(Sprites::RoundedRect(size.y * 0.5f));
    track.SetType(Image::Type::Sliced);
    track.SetColor(style.track);
    AddShadow(o, 16, {0, -6}, 0.25f);
    RectTransform& on = CreateObject("On", rect.GetTransform());
    Stretch(on);
    auto& onImage = on.GetGameObject().AddComponent<Image>();
    onImage.SetSprite(Sprites::RoundedRect(size.y * 0.5f));
    onImage.SetType(Image::Type::Sliced);
    onImage.SetColor(onColor);
    onImage.SetRaycastTarget(false);
    RectTransform& knob = CreateObject("Knob", rect.GetTransform());
    // The knob is 84 percent of the height, which leaves the 8 percent above and below that the
    // holder is inset by: 84 and twice 8 for a switch 100 high.
    float d = size.y - size.y * 0.16f;
    knob.SetAnchors({1, 0.5f}, {1, 0.5f});
    knob.SetPivot({1, 0.5f});
    knob.SetSizeDelta({d, d});
    knob.SetAnchoredPosition({0, 0});
    auto& knobImage = knob.GetGameObject().AddComponent<Image>();
    knobImage.SetSprite(Sprites::Circle());
    knobImage.SetRaycastTarget(false);
    AddShadow(knob.GetGameObject(), 10, {0, -4}, 0.3f);
    // The knob sits inside the track with a margin: a holder inset by that margin carries it.
    RectTransform& holder = CreateObject("KnobArea", rect.GetTransform());
    Stretch(holder, size.y * 0.08f);
    // False keeps the local placement instead of the one on screen, so the anchors now refer to
    // the inset holder. The holder was created after the On image, which keeps the knob above it.
    knob.GetTransform().SetParent(&holder.GetTransform(), false);
    knob.SetAnchoredPosition({0, 0});
    auto& toggle = o.AddComponent<Toggle>();
    toggle.SetTargetGraphic(&track);
    toggle.SetGraphic(&onImage);
    // Its Start overrides the anchors given above, putting the knob on the side of the toggle's
    // state.
    o.AddComponent<SwitchKnob>(toggle, knob);
    return toggle;
}

Slider& Widgets::CreateSlider(Transform& parent, Vec2 size, Color fillColor) {
    const UiStyle& style = UiStyle::Default();
    RectTransform& rect = CreateObject("Slider", parent);
    Place(rect, {0.5f, 0.5f}, {0, 0}, size);
    GameObject& o = rect.GetGameObject();
    // A transparent hit area as tall as the handle, so the thin track is easy to grab.
    auto& hit = o.AddComponent<Image>();
    hit.SetColor(Color::Clear());
    RectTransform& track = CreateObject("Track", rect.GetTransform());
    track.SetAnchors({0, 0.5f}, {1, 0.5f});
    // The track is 36 percent of the height; its radius of 18 percent rounds the ends fully.
    track.SetSizeDelta({0, size.y * 0.36f});
    auto& trackImage = track.GetGameObject().AddComponent<Image>();
    trackImage.SetSprite(Sprites::RoundedRect(size.y * 0.18f));
    trackImage.SetType(Image::Type::Sliced);
    trackImage.SetColor(style.track);
    trackImage.SetRaycastTarget(false);
    RectTransform& fillArea = CreateObject("FillArea", track.GetTransform());
    Stretch(fillArea);
    RectTransform& fill = CreateObject("Fill", fillArea.GetTransform());
    fill.SetAnchors({0, 0}, {0.5f, 1});
    // Wider than its anchors by the track's thickness, so even with no span between them the fill
    // keeps room for its two round ends.
    fill.SetSizeDelta({size.y * 0.36f, 0});
    fill.SetPivot({0.5f, 0.5f});
    auto& fillImage = fill.GetGameObject().AddComponent<Image>();
    fillImage.SetSprite(Sprites::RoundedRect(size.y * 0.18f));
    fillImage.SetType(Image::Type::Sliced);
    fillImage.SetColor(fillColor);
    fillImage.SetRaycastTarget(false);
    RectTransform& handleArea = CreateObject("HandleArea", rect.GetTransform());
    Stretch(handleArea);
    // Replaces the size Stretch set: the area is one handle width narrower than the slider. At a
    // height of 100 that takes 45 off either end, so a handle 90 wide, centred on an end of the
    // area, stops flush with the slider's edge.
    handleArea.SetSizeDelta({-size.y * 0.9f, 0});
    RectTransform& handle = CreateObject("Handle", handleArea.GetTransform());
    handle.SetAnchors({0.5f, 0}, {0.5f, 1});
    // The anchors have no width but span the full height, so x is the width itself and y a
    // reduction: 90 by 100 - 10, a square for the circle.
    handle.SetSizeDelta({size.y * 0.9f, -size.y * 0.1f});
    auto& handleImage = handle.GetGameObject().AddComponent<Image>();
    handleImage.SetSprite(Sprites::Circle());
    handleImage.SetPreserveAspect(true);
    handleImage.SetRaycastTarget(false);
    AddShadow(handle.GetGameObject(), 14, {0, -6}, 0.35f);
    auto& slider = o.AddComponent<Slider>();
    // The handle shows the state colours although it takes no touches itself; those arrive at the
    // clear image on the root.
    slider.SetTargetGraphic(&handleImage);
    slider.SetFillRect(&fill);
    slider.SetHandleRect(&handle);
    return slider;
}

}  // namespace cascade
