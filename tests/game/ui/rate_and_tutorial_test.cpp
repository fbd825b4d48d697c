/*
 * Drives the rating panel and the swipe tutorial as a player meets them: the factory in a
 * PanelWorld builds a panel, frames run, taps land on its rects, and the outcome is read from
 * sprites, events, recorded addresses and the swipe lock. Panels come back as references into the
 * scene, so a test that closes one watches it through a Ref or a scene search. Tutorial checks
 * depend on how far into the gesture's cycle the clock has run, so the order and length of the
 * RunFor calls matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/application.h"
#include "game/ui/panel_world.h"
#include "game/ui/rate_us_ui.h"
#include "game/ui/tutorial_ui.h"

namespace cascade::testing {
namespace {

RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

class RateUsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Start();
        world.loop.RunFrames(1);
    }
    RateUsUI& Open() {
        auto& panel = dynamic_cast<RateUsUI&>(world.factory->GetRateUs());
        world.loop.RunFrames(1);
        return panel;
    }
    // `star` counts from 0, so a rating of 3 corresponds to indexes 0 to 2.
    static bool Lit(RateUsUI& panel, size_t star) {
        return panel.stars[star]->GetGameObject().GetComponent<Image>()->GetSprite() == panel.activatedStar;
    }
    PanelWorld world;
};

TEST_F(RateUsTest, OnlyRatingsAboveThreeOpenTheStorePageAndEveryRatingCloses) {
    for (int stars = 0; stars <= 5; ++stars) {
        // A fresh recorder for this round, so that an address opened for four stars is not still
        // listed when five are checked.
        world.opener = RecordingUrlOpener();
        RateUsUI& panel = Open();
        Ref<GameObject> object(panel.GetGameObject());
        int closed = 0;
        Connection c = panel.Closed.Subscribe([&] { ++closed; });
        EXPECT_FALSE(world.input.Allows({1, 0}));
        // Ratings 1 to 5 map to star indexes 0 to 4; round 0 taps no star and covers a panel sent
        // off without a rating.
        if (stars > 0) world.Tap(RectOf(*panel.stars[size_t(stars - 1)]));
        EXPECT_EQ(panel.Rate(), stars);
        world.Tap(RectOf(*panel.rateButton));
        EXPECT_EQ(closed, 1) << stars << " stars";
        std::vector<std::string> expected;
        if (stars > 3)
            expected.push_back("https://play.google.com/store/apps/details?id=" + Application::Identifier());
        EXPECT_EQ(world.opener.Opened(), expected) << stars << " stars";
        EXPECT_FALSE(object) << "the panel hides itself on Closed";
        EXPECT_TRUE(world.input.Allows({1, 0})) << "swipes pass again once it closed";
    }
}

TEST_F(RateUsTest, StarsLightUpToTheLastOneChosen) {
    RateUsUI& panel = Open();
    for (size_t i = 0; i < panel.stars.size(); ++i) EXPECT_FALSE(Lit(panel, i)) << "none lit at first";
    world.Tap(RectOf(*panel.stars[2]));
    EXPECT_TRUE(Lit(panel, 0) && Lit(panel, 1) && Lit(panel, 2));
    EXPECT_FALSE(Lit(panel, 3));
    // A lower choice takes the rating back: indexes 1 and 2, lit by the tap before, must go dark
    // again.
    world.Tap(RectOf(*panel.stars[0]));
    EXPECT_EQ(panel.Rate(), 1);
    EXPECT_TRUE(Lit(panel, 0));
    for (size_t i = 1; i < panel.stars.size(); ++i) EXPECT_FALSE(Lit(panel, i));
}

TEST_F(RateUsTest, TheCloseButtonClosesWithoutAPageAndATapBesideTheButtonsDoesNothing) {
    RateUsUI& panel = Open();
    Ref<GameObject> object(panel.GetGameObject());
    // Five stars would open the store page through the rate button, so the empty list at the end
    // shows that closing ignores the chosen rating.
    world.Tap(RectOf(*panel.stars[4]));
    world.backend.TouchDown({30, 30});
    world.loop.RunFrames(1);
    world.backend.TouchUp({30, 30});
    world.loop.RunFrames(1);
    EXPECT_TRUE(object);
    world.Tap(RectOf(*panel.closeButton));
    EXPECT_FALSE(object);
    EXPECT_TRUE(world.opener.Opened().empty());
}

TEST(RateUsLinkTest, TheIdentifierCannotAddToTheAddress) {
    ASSERT_TRUE(Application::SetIdentifier("com.cascade.game_two"));
    EXPECT_EQ(RateUsUI::GooglePlayLink(),
              "https://play.google.com/store/apps/details?id=com.cascade.game_two");
    EXPECT_TRUE(IsOpenableUrl(RateUsUI::GooglePlayLink()));
    Application::Reset();
}

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Start();
        world.loop.RunFrames(1);
    }
    PanelWorld world;
};

TEST_F(TutorialTest, EachDirectionHasItsPlaceTrailAndSlide) {
    struct Case {
        Int2 direction;
        bool horizontal;
        float trailDegrees;
        char axis;
        float fromSign;  // the slide runs from fromSign·o to fromSign·o + toSign·h
        float toSign;
    };
    // The last three rows are not unit steps. {2, 1} takes the horizontal marker yet slides
    // upward, {0, 0} takes the vertical marker yet slides to the right, and {1, 1} behaves like a
    // swipe up.
    const Case cases[] = {
        {{1, 0}, true, -90, 'x', -1, 1},   {{-1, 0}, true, 90, 'x', 1, -1}, {{0, 1}, false, 0, 'y', -1, 1},
        {{0, -1}, false, 180, 'y', 1, -1}, {{2, 1}, true, 0, 'y', -1, 1},   {{0, 0}, false, -90, 'x', -1, 1},
        {{1, 1}, false, 0, 'y', -1, 1},
    };
    for (const Case& c : cases) {
        auto& tutorial = dynamic_cast<TutorialUI&>(world.factory->GetTutorial(c.direction));
        const std::string what =
            "direction (" + std::to_string(c.direction.x) + ", " + std::to_string(c.direction.y) + ")";
        RectTransform& marker = c.horizontal ? *tutorial.horizontalPosition : *tutorial.verticalPosition;
        EXPECT_TRUE(Approximately(tutorial.tutorialHolder->Position(), marker.Position(), 0.01f)) << what;
        Vec3 z = tutorial.trail->GetTransform().Rotation() * Vec3::Up();
        // Measured from straight up: a trail turned to point right gives atan2 = 0 and so -90.
        float degrees = std::atan2(z.y, z.x) * 180.0f / 3.14159265f - 90;
        float expected = c.trailDegrees;
        // The remainder makes angles a full turn apart equal: pointing down can come out as -180
        // while the table says 180.
        EXPECT_NEAR(std::remainder(degrees - expected, 360.0f), 0, 0.05f) << what;

        float o = tutorial.DefaultOffset(), h = tutorial.trail->GetRectTransform().Size().y;
        ASSERT_GT(o, 0);
        Transform& finger = tutorial.finger->GetTransform();
        auto along = [&] { return c.axis == 'x' ? finger.LocalPosition().x : finger.LocalPosition().y; };
        auto across = [&] { return c.axis == 'x' ? finger.LocalPosition().y : finger.LocalPosition().x; };
        float from = c.fromSign * o, to = from + c.toSign * h;
        EXPECT_NEAR(along(), from, 0.01f) << what << ": the slide starts at once";
        EXPECT_NEAR(across(), 0, 0.01f) << what;
        // Halfway through the cycle (in-out over the cycle, the slide's own out-quad on top) the
        // finger is three quarters along.
        world.loop.RunFor(tutorial.duration * 0.5f);
        // In-out at half time gives 0.5, and out-quad turns that into 1 - 0.5 * 0.5 = 0.75. For a
        // swipe up that is -o + 0.75 * h.
        EXPECT_NEAR(along(), from + (to - from) * 0.75f, 1.0f) << what;
        EXPECT_NEAR(across(), 0, 0.01f) << what;
        // The panel has to be gone before the next direction, because the factory returns a panel
        // that is still shown instead of building one.
        tutorial.Hide();
        world.loop.RunFrames(1);
    }
}

TEST_F(TutorialTest, APanelShownAgainKeepsItsOffsetAndStartsTheNewGesture) {
    auto& tutorial = dynamic_cast<TutorialUI&>(world.factory->GetTutorial({0, 1}));
    float offset = tutorial.DefaultOffset();
    // By now the finger has left its starting place, so an offset read from its position on the
    // second call would differ.
    world.loop.RunFor(tutorial.duration * 0.6f);
    EXPECT_EQ(&world.factory->GetTutorial({-1, 0}), static_cast<ITutorialUI*>(&tutorial));
    EXPECT_EQ(tutorial.DefaultOffset(), offset);
    // A swipe to the left starts at +offset on x, and y must have dropped the upward slide's
    // position.
    EXPECT_NEAR(tutorial.finger->GetTransform().LocalPosition().x, offset, 0.01f);
    EXPECT_NEAR(tutorial.finger->GetTransform().LocalPosition().y, 0, 0.01f);
}

TEST_F(TutorialTest, TheFingerPressesFadesAndIsOpaqueAgainNextCycle) {
    auto& tutorial = dynamic_cast<TutorialUI&>(world.factory->GetTutorial({0, 1}));
    Image& finger = *tutorial.finger;
    const double d = tutorial.duration;
    world.loop.RunFor(d * 0.25);  // the press: eased over the whole cycle, so not yet at its end
    EXPECT_LT(finger.GetTransform().LocalScale().x, 1.0f);
    EXPECT_GT(finger.GetTransform().LocalEulerAngles().z, 1.0f);
    EXPECT_NEAR(finger.GetColor().a, 1, 1e-4f) << "no fade before the last quarter";
    // 0.25 + 0.6 puts the clock at 0.85 of the cycle, inside the last quarter; the next 0.2
    // reaches 1.05.
    world.loop.RunFor(d * 0.6);
    EXPECT_LT(finger.GetColor().a, 1.0f);
    world.loop.RunFor(d * 0.2);  // into the next cycle
    EXPECT_NEAR(finger.GetColor().a, 1, 0.05f);
}

TEST_F(TutorialTest, HideRaisesClosedOnceAndNothingAfter) {
    auto& tutorial = dynamic_cast<TutorialUI&>(world.factory->GetTutorial({1, 0}));
    int closed = 0;
    Connection c = tutorial.Closed.Subscribe([&] { ++closed; });
    tutorial.Hide();
    // Called again before a frame runs, while the panel can still be reached; it must raise
    // nothing more.
    tutorial.Hide();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(tutorial.TutorialSequence().IsActive());
    world.loop.RunFrames(1);
    EXPECT_TRUE(world.scene.FindComponents<TutorialUI>().empty());
}

}  // namespace
}  // namespace cascade::testing
