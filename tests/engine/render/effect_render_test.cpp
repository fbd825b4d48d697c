/*
 * Renders a particle and a trail offscreen and reads single pixels back to see where they show.
 * Each test builds its effect in the fixture's scene and then probes world points: a probe
 * projects the point through the camera, captures the scene anew and picks the pixel there, so it
 * shows the state at that moment. The particle test probes right after emitting, while the trail
 * test runs a frame after each move.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

const Rgba8 kBlue{0, 0, 255, 255};

/// A camera ten units in front of the origin looking at it over a plain blue background, drawn
/// offscreen by the software renderer.
class EffectRenderTest : public testing::Test {
protected:
    // The pipeline is built from the device, so the device comes first. A failed assertion returns
    // from here before the null device is dereferenced, and gtest then skips the test body.
    void SetUp() override {
        Random::SetState(Random::StateFromSeed(3));
        std::string error;
        device = SdlRenderDevice::CreateOffscreen(400, 400, &error);
        ASSERT_TRUE(device) << error;
        pipeline = std::make_unique<RenderPipeline>(*device);
        GameObject& cameraObject = scene.CreateObject("Camera");
        cameraObject.GetTransform().SetPosition({0, 0, -10});
        camera = &cameraObject.AddComponent<Camera>();
        // Both colours are equal, so an uncovered pixel matches kBlue exactly wherever it lies.
        camera->SetBackground(Color(0, 0, 1, 1), Color(0, 0, 1, 1));
    }

    Rgba8 PixelAt(Vec3 world) {
        Vec3 screen = camera->WorldToScreenPoint(world);
        return pipeline->Capture(scene).AtScreen({screen.x, screen.y});
    }

    HeadlessBackend backend{400, 400};
    Scene scene;
    FrameLoop loop{backend, scene};
    std::unique_ptr<SdlRenderDevice> device;
    // Declared after the device it refers to, so it is destroyed before it.
    std::unique_ptr<RenderPipeline> pipeline;
    Camera* camera = nullptr;
};

TEST_F(EffectRenderTest, ParticlesAreDrawnAsDotsWhereTheyAreUnlessDrawnElsewhere) {
    GameObject& o = scene.CreateObject("fx");
    o.SetActive(false);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.Main().playOnAwake = false;
    ps.Main().startSpeed = 0;
    ps.Main().startSize = 2;
    ps.Main().startLifetime = 10;
    ps.Main().startColor = Color(1, 0, 0, 1);
    ps.Shape().enabled = false;  // all at the system's origin
    o.GetTransform().SetPosition({1, 1, 0});
    o.SetActive(true);
    ps.Emit(1);
    Rgba8 centre = PixelAt({1, 1, 0});
    EXPECT_GT(centre.r, 240);
    EXPECT_LT(centre.b, 15) << "the dot is opaque at its centre";
    // Size 2 means a radius of 1: the dot centred at y = 1 ends at y = 2, so 2.2 lies outside and
    // 1.85 lies within the fading rim.
    EXPECT_EQ(PixelAt({1, 2.2f, 0}), kBlue) << "and no larger than its size";
    Rgba8 rim = PixelAt({1, 1.85f, 0});
    EXPECT_GT(rim.b, 100) << "its edge fades out";

    ps.SetDrawnElsewhere(true);
    EXPECT_EQ(PixelAt({1, 1, 0}), kBlue) << "the interface draws it instead";
    ps.SetDrawnElsewhere(false);
    ps.Clear();
    EXPECT_EQ(PixelAt({1, 1, 0}), kBlue);
}

TEST_F(EffectRenderTest, ATrailIsDrawnAlongThePathAndClears) {
    GameObject& o = scene.CreateObject("mover");
    auto& trail = o.AddComponent<TrailRenderer>();
    trail.SetTime(5);
    trail.SetWidth(1, 1);
    trail.SetColorGradient(Gradient::Constant(Color(1, 1, 1, 1)));
    o.GetTransform().SetPosition({-3, -1, 0});
    loop.RunFrames(1);
    // Steps of 0.5 take the object from x = -3 to x = 0. The probe at -1.5 is thus mid-path, and
    // the one at x = 1 is ahead of it.
    for (int i = 1; i <= 6; ++i) {
        o.GetTransform().SetPosition({-3 + 0.5f * float(i), -1, 0});
        loop.RunFrames(1);
    }
    Rgba8 behind = PixelAt({-1.5f, -1, 0});
    EXPECT_GT(behind.r, 240) << "white along the path";
    EXPECT_EQ(PixelAt({-1.5f, 0, 0}), kBlue) << "a unit wide";
    EXPECT_EQ(PixelAt({1, -1, 0}), kBlue) << "nothing ahead of the object";
    trail.Clear();
    EXPECT_EQ(PixelAt({-1.5f, -1, 0}), kBlue);
}

}  // namespace
}  // namespace cascade
