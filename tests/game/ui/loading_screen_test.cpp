/*
 * Builds a small loading scene by hand and checks how progress moves the marker, fills the path,
 * uses up the coloured blobs and finally lets the game scene in. Most tests call GetPosition
 * directly, with the loading time set so long that the screen's own progress hardly interferes.
 * The activation tests shorten that time and let the loop and the fake SDK's progress drive the
 * screen instead. Settings must be changed before the base SetUp, which loads the scene and copies
 * them into it.
 */
#include "game/ui/loading_screen.h"

#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "game/ui/panel_world.h"

namespace cascade::testing {
namespace {

/// A loading scene with waypoints along x at the given pixels, and a game scene behind it.
class LoadingScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Build runs when the scene is loaded, not here, so `screen` is set only after the loop
        // has run. The assertion stops a test that would otherwise use a null screen.
        scenes.Register("Loading", [this](const BuildContext& context) { Build(context); });
        scenes.Register("Game", [](const BuildContext& context) { context.scene.CreateObject("Board"); });
        scenes.LoadScene("Loading");
        loop.RunFrames(2);
        ASSERT_NE(screen, nullptr);
    }

    void Build(const BuildContext& context) {
        GameObject& root = context.scene.CreateObject("Canvas");
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>();
        auto& loading = root.AddComponent<LoadingScreen>();
        loading.minLoadingTime = minLoadingTime;
        loading.loadingCurve = curve;
        // The points are 300 and 100 pixels apart at one height, so the path is 400 long and its
        // segments take 0.75 and 0.25 of it.
        const float xs[] = {100, 400, 500};  // segments of 3 and 1 parts
        const Color blobs[] = {Color::FromRgb(0xFFE08A), Color::Clear(), Color::FromRgb(0xFF8A8A)};
        for (int k = 0; k < 3; ++k) {
            RectTransform& point = Widgets::CreateObject("Waypoint", root.GetTransform());
            Widgets::Place(point, {0, 0}, {xs[k], 600}, {10, 10});
            LoadingScreen::Waypoint waypoint{Ref<RectTransform>(point), nullptr};
            // A clear colour marks a waypoint without a blob: no image is made and the reference
            // stays empty, as for the middle one.
            if (blobs[k].a > 0) {
                Image& blob = point.GetGameObject().AddComponent<Image>();
                blob.SetColor(blobs[k]);
                waypoint.blob = Ref<Image>(blob);
            }
            loading.waypoints.push_back(waypoint);
            // A filler covers the stretch between two waypoints, so there is one fewer of them
            // than of points.
            if (k < 2) {
                RectTransform& f = Widgets::CreateObject("Filler", root.GetTransform());
                Image& filler = f.GetGameObject().AddComponent<Image>();
                filler.SetType(Image::Type::Filled);
                filler.SetFillAmount(0);
                loading.fillers.push_back(Ref<Image>(filler));
            }
        }
        RectTransform& marker = Widgets::CreateObject("Player", root.GetTransform());
        Widgets::Place(marker, {0, 0}, {0, 0}, {40, 40});
        loading.player = Ref<Image>(marker.GetGameObject().AddComponent<Image>());
        screen = &loading;
    }

    float Fill(size_t k) const { return screen->fillers[k]->FillAmount(); }
    Vec3 Waypoint(size_t k) const { return screen->waypoints[k].point->Position(); }

    float minLoadingTime = 1000;  // the curve barely moves unless a test says otherwise
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
    VeltoScope velto;
    // The loop is built from the backend and the scenes, and members are initialised in order of
    // declaration, so both must stay above it.
    HeadlessBackend backend{600, 1200};
    SceneManager scenes;
    FrameLoop loop{backend, scenes};
    LoadingScreen* screen = nullptr;
};

TEST_F(LoadingScreenTest, ThePathSharesAreCumulativeWithATrailingOne) {
    // Three waypoints give the shares 0, 300 / 400 = 0.75 and 1, and the extra 1 at the end makes
    // four.
    ASSERT_EQ(screen->Percents().size(), 4u);
    EXPECT_FLOAT_EQ(screen->Percents()[0], 0);
    EXPECT_FLOAT_EQ(screen->Percents()[1], 0.75f);
    EXPECT_FLOAT_EQ(screen->Percents()[2], 1);
    EXPECT_FLOAT_EQ(screen->Percents()[3], 1);
    EXPECT_FLOAT_EQ(screen->WayLength(), 400);
    EXPECT_TRUE(Approximately(screen->player->GetTransform().Position(), Waypoint(0), 0.5f));
}

TEST_F(LoadingScreenTest, TheMarkerAndTheFillersFollowTheProgress) {
    Vec3 at = screen->GetPosition(0.5f);
    // Progress is measured along the whole path, so it's converted to a part of the segment: 0.5 /
    // 0.75 = 2/3 of the first one, and below, (0.9 - 0.75) / 0.25 = 0.6 of the second.
    EXPECT_TRUE(Approximately(at, Vec3::Lerp(Waypoint(0), Waypoint(1), 2.0f / 3), 0.01f));
    EXPECT_NEAR(Fill(0), 2.0f / 3, 1e-5f);
    EXPECT_TRUE(screen->waypoints[0].blob) << "not passed yet";

    at = screen->GetPosition(0.9f);
    EXPECT_TRUE(Approximately(at, Vec3::Lerp(Waypoint(1), Waypoint(2), 0.6f), 0.01f));
    EXPECT_FLOAT_EQ(Fill(0), 1);
    EXPECT_NEAR(Fill(1), 0.6f, 1e-5f);
    EXPECT_FALSE(screen->waypoints[0].blob) << "the passed blob is consumed";
}

TEST_F(LoadingScreenTest, APassedBlobRecoloursTheMarkerAndThePathOnceAndShrinks) {
    // The blob is held by reference before the move because passing it empties the waypoint's own
    // reference. The image itself lives on while it shrinks.
    Image& blob = *screen->waypoints[0].blob;
    Color colour = blob.GetColor();
    screen->GetPosition(0.9f);
    loop.RunFor(0.2);
    EXPECT_EQ(screen->player->GetColor(), colour);
    EXPECT_EQ(screen->fillers[1]->GetColor(), colour);
    EXPECT_NEAR(blob.GetTransform().LocalScale().x, 0, 1e-4f);
}

TEST_F(LoadingScreenTest, ABlobOfTheMarkersColourStaysWhereItIs) {
    screen->player->SetColor(screen->waypoints[0].blob->GetColor());
    // With no colour to hand over, the blob is neither consumed nor shrunk, even though the marker
    // has passed it.
    screen->GetPosition(0.9f);
    EXPECT_TRUE(screen->waypoints[0].blob);
    loop.RunFor(0.2);
    EXPECT_NEAR(screen->waypoints[0].blob->GetTransform().LocalScale().x, 1, 1e-4f);
}

TEST_F(LoadingScreenTest, TheBlobAheadGivesItsColourFromFourFifthsOfTheSegment) {
    Image& ahead = *screen->waypoints[2].blob;
    // The second segment starts at 0.75, so four fifths of it is reached at 0.95. The two calls
    // land on either side, at 0.9475 and 0.9525.
    screen->GetPosition(0.75f + 0.25f * 0.79f);
    loop.RunFor(0.2);
    EXPECT_NE(screen->player->GetColor(), ahead.GetColor());
    screen->GetPosition(0.75f + 0.25f * 0.81f);
    loop.RunFor(0.2);
    EXPECT_EQ(screen->player->GetColor(), ahead.GetColor());
    EXPECT_TRUE(screen->waypoints[2].blob) << "it is not consumed before it is passed";
}

TEST_F(LoadingScreenTest, AtFullProgressOrBeyondTheMarkerStaysPut) {
    Vec3 before = screen->player->GetTransform().Position();
    // The marker is still near the start here, so staying put means that full progress leaves it
    // where it is rather than sending it to the end.
    for (float p : {1.0f, 1.5f}) EXPECT_EQ(screen->GetPosition(p), before) << p;
    // Just below the trailing 1 but past the last waypoint's share: the marker is at the end.
    screen->waypoints.pop_back();  // the last share is now 0.75
    EXPECT_TRUE(Approximately(screen->GetPosition(0.9f), Waypoint(1), 0.01f));
}

class LoadingActivationTest : public LoadingScreenTest {
protected:
    void SetUp() override {
        // Build copies this value into the screen during the base SetUp, so setting it afterwards
        // would have no effect.
        minLoadingTime = 0.2f;
        LoadingScreenTest::SetUp();
    }
};

TEST_F(LoadingActivationTest, TheGameSceneWaitsForTheCurveAndTheSdk) {
    velto.fake->progress = 0.9f;  // 0.75 + 0.225 < 0.99
    // One second is five times the minimum loading time, so the curve has ended and only the SDK's
    // share still holds the scene back.
    loop.RunFor(1);
    EXPECT_EQ(scenes.ActiveSceneName(), "Loading");
    EXPECT_FALSE(screen->SceneLoading()->AllowSceneActivation());
    velto.fake->progress = 1;
    loop.RunFor(0.2);
    EXPECT_EQ(scenes.ActiveSceneName(), "Game");
    EXPECT_EQ(scenes.ActiveSceneBuildIndex(), LoadingScreen::GameSceneBuildIndex);
}

class ShortCurveTest : public LoadingScreenTest {
protected:
    void SetUp() override {
        minLoadingTime = 0.2f;
        // The curve's end value limits its share for good: 0.735 + 0.25 = 0.985, however long the
        // loop runs and even with the SDK finished.
        curve = AnimationCurve::Linear(0, 0, 1, 0.98f);  // 0.75 × 0.98 + 0.25 < 0.99
        LoadingScreenTest::SetUp();
    }
};

TEST_F(ShortCurveTest, ACurveEndingShortNeverLetsTheGameSceneIn) {
    velto.fake->progress = 1;
    loop.RunFor(1);
    EXPECT_EQ(scenes.ActiveSceneName(), "Loading");
}

}  // namespace
}  // namespace cascade::testing
