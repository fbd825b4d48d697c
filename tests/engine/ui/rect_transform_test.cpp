/*
 * Checks how anchors, pivot, offsets and size turn into a rectangle on screen, and how that
 * rectangle follows changes to its parent, its Transform and the canvas scale. The tests set the
 * layout properties on objects under the fixture's 400 by 800 canvas and compare the world
 * rectangle with numbers worked out by hand. Several change something after a first read, so a
 * stale cached result would show. The last test covers the scale computation alone and needs
 * neither scene nor canvas.
 */
#include "engine/ui/rect_transform.h"

#include "engine/ui/canvas.h"
#include "ui_fixture.h"

namespace cascade {
namespace {

using RectTransformTest = UiTest;

// Layout inputs in the parent's units, and the result as x, y, width and height in the world, with
// x and y at the lower-left corner.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectedWorld;
};

TEST_F(RectTransformTest, AnchorsOffsetsAndPivotPlaceTheRectangle) {
    // Parent: a 200 x 100 panel with its lower-left corner at (100, 300).
    RectTransform& parent = Widgets::CreateObject("parent", canvas->GetTransform());
    parent.SetAnchors({0, 0}, {0, 0});
    parent.SetPivot({0, 0});
    parent.SetSizeDelta({200, 100});
    parent.SetAnchoredPosition({100, 300});
    // Size is the anchor span plus sizeDelta, and the pivot lands on the anchor reference plus the
    // anchored position. For the moved case the reference is (100 + 100, 300 + 50), the shift
    // gives (210, 345), and half of 40 by 20 taken off leaves (190, 335). With insets the span is
    // 200 by 100, so a delta of (-20, -10) leaves 180 by 90.
    const LayoutCase cases[] = {
        {"centre anchor, centred pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {40, 20},
         {180, 340, 40, 20}},
        {"centre anchor, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -5},
         {40, 20},
         {190, 335, 40, 20}},
        {"top-right anchor, pivot top right", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 20}, {260, 380, 40, 20}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 305, 180, 90}},
        {"stretched horizontally, bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 30}, {100, 308, 200, 30}},
        {"half the width from the left", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {100, 300, 100, 100}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& r = Widgets::CreateObject(c.name, parent.GetTransform());
        r.SetAnchors(c.anchorMin, c.anchorMax);
        r.SetPivot(c.pivot);
        r.SetSizeDelta(c.sizeDelta);
        r.SetAnchoredPosition(c.anchoredPosition);
        Rect w = r.WorldRect();
        EXPECT_NEAR(w.x, c.expectedWorld.x, 1e-3);
        EXPECT_NEAR(w.y, c.expectedWorld.y, 1e-3);
        EXPECT_NEAR(w.width, c.expectedWorld.width, 1e-3);
        EXPECT_NEAR(w.height, c.expectedWorld.height, 1e-3);
    }
}

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheAnchors) {
    RectTransform& r = Widgets::CreateObject("r", canvas->GetTransform());
    r.SetAnchors({0, 0}, {1, 1});
    r.SetOffsetMin({10, 20});
    // Positive values point right and up, so an inset at the upper right is negative: the corner
    // lands at (370, 760). Setting one offset must leave the other corner in place, although both
    // are stored through the same size and position.
    r.SetOffsetMax({-30, -40});
    EXPECT_EQ(r.OffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(r.OffsetMax(), (Vec2{-30, -40}));
    Rect w = r.WorldRect();
    EXPECT_NEAR(w.x, 10, 1e-3);
    EXPECT_NEAR(w.y, 20, 1e-3);
    EXPECT_NEAR(w.width, 400 - 40, 1e-3);
    EXPECT_NEAR(w.height, 800 - 60, 1e-3);
}

TEST_F(RectTransformTest, ChildrenFollowWhenTheParentIsResized) {
    RectTransform& parent = Widgets::CreateObject("parent", canvas->GetTransform());
    Widgets::Place(parent, {0.5f, 0.5f}, {0, 0}, {100, 100});
    RectTransform& corner = Widgets::CreateObject("corner", parent.GetTransform());
    Widgets::Place(corner, {1, 1}, {0, 0}, {10, 10}, {1, 1});
    // The parent is centred at x = 200 and 100 wide, so its right edge is at 250. Reading it now
    // gives any cached value the chance to go stale before the resize.
    EXPECT_NEAR(corner.WorldRect().Max().x, 250, 1e-3);
    parent.SetSizeDelta({200, 100});
    // At 200 wide the parent grows by 50 on each side of its pivot, so the right edge moves to
    // 300.
    EXPECT_NEAR(corner.WorldRect().Max().x, 300, 1e-3);
    EXPECT_EQ(corner.AnchoredPosition(), (Vec2{0, 0}));
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    RectTransform& r = Widgets::CreateObject("r", canvas->GetTransform());
    Widgets::Place(r, {0.5f, 0.5f}, {0, 0}, {50, 50});
    // A tween writes the Transform directly; the rectangle adopts the new place.
    r.GetTransform().SetLocalPosition({20, 30, 0});
    // The values match one to one because the anchor is the canvas centre, which is also the
    // origin of the canvas's local space.
    EXPECT_EQ(r.AnchoredPosition(), (Vec2{20, 30}));
    r.GetTransform().SetPosition({200, 400, 0});  // world: the screen centre
    EXPECT_NEAR(r.AnchoredPosition().x, 0, 1e-3);
    EXPECT_NEAR(r.AnchoredPosition().y, 0, 1e-3);
    r.SetAnchoredPosition({-10, 0});
    EXPECT_NEAR(r.Position().x, 190, 1e-3);
}

TEST_F(RectTransformTest, ScaledCanvasGivesPixelsInTheWorld) {
    auto& scaler = canvas->GetGameObject().AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler.SetScaleFactor(0.5f);
    // Applies the new scale straight away, since no frame runs in this test. Half a pixel per unit
    // makes the 400 by 800 screen 800 by 1600 units.
    canvas->Refresh();
    EXPECT_EQ(canvas->GetRectTransform().Size(), (Vec2{800, 1600}));
    RectTransform& r = Widgets::CreateObject("r", canvas->GetTransform());
    Widgets::Place(r, {1, 1}, {0, 0}, {200, 100}, {1, 1});
    Rect w = r.WorldRect();
    // In units the rectangle spans 600 to 800 by 1500 to 1600, flush with the top-right corner;
    // halved, that starts at (300, 750) in pixels.
    EXPECT_NEAR(w.x, 300, 1e-3);
    EXPECT_NEAR(w.y, 750, 1e-3);
    EXPECT_NEAR(w.width, 100, 1e-3);
    EXPECT_NEAR(w.height, 50, 1e-3);
}

TEST_F(RectTransformTest, RotatedRectanglesHitOnlyInsideTheirTurnedShape) {
    RectTransform& r = Widgets::CreateObject("r", canvas->GetTransform());
    Widgets::Place(r, {0.5f, 0.5f}, {0, 0}, {200, 20});
    // The bar covers 100 to 300 by 390 to 410. A quarter turn makes it 190 to 210 by 300 to 500,
    // so the first point drops out and (200, 490) comes in.
    EXPECT_TRUE(r.ContainsScreenPoint({290, 400}));
    r.SetLocalRotation(Quat::Euler(0, 0, 90));
    EXPECT_FALSE(r.ContainsScreenPoint({290, 400}));
    EXPECT_TRUE(r.ContainsScreenPoint({200, 490}));
    // The turn is undone first so that the scale is tested alone: half the width leaves 150 to
    // 250.
    r.SetLocalRotation(Quat::Identity());
    r.SetLocalScale({0.5f, 1, 1});
    EXPECT_FALSE(r.ContainsScreenPoint({260, 400}));
    EXPECT_TRUE(r.ContainsScreenPoint({240, 400}));
}

TEST(CanvasScalerTest, ScaleFollowsTheReferenceResolution) {
    CanvasScaler s;
    s.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    s.SetReferenceResolution({1440, 2960});
    // With a match of 0.5 the two ratios are averaged as logarithms: 1 and 0.25 give 0.5, where a
    // plain average would give 0.625. Likewise 2 and 1 give the square root of 2.
    struct Case {
        Vec2 screen;
        float match, expected;
    } cases[] = {
        {{540, 1480}, 1, 0.5f},     // the height decides
        {{720, 1480}, 0, 0.5f},     // the width decides
        {{1440, 740}, 0.5f, 0.5f},  // log blend of 1 and 0.25
        {{2880, 2960}, 0.5f, 1.41421f},
    };
    for (const Case& c : cases) {
        s.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(s.ComputeScaleFactor(c.screen), c.expected, 1e-4) << c.screen.x << "x" << c.screen.y;
    }
    s.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    s.SetScaleFactor(0.25f);
    // A constant scale ignores the screen, so even a one-pixel size returns the factor as set.
    EXPECT_EQ(s.ComputeScaleFactor({1, 1}), 0.25f);
}

}  // namespace
}  // namespace cascade
