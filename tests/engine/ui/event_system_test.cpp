/*
 * Feeds simulated touches to the UI and checks which widget ends up with them. Each test builds
 * widgets on the fixture's canvas, sends touches through the backend or through Tap, and then
 * reads click counters, widget states or values. Touches sent by hand are followed by running the
 * loop, and a separate run between two steps makes them land in different frames. Positions are
 * screen pixels, which equal canvas units here because no scaler is involved. The cases start with
 * picking the topmost graphic and end with the toggles and sliders that depend on it.
 */
#include "engine/ui/event_system.h"

#include "engine/ui/button.h"
#include "engine/ui/mask.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace cascade {
namespace {

// Handles pointer-down and nothing else, so it can sit on a plain image and show whether a press
// travelled up the hierarchy as far as that image.
class DownProbe final : public Component, public IPointerDownHandler {
public:
    int downs = 0;
    Vec2 last;
    void OnPointerDown(PointerEventData& e) override {
        ++downs;
        last = e.position;
    }
};

class EventSystemTest : public UiTest {
protected:
    /// A button (an image and a Button) counting its clicks.
    Button& AddButton(const std::string& name, Vec2 min, Vec2 size, int& clicks,
                      Transform* parent = nullptr) {
        Image& image = AddImage(name, min, size, parent);
        Button& button = image.GetGameObject().AddComponent<Button>();
        // The counter is captured by reference, so the caller's int must still exist whenever a
        // click is delivered.
        button.Clicked.SubscribeForever([&clicks] { ++clicks; });  // goes with the button
        return button;
    }
};

TEST_F(EventSystemTest, TheTopmostSiblingTakesTheClick) {
    int below = 0, above = 0;
    // The lower button covers 100 to 300 on both axes and the upper one 200 to 350, so they share
    // 200 to 300. They are siblings on one canvas, and the one added later lies on top.
    AddButton("below", {100, 100}, {200, 200}, below);
    AddButton("above", {200, 200}, {150, 150}, above);
    Tap({250, 250});  // where both overlap
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Tap({120, 120});  // only the lower one
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST_F(EventSystemTest, SortingOrderDecidesBetweenCanvases) {
    int first = 0, second = 0;
    AddButton("on the first canvas", {0, 0}, {400, 800}, first);
    GameObject& overlay = scene.CreateObject("Overlay");
    overlay.AddComponent<RectTransform>();
    Canvas& top = overlay.AddComponent<Canvas>();
    // A separate root canvas competes with the fixture's canvas by sorting order alone. Both
    // buttons cover the whole screen, so the same tap tells which canvas is asked first.
    top.SetSortingOrder(-1);
    AddButton("on the overlay", {0, 0}, {400, 800}, second, &overlay.GetTransform());
    Tap({200, 400});
    EXPECT_EQ(first, 1) << "the overlay sorts below";
    top.SetSortingOrder(5);
    Tap({200, 400});
    EXPECT_EQ(second, 1) << "now it sorts above";
    EXPECT_EQ(first, 1);

    // A nested canvas that overrides sorting leaves its parent's layer.
    int nested = 0;
    RectTransform& holder = Widgets::CreateObject("holder", canvas->GetTransform());
    Canvas& inner = holder.GetGameObject().AddComponent<Canvas>();
    // The holder sits under the fixture's canvas, which by now lies below the overlay at order 5.
    // Only the override lets order 10 count against the overlay; inheriting the parent's layer
    // would leave the tap with the overlay's button.
    inner.SetOverrideSorting(true);
    inner.SetSortingOrder(10);
    Widgets::Stretch(holder);
    AddButton("nested", {0, 0}, {400, 800}, nested, &holder.GetTransform());
    Tap({200, 400});
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(EventSystemTest, DecorationsLetTouchesThroughOnlyWhenTheySaySo) {
    int clicks = 0;
    AddButton("button", {100, 100}, {200, 100}, clicks);
    Image& decoration = AddImage("sparkle", {150, 120}, {50, 50});
    // The decoration covers 150 to 200 by 120 to 170, inside the button's area, and was added
    // later, so it is on top at (170, 140). It is a sibling of the button, not a child, so once it
    // takes the touch there is no button among its ancestors to pass it to.
    decoration.SetRaycastTarget(false);
    Tap({170, 140});
    EXPECT_EQ(clicks, 1);
    decoration.SetRaycastTarget(true);  // a plain picture that takes touches blocks them
    Tap({170, 140});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ADisabledButtonBlocksWithoutClicking) {
    int below = 0, above = 0;
    AddButton("below", {100, 100}, {200, 200}, below);
    Button& top = AddButton("above", {100, 100}, {200, 200}, above);
    // Disabling changes what the button does with a touch, not whether it is hit. If it dropped
    // out of the hit test, the tap would fall through and click the button of the same size
    // beneath it.
    top.SetInteractable(false);
    Tap({200, 200});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 0) << "the touch ends on the disabled button";
    EXPECT_EQ(top.CurrentState(), Selectable::State::Disabled);
    top.SetInteractable(true);
    Tap({200, 200});
    EXPECT_EQ(above, 1);
}

TEST_F(EventSystemTest, AClickNeedsTheReleaseOnTheSameWidget) {
    int a = 0, b = 0;
    AddButton("a", {0, 0}, {100, 100}, a);
    AddButton("b", {200, 0}, {100, 100}, b);
    // Press, move and release each get their own frame, so the system sees the finger travel. The
    // release lands on b, but the press began on a, so neither of them may report a click.
    backend.TouchDown({50, 50});
    loop.RunFrames(1);
    backend.TouchMove({250, 50});
    loop.RunFrames(1);
    backend.TouchUp({250, 50});
    loop.RunFrames(1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // Wandering off and back before lifting still clicks.
    backend.TouchDown({50, 50});
    loop.RunFrames(1);
    // (350, 400) lies on neither button. The press must stay tied to a while the finger is away,
    // so that the release at (60, 60) still counts.
    backend.TouchMove({350, 400});
    loop.RunFrames(1);
    backend.TouchMove({60, 60});
    loop.RunFrames(1);
    backend.TouchUp({60, 60});
    loop.RunFrames(1);
    EXPECT_EQ(a, 1);
    // A tap that comes down and up within one frame counts.
    backend.TouchDown({250, 50});
    // Both events are queued before a frame runs. Sampling only the finger's final state would
    // miss this tap altogether.
    backend.TouchUp({250, 50});
    loop.RunFrames(1);
    EXPECT_EQ(b, 1);
}

TEST_F(EventSystemTest, ChildGraphicsPassThePressToTheirWidget) {
    int clicks = 0;
    Button& button = AddButton("button", {100, 100}, {200, 100}, clicks);
    // Child positions count from the parent's lower-left corner, so the icon covers 110 to 150 on
    // screen. It takes touches itself but handles no clicks, so the press must climb to the button
    // above it in the hierarchy.
    Image& icon = AddImage("icon", {10, 10}, {40, 40}, &button.GetTransform());
    ASSERT_TRUE(icon.RaycastTarget());
    Tap({120, 120});  // on the icon
    EXPECT_EQ(clicks, 1);
    RectTransform& labelRect = Widgets::CreateObject("label", button.GetTransform());
    Widgets::Stretch(labelRect);
    labelRect.GetGameObject().AddComponent<Text>().SetText("Play");
    // This point is inside the button and clear of the icon, so only the stretched label lies over
    // it.
    Tap({250, 150});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, PointerDownReachesAPanelOnlyOutsideItsControls) {
    Image& background = AddImage("panel", {0, 0}, {400, 800});
    auto& probe = background.GetGameObject().AddComponent<DownProbe>();
    int clicks = 0;
    AddButton("close", {300, 700}, {80, 80}, clicks, &background.GetTransform());
    Tap({340, 740});
    EXPECT_EQ(clicks, 1);
    // The close button is a child of the panel, so a press on it could climb on to the probe. The
    // count of 0 shows that the climb ends at the first object that handles the press.
    EXPECT_EQ(probe.downs, 0);
    Tap({100, 100});
    EXPECT_EQ(probe.downs, 1);
    EXPECT_EQ(probe.last, (Vec2{100, 100}));
    EXPECT_TRUE(events->IsPointerOverUI() == false) << "after the release nothing is pressed";
    // The finger stays down here, because the query is about a press in progress. The argument 0
    // is the finger's id, the same one that the multi-touch test passes to TouchDown.
    backend.TouchDown({100, 100});
    loop.RunFrames(1);
    EXPECT_TRUE(events->IsPointerOverUI(0));
}

TEST_F(EventSystemTest, MasksClipTouchesToo) {
    Image& window = AddImage("window", {100, 100}, {100, 100});
    window.GetGameObject().AddComponent<Mask>();
    int clicks = 0;
    // The button runs from 100 to 400 across the screen while the window ends at 200. A tap at 280
    // is therefore inside the button's rectangle but outside the mask, and 150 is inside both.
    AddButton("wide", {0, 0}, {300, 100}, clicks, &window.GetTransform());  // sticks out to the right
    Tap({280, 150});
    EXPECT_EQ(clicks, 0);
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, FingersPressWidgetsIndependently) {
    int a = 0, b = 0;
    AddButton("a", {0, 0}, {100, 100}, a);
    AddButton("b", {200, 0}, {100, 100}, b);
    backend.TouchDown({50, 50}, 0);
    backend.TouchDown({250, 50}, 1);
    loop.RunFrames(1);
    // The second finger lifts first. Its release must click b alone and leave the first finger's
    // press on a intact, which a single shared pressed widget could not do.
    backend.TouchUp({250, 50}, 1);
    loop.RunFrames(1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 0);
    backend.TouchUp({50, 50}, 0);
    loop.RunFrames(1);
    EXPECT_EQ(a, 1);
}

TEST_F(EventSystemTest, AWidgetDestroyedWhilePressedIsForgotten) {
    int clicks = 0;
    Button& button = AddButton("gone", {0, 0}, {100, 100}, clicks);
    backend.TouchDown({50, 50});
    loop.RunFrames(1);
    // The button reference must not be used after this. A frame runs before the release, so the
    // release arrives with the pressed widget already gone and must not reach it.
    Destroy(&button.GetGameObject());
    loop.RunFrames(1);
    backend.TouchUp({50, 50});
    loop.RunFrames(1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, PressedButtonsTakeThePressedTint) {
    int clicks = 0;
    Button& button = AddButton("b", {0, 0}, {100, 100}, clicks);
    Graphic* g = button.TargetGraphic();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Tint(), button.Colors().normalColor);
    backend.TouchDown({50, 50});
    // The tint fades over several frames. 0.3 seconds is long enough for it to end, which the
    // exact colour comparison below relies on.
    loop.RunFor(0.3);
    EXPECT_EQ(button.CurrentState(), Selectable::State::Pressed);
    EXPECT_EQ(g->Tint(), button.Colors().pressedColor);
    backend.TouchUp({50, 50});
    loop.RunFor(0.3);
    EXPECT_EQ(g->Tint(), button.Colors().normalColor);
    // The tint fades in real time, so a paused game still shows presses.
    Time::SetTimeScale(0);
    backend.TouchDown({50, 50});
    loop.RunFor(0.3);
    EXPECT_EQ(g->Tint(), button.Colors().pressedColor);
    // The time scale is shared by the whole program, so leaving it at 0 would pause the tests that
    // run after this one.
    Time::SetTimeScale(1);
}

TEST_F(EventSystemTest, TogglesFlipOnClick) {
    Image& image = AddImage("toggle", {0, 0}, {100, 50});
    Toggle& toggle = image.GetGameObject().AddComponent<Toggle>();
    Image& check = AddImage("check", {0, 0}, {50, 50}, &toggle.GetTransform());
    toggle.SetGraphic(&check);
    std::vector<bool> changes;
    Connection changed = toggle.ValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
    // Sets the starting state silently. It must update the check mark without an event, or the
    // recorded changes would not begin with the first tap.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(check.Tint().a, 0) << "the check mark hides at once";
    Tap({50, 25});
    EXPECT_TRUE(toggle.IsOn());
    Tap({50, 25});
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    toggle.SetInteractable(false);
    // The toggle is off at this point, so a tap that got through would turn it on and add a third
    // change.
    Tap({50, 25});
    EXPECT_FALSE(toggle.IsOn());
    toggle.SetIsOn(false);  // no change, no event
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(EventSystemTest, SlidersFollowTheFinger) {
    Slider& slider = Widgets::CreateSlider(canvas->GetTransform(), {200, 40}, Color::White());
    RectTransform& rect = *slider.GetGameObject().GetComponent<RectTransform>();
    // With the pivot at the middle of its left edge, the slider spans x from 100 to 300 and is
    // centred on y = 400.
    Widgets::Place(rect, {0, 0}, {100, 400}, {200, 40}, {0, 0.5f});
    slider.SetMinValue(10);
    slider.SetMaxValue(20);
    std::vector<float> values;
    // Subscribing after the limits are set keeps a change caused by them out of the list, so the
    // first entry comes from the touch.
    Connection changed = slider.ValueChanged.Subscribe([&](float v) { values.push_back(v); });
    // The handle area is inset by half a handle on each side: 200 - 36 = 164 units of travel.
    float travelStart = 100 + 18, travel = 164;
    // A quarter of the travel is x = 118 + 41 = 159, and a quarter of the range 10 to 20 is 12.5.
    // Pressing the track is enough to set the value; the handle need not be grabbed.
    backend.TouchDown({travelStart + travel * 0.25f, 400});
    loop.RunFrames(1);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 12.5f, 1e-3);
    // The finger also drifts 10 pixels upward, which must not matter to a horizontal slider: only
    // x = 241 counts, giving 17.5.
    backend.TouchMove({travelStart + travel * 0.75f, 410});
    loop.RunFrames(1);
    EXPECT_NEAR(slider.Value(), 17.5f, 1e-3);
    backend.TouchMove({500, 400});  // past the end: clamped
    loop.RunFrames(1);
    EXPECT_EQ(slider.Value(), 20);
    backend.TouchUp({500, 400});
    loop.RunFrames(1);
    EXPECT_NEAR(slider.FillRect()->AnchorMax().x, 1, 1e-6) << "the fill follows the value";

    slider.SetWholeNumbers(true);
    slider.SetValue(13.4f);
    EXPECT_EQ(slider.Value(), 13);
    size_t before = values.size();
    slider.SetValueWithoutNotify(15);
    EXPECT_EQ(values.size(), before);
    // 15 is halfway between 10 and 20. A silent change still has to move the handle, whose anchor
    // holds the normalized value.
    EXPECT_NEAR(slider.NormalizedValue(), 0.5f, 1e-6);
    EXPECT_NEAR(slider.HandleRect()->AnchorMin().x, 0.5f, 1e-6);
}

}  // namespace
}  // namespace cascade
