/*
 * Builds and runs two overlays, each on its own canvas: an advertisement with a countdown, and a
 * short thank-you note that removes itself. For the advertisement, Show sets the kind and callback
 * and then calls Build, which makes the widgets once. Update advances the elapsed time, and
 * Refresh derives the ring, number, caption and close button from it. A click, the end of a
 * rewarded countdown and the destruction of the scene all lead to Finish, which reports the
 * outcome a single time.
 */
#include "engine/publisher/ad_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace cascade {

namespace {

constexpr float kPopSeconds = 0.25f;
const Color kVeil{0.02f, 0.03f, 0.08f, 0.55f};
const Color kBadge = Color::FromRgb(0xFFE08A);
const Color kBadgeText = Color::FromRgb(0x3B2A05);
const Color kCloseColor = Color::FromRgb(0xFF8A8A);
const Color kEarnedColor = Color::FromRgb(0x9BE3B0);
const Color kSoftText{0.80f, 0.85f, 1.0f, 0.9f};

// The result is dereferenced unchecked, so the component must sit on an object that has a
// RectTransform.
RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

// Labels and decorations let touches through to the veil, which takes them all.
Text& Label(Transform& parent, const std::string& text, float size, Color color, Vec2 anchor, Vec2 position,
            Vec2 area) {
    Text& label = Widgets::CreateLabel(parent, text, size, color);
    Widgets::Place(RectOf(label), anchor, position, area);
    label.SetRaycastTarget(false);
    // A longer text or a wider font shrinks to its area rather than running off its card.
    label.SetBestFit(true);
    label.SetMinFontSize(size * 0.5f);
    return label;
}

// Rounds up, so 2.3 shows "3" and "0" appears only when time is up. The small subtraction absorbs
// float error: 3.00005 shows "3" rather than "4".
std::string Seconds(float remaining) {
    return std::to_string(int(std::ceil(std::max(0.0f, remaining) - 1e-4f)));
}

}  // namespace

AdPanel& AdPanel::Show(Scene& scene, Kind kind, float seconds, std::function<void(bool)> onClosed) {
    Canvas& canvas = Widgets::CreateCanvas(scene, kind == Kind::Rewarded ? "Rewarded ad" : "Interstitial ad",
                                           2960, kSortingOrder);
    AdPanel& panel = canvas.GetGameObject().AddComponent<AdPanel>();
    panel._kind = kind;
    panel._onClosed = std::move(onClosed);
    // The kind must be set before this call, because Build chooses its texts by it. The minimum of
    // 0.1 keeps `_seconds` above zero, as Refresh divides by it.
    panel.Build(std::max(seconds, 0.1f));
    return panel;
}

void AdPanel::Build(float seconds) {
    _seconds = seconds;
    // Held for as long as the panel is open; Finish releases it.
    _idle = IdleHold(true);
    const UiStyle& style = UiStyle::Default();
    Transform& root = GetGameObject().GetTransform();

    RectTransform& veilRect = Widgets::CreateObject("Veil", root);
    Widgets::Stretch(veilRect);
    veilRect.GetGameObject().AddComponent<Image>().SetColor(kVeil);  // a raycast target: blocks the game

    const Vec2 cardSize{1120, 1420};
    Image& card = Widgets::CreatePanel(root, cardSize, style.panel, 72);
    Widgets::Place(card.GetRectTransform(), {0.5f, 0.5f}, {0, 0}, cardSize);
    card.SetRaycastTarget(false);
    _card = &card;
    Transform& ct = card.GetTransform();

    Image& badge = Widgets::CreatePanel(ct, {180, 100}, kBadge, 50, false);
    Widgets::Place(badge.GetRectTransform(), {0, 1}, {150, -100}, {180, 100});
    badge.SetRaycastTarget(false);
    Label(badge.GetTransform(), "Ad", 70, kBadgeText, {0.5f, 0.5f}, {0, 0}, {180, 100});

    Label(ct, _kind == Kind::Rewarded ? "Rewarded video" : "Advertisement", 92, style.text, {0.5f, 1},
          {0, -230}, {900, 130});

    // The advertisement itself: a card of its own with a message, lit in the accent colour.
    Image& spot = Widgets::CreatePanel(ct, {900, 480}, style.panelLight, 56, false);
    Widgets::Place(spot.GetRectTransform(), {0.5f, 1}, {0, -560}, {900, 480});
    spot.SetRaycastTarget(false);
    Label(spot.GetTransform(), "Your ad here", 110, style.accent, {0.5f, 0.5f}, {0, 60}, {860, 150});
    Label(spot.GetTransform(), "A message from our sponsors", 62, kSoftText, {0.5f, 0.5f}, {0, -80},
          {780, 100});

    RectTransform& ringHolder = Widgets::CreateObject("Countdown", ct);
    Widgets::Place(ringHolder, {0.5f, 0}, {0, 430}, {360, 360});
    Image& track = ringHolder.GetGameObject().AddComponent<Image>();
    track.SetSprite(Sprites::Ring(0.16f));
    track.SetColor(style.track);
    track.SetRaycastTarget(false);
    RectTransform& fillRect = Widgets::CreateObject("Fill", ringHolder.GetTransform());
    Widgets::Stretch(fillRect);
    _ring = &fillRect.GetGameObject().AddComponent<Image>();
    // The same ring sprite as the track, stretched over it, so the track shows wherever the fill
    // has run down.
    _ring->SetSprite(Sprites::Ring(0.16f));
    _ring->SetType(Image::Type::Filled);
    _ring->SetFillMethod(Image::FillMethod::Radial360);
    _ring->SetFillOrigin(Image::Origin360::Top);
    _ring->SetColor(style.accent);
    _ring->SetRaycastTarget(false);
    _count = &Label(ringHolder.GetTransform(), Seconds(seconds), 150, style.text, {0.5f, 0.5f}, {0, 0},
                    {300, 200});
    // Shares the middle of the ring with the number; Refresh shows one and hides the other.
    RectTransform& doneRect = Widgets::CreateObject("Done", ringHolder.GetTransform());
    Widgets::Place(doneRect, {0.5f, 0.5f}, {0, 0}, {170, 170});
    _done = &doneRect.GetGameObject().AddComponent<Image>();
    _done->SetSprite(Sprites::GetIcon(Sprites::Icon::Check));
    _done->SetColor(kEarnedColor);
    _done->SetRaycastTarget(false);
    _caption = &Label(ct, "", 66, kSoftText, {0.5f, 0}, {0, 150}, {980, 110});

    _close = &Widgets::CreateIconButton(ct, Sprites::Icon::Close, 150, kCloseColor);
    Widgets::Place(RectOf(*_close), {1, 1}, {-100, -100}, {150, 150});
    _closeClicked = _close->Clicked.Subscribe(*this, [this] { Close(); });
    // Needs every widget made above, since it uses them all unchecked. Running it here gives the
    // close button and the check their right visibility before the first Update.
    Refresh();
    // The scale Update starts its pop from, so the card does not appear at full size first.
    RectOf(card).GetTransform().SetLocalScale(Vec3{0.6f, 0.6f, 1});
}

// Elapsed time runs on past the countdown while the panel stays open, so the difference is held at
// zero.
float AdPanel::Remaining() const {
    return std::max(0.0f, _seconds - _elapsed);
}

// A rewarded panel may be closed at any moment. A 5 second interstitial refuses at 4.9 and allows
// it from 5.0.
bool AdPanel::CanClose() const {
    return !_closed && (_kind == Kind::Rewarded || _elapsed >= _seconds);
}

void AdPanel::Refresh() {
    bool over = _elapsed >= _seconds;
    // The share of time left: 2 of 5 seconds fills 0.4 of the ring.
    _ring->SetFillAmount(Remaining() / _seconds);
    _count->SetText(Seconds(Remaining()));
    _count->GetGameObject().SetActive(!over);
    _done->GetGameObject().SetActive(over);
    _close->GetGameObject().SetActive(CanClose());
    if (_kind == Kind::Rewarded) {
        _caption->SetText(_earned ? "Reward earned!" : "Watch to the end for your reward");
        if (_earned) _ring->SetColor(kEarnedColor);
    } else {
        _caption->SetText(over ? "Thanks for watching"
                               : "You can close it in " + Seconds(Remaining()) + " s");
    }
}

void AdPanel::Update() {
    if (_closed) return;
    FrameDemand::NextFrame();  // the card pops and the countdown runs on the clock
    _elapsed += Time::UnscaledDeltaTime();
    float pop = std::min(1.0f, _elapsed / kPopSeconds);
    // OutBack rises a little above 1 before settling, so the card briefly grows past its full size
    // and ends at exactly 0.6 + 0.4 = 1.
    float scale = 0.6f + 0.4f * Evaluate(Ease::OutBack, pop);
    _card->GetGameObject().GetTransform().SetLocalScale(Vec3{scale, scale, 1});
    // Set before Refresh, so the caption changes in the same frame. Interstitials never earn and
    // thus always report false.
    if (_kind == Kind::Rewarded && !_earned && _elapsed >= _seconds) _earned = true;
    Refresh();
    // Only rewarded panels get here: one of 30 seconds closes at 31. Close destroys the object, so
    // it stays the last step.
    if (_earned && _elapsed >= _seconds + kEarnedPause) Close();
}

// Finish runs first, so the caller hears before the object is marked for destruction. The
// OnDestroy that follows finds `_closed` set and does nothing.
void AdPanel::Close() {
    if (!CanClose()) return;
    Finish();
    Destroy(&GetGameObject());
}

void AdPanel::OnDestroy() {
    Finish();  // gone with its scene: the caller still hears, once
}

// `_closed` is set before anything else, so a callback that calls Close again has no effect. The
// click connection and the idle hold are let go before the callback, which may then open something
// new.
void AdPanel::Finish() {
    if (_closed) return;
    _closed = true;
    _closeClicked.Disconnect();
    _idle.Release();
    // The callback is moved into a local, which keeps it alive for the length of the call whatever
    // happens to the panel's own member.
    if (auto onClosed = std::move(_onClosed)) onClosed(_earned);
}

RateConfirmation& RateConfirmation::Show(Scene& scene, const std::string& text) {
    // One above the advertisement's order, so the note is drawn over a panel that is still open.
    Canvas& canvas = Widgets::CreateCanvas(scene, "Rate confirmation", 2960, AdPanel::kSortingOrder + 1);
    RateConfirmation& note = canvas.GetGameObject().AddComponent<RateConfirmation>();
    const UiStyle& style = UiStyle::Default();
    Image& panel = Widgets::CreatePanel(canvas.GetTransform(), {1000, 200}, style.panelLight, 100);
    Widgets::Place(panel.GetRectTransform(), {0.5f, 0}, {0, 420}, {1000, 200});
    panel.SetRaycastTarget(false);
    RectTransform& starRect = Widgets::CreateObject("Star", panel.GetTransform());
    Widgets::Place(starRect, {0, 0.5f}, {110, 0}, {110, 110});
    Image& star = starRect.GetGameObject().AddComponent<Image>();
    star.SetSprite(Sprites::GetIcon(Sprites::Icon::Star));
    star.SetColor(Color::FromRgb(0xFFE08A));
    star.SetRaycastTarget(false);
    // The words start a clear gap right of the star and may shrink, never reach back over it.
    Text& words = Label(panel.GetTransform(), text, 62, style.text, {0, 0.5f}, {580, 0}, {740, 150});
    words.SetAlignment(TextAnchor::MiddleLeft);
    note._note = &panel;
    return note;
}

void RateConfirmation::Update() {
    FrameDemand::NextFrame();
    _elapsed += Time::UnscaledDeltaTime();
    // Stays at 1 until the last 0.3 seconds, then falls to 0: at 2.35 of 2.5 seconds it is 0.5. It
    // drives the size below, not the transparency.
    float fade = std::clamp((kSeconds - _elapsed) / 0.3f, 0.0f, 1.0f);
    float pop = 0.8f + 0.2f * Evaluate(Ease::OutBack, std::min(1.0f, _elapsed / kPopSeconds));
    // Two factors multiply: the pop grows the note from 0.8 to 1 in the first quarter second, and
    // the fade shrinks it to 0.9 at the end. At 2.35 seconds the scale is 1 * 0.95.
    _note->GetGameObject().GetTransform().SetLocalScale(
        Vec3{pop * (0.9f + 0.1f * fade), pop * (0.9f + 0.1f * fade), 1});
    if (_elapsed >= kSeconds) Destroy(&GetGameObject());
}

}  // namespace cascade
