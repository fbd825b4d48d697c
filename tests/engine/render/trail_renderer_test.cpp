/*
 * Runs a TrailRenderer inside a headless frame loop and checks the points it drops, how they
 * expire and the strip built from them. The object is moved in small steps with one frame run
 * after each, since the trail gathers and ages its points as frames pass. BuildStrip then turns
 * those points into vertices for a given eye position. The fixture sets a 0.5 s lifetime and a 0.1
 * spacing, which the expected numbers rest on.
 */
#include "engine/render/trail_renderer.h"

#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

class TrailRendererTest : public testing::Test {
protected:
    void SetUp() override {
        trail = &scene.CreateObject("block").AddComponent<TrailRenderer>();
        trail->SetTime(0.5f);
        trail->SetMinVertexDistance(0.1f);
    }
    /// Moves the object along x at `speed` units a second for `seconds`.
    void Slide(float speed, float seconds) {
        // The small margin keeps rounding in the summed t from adding a frame: 0.25 s gives 15
        // steps.
        for (float t = 0; t < seconds - 1e-6f; t += 1.0f / 60) {
            Transform& tr = trail->GetTransform();
            tr.SetPosition(tr.Position() + Vec3{speed / 60, 0, 0});
            loop.RunFrames(1);
        }
    }
    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
    TrailRenderer* trail = nullptr;
};

TEST_F(TrailRendererTest, PointsAreDroppedByDistanceAndExpireWithTime) {
    loop.RunFrames(1);
    Slide(3, 0.25f);  // 0.05 per frame: a point every second frame
    // 15 frames of 0.05 cover 0.75 units, so points 0.1 apart come to about 8 with the start.
    EXPECT_NEAR(float(trail->Points().size()), 8, 1);
    EXPECT_NEAR(trail->Length(), 0.75f, 0.06f);
    loop.RunFor(0.3);  // standing: points older than 0.5 s go
    EXPECT_LT(trail->Length(), 0.75f);
    // Even the newest point is now about 0.7 s old, past the 0.5 s lifetime.
    loop.RunFor(0.4);
    EXPECT_EQ(trail->Length(), 0);
    EXPECT_LE(trail->Points().size(), 1u);
}

TEST_F(TrailRendererTest, ClearRemovesTheWholeRibbon) {
    loop.RunFrames(1);
    Slide(6, 0.2f);
    ASSERT_GT(trail->Length(), 0.5f);
    trail->Clear();
    EXPECT_TRUE(trail->Points().empty());
    EXPECT_EQ(trail->Length(), 0);
    EffectMesh mesh;
    trail->BuildStrip({0, 10, 0}, mesh);
    EXPECT_TRUE(mesh.Empty());
    // Teleported, cleared, and moving on: no streak from the old place.
    trail->GetTransform().SetPosition({100, 0, 0});
    trail->Clear();
    Slide(3, 0.1f);
    for (auto& p : trail->Points()) EXPECT_GE(p.position.x, 100);
}

TEST_F(TrailRendererTest, NotEmittingAddsNoPoints) {
    trail->SetEmitting(false);
    loop.RunFrames(1);
    Slide(6, 0.3f);
    EXPECT_TRUE(trail->Points().empty());
}

TEST_F(TrailRendererTest, StripFacesTheCameraWithWidthAndColourAlongItsLength) {
    trail->SetWidth(0.4f, 0.0f);
    trail->SetColorGradient(Gradient({{Color(1, 0, 0), 0}, {Color(1, 0, 0), 1}}, {{1, 0}, {0, 1}}));
    loop.RunFrames(1);
    Slide(6, 0.2f);
    EffectMesh mesh;
    trail->BuildStrip({0, 10, 0}, mesh);  // seen from straight above
    ASSERT_GE(mesh.vertices.size(), 4u);
    // Vertices come in pairs across the ribbon and neighbouring pairs are joined by two triangles:
    // 8 vertices make 4 pairs, 3 quads and 18 indices.
    EXPECT_EQ(mesh.indices.size(), (mesh.vertices.size() / 2 - 1) * 6);
    const EffectVertex& headA = mesh.vertices[0];
    const EffectVertex& headB = mesh.vertices[1];
    EXPECT_NEAR(Vec3::Distance(headA.position, headB.position), 0.4f, 1e-4) << "full width at the object";
    EXPECT_NEAR(headA.position.y, 0, 1e-5) << "spread sideways in the floor plane, facing up";
    EXPECT_NEAR(headA.color.a, 1, 1e-5);
    const EffectVertex& tail = mesh.vertices[mesh.vertices.size() - 1];
    EXPECT_NEAR(tail.color.a, 0, 1e-5);
    EXPECT_NEAR(Vec3::Distance(tail.position, mesh.vertices[mesh.vertices.size() - 2].position), 0, 1e-4);
}

TEST_F(TrailRendererTest, GameTimeDrivesTheFade) {
    loop.RunFrames(1);
    Slide(6, 0.2f);
    float length = trail->Length();
    Time::SetTimeScale(0);
    // Twice the trail's lifetime, so points ageing by unscaled time would be gone.
    loop.RunFor(1);
    EXPECT_EQ(trail->Length(), length) << "a paused game keeps its trails";
    // The scale is static state and would carry over into later tests in the same process.
    Time::SetTimeScale(1);
}

}  // namespace
}  // namespace cascade
