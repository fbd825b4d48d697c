/*
 * Checks how particle systems emit, age, stop and build their billboards, and how gradients blend
 * their keys. Most tests take a silent system from the fixture, set its modules and then start it
 * with Play or Emit. Time passes in two ways: the frame loop runs the whole scene, which the tests
 * of playback and stop actions rely on, while Step advances one system by an exact amount, which
 * suits the tests of motion. Random and the time scale are global, so tests set or restore them to
 * stay independent of each other.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

class ParticleSystemTest : public testing::Test {
protected:
    // Without a fixed seed here, random draws would depend on which tests ran earlier in the
    // process.
    void SetUp() override { Random::SetState(Random::StateFromSeed(7)); }

    /// A system that does nothing until told: no emission by rate, not playing on awake.
    ParticleSystem& AddSystem(const std::string& name = "fx", Transform* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent);
        o.SetActive(false);  // so that it does not play on awake before it is set up
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.Main().playOnAwake = false;
        ps.Emission().rateOverTime = 0;
        o.SetActive(true);
        return ps;
    }

    // Sets up one burst at time 0. The duration of 0.5 bounds the emission, while the lifetime
    // alone decides how long the particles last, so the two can end in either order.
    static void Burst(ParticleSystem& ps, int count, float lifetime) {
        ps.Main().startLifetime = lifetime;
        ps.Main().duration = 0.5f;
        ps.Emission().bursts = {{0, float(count)}};
    }

    HeadlessBackend backend;
    Scene scene;
    // Initialised from the backend and the scene, so it has to stay declared after both.
    FrameLoop loop{backend, scene};
};

TEST_F(ParticleSystemTest, ABurstDiesAfterItsLifetime) {
    ParticleSystem& ps = AddSystem();
    Burst(ps, 12, 0.6f);
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
    loop.RunFrames(1);
    EXPECT_EQ(ps.ParticleCount(), 12);
    // With the first frame the particles are just over 0.5 old, short of their 0.6. The further
    // 0.2 below takes them to about 0.7 and past it.
    loop.RunFor(0.5);
    EXPECT_EQ(ps.ParticleCount(), 12) << "still within their lifetime";
    EXPECT_FALSE(ps.IsEmitting()) << "past its duration";
    EXPECT_TRUE(ps.IsPlaying()) << "playing while particles live";
    loop.RunFor(0.2);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsStopped());
}

TEST_F(ParticleSystemTest, ALoopingSystemStopsEmittingOnRequestAndEndsWithItsLastParticle) {
    ParticleSystem& ps = AddSystem();
    ps.Main().loop = true;
    ps.Main().duration = 1;
    ps.Main().startLifetime = 0.5f;
    ps.Emission().rateOverTime = 40;
    ps.Play();
    loop.RunFor(3);
    EXPECT_TRUE(ps.IsEmitting());
    // 40 per second living 0.5 seconds leaves 20 alive at a time; the margin of 2 allows for
    // births and deaths falling on whole frames.
    EXPECT_NEAR(ps.ParticleCount(), 20, 2) << "rate times lifetime";
    ps.Stop();
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying()) << "until the last one dies";
    EXPECT_TRUE(ps.IsAlive());
    int before = ps.ParticleCount();
    loop.RunFrames(3);
    EXPECT_LT(ps.ParticleCount(), before) << "no new ones replace the dying";
    // Together with the three frames above this exceeds the lifetime of 0.5, so even a particle
    // born just before Stop is gone.
    loop.RunFor(0.5);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_FALSE(ps.IsAlive());

    ps.Play();
    loop.RunFor(1);
    // This clears at once, so the count is checked without running another frame.
    ps.Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_TRUE(ps.IsStopped());
}

TEST_F(ParticleSystemTest, LoopingBurstsRepeatEveryCycle) {
    ParticleSystem& ps = AddSystem();
    ps.Main().loop = true;
    ps.Main().duration = 0.5f;
    ps.Main().startLifetime = 10;
    ps.Emission().bursts = {{0.1f, 3.0f, 2, 0.2f}};  // at 0.1 and 0.3 of every cycle
    ps.Play();
    // Bursts fall at 0.1, 0.3, 0.6, 0.8, 1.1 and 1.3, and 1.45 ends before the fourth cycle. The
    // lifetime of 10 keeps all six bursts of 3 alive, which makes 18.
    loop.RunFor(1.45);
    EXPECT_EQ(ps.ParticleCount(), 3 * 2 * 3) << "cycles at 0, 0.5 and 1.0";
}

TEST_F(ParticleSystemTest, StartDelayHoldsEmissionBack) {
    ParticleSystem& ps = AddSystem();
    Burst(ps, 5, 1);
    ps.Main().startDelay = 0.3f;
    ps.Play();
    loop.RunFor(0.25);
    EXPECT_EQ(ps.ParticleCount(), 0);
    // A system still waiting out its delay counts as alive although it has no particles, so code
    // that polls IsAlive does not take it for finished.
    EXPECT_TRUE(ps.IsAlive()) << "it will emit";
    loop.RunFor(0.1);
    EXPECT_EQ(ps.ParticleCount(), 5);
}

TEST_F(ParticleSystemTest, ChildSystemsFollowTheirParent) {
    ParticleSystem& parent = AddSystem("parent");
    ParticleSystem& child = AddSystem("child", &parent.GetTransform());
    Burst(parent, 2, 0.2f);
    Burst(child, 3, 1.0f);
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    // The parent's particles die at 0.2 and the child's at 1.0, so at 0.5 the two forms of IsAlive
    // give different answers.
    loop.RunFor(0.5);
    EXPECT_FALSE(parent.IsAlive(false));
    EXPECT_TRUE(parent.IsAlive(true)) << "the child's particles still live";
    // Clear reaches the child by default but does not stop it, which is why the child still counts
    // as playing below.
    parent.Clear();
    EXPECT_EQ(child.ParticleCount(), 0);
    parent.Play(false);
    EXPECT_TRUE(parent.IsPlaying());
    EXPECT_TRUE(child.IsPlaying()) << "still finishing its own run";
    loop.RunFor(1.2);
    EXPECT_FALSE(child.IsPlaying());
    // The child has to be idle before this call; otherwise its state could not show whether
    // Play(false) had started it.
    parent.Play(false);
    EXPECT_FALSE(child.IsPlaying()) << "withChildren = false leaves it alone";
}

TEST_F(ParticleSystemTest, StopActionDisableDeactivatesTheObjectWhenAllAreGone) {
    ParticleSystem& ps = AddSystem();
    Burst(ps, 4, 0.3f);
    ps.Main().stopAction = ParticleSystem::StopAction::Disable;
    ps.Play();
    loop.RunFor(0.2);
    EXPECT_TRUE(ps.GetGameObject().ActiveSelf());
    loop.RunFor(0.5);
    EXPECT_FALSE(ps.GetGameObject().ActiveSelf());

    // A child still alive holds the parent's stop action back.
    ParticleSystem& parent = AddSystem("parent");
    ParticleSystem& child = AddSystem("child", &parent.GetTransform());
    Burst(parent, 2, 0.2f);
    Burst(child, 2, 0.6f);
    parent.Main().stopAction = ParticleSystem::StopAction::Disable;
    parent.Play();
    // At 0.55 the parent is past both its duration of 0.5 and its particles' 0.2, while the
    // child's particles last until 0.6. Only the child can be holding the action back.
    loop.RunFor(0.55);
    EXPECT_TRUE(parent.IsStopped());
    EXPECT_TRUE(parent.GetGameObject().ActiveSelf());
    EXPECT_EQ(child.ParticleCount(), 2);
    while (child.IsAlive()) loop.RunFrames(1);
    EXPECT_FALSE(parent.GetGameObject().ActiveSelf()) << "in the frame the last child particle died";

    ParticleSystem& other = AddSystem("callback");
    Burst(other, 1, 0.1f);
    other.Main().stopAction = ParticleSystem::StopAction::Callback;
    int stopped = 0;
    Connection stoppedLink = other.Stopped.Subscribe([&](ParticleSystem&) { ++stopped; });
    other.Play();
    // Runs on well past the duration of 0.5, so a callback raised again in later frames would push
    // the count above 1.
    loop.RunFor(0.7);
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticleSystemTest, SeededRandomGivesTheSameParticles) {
    // Seeds before anything is drawn, so both runs with one seed start from the same random state.
    // The returned numbers fold position and start size together, so both random draws count in
    // the comparison.
    auto run = [&](int32_t seed) {
        Random::SetState(Random::StateFromSeed(seed));
        ParticleSystem& ps = AddSystem();
        Burst(ps, 20, 1);
        ps.Main().startSpeed = MinMaxCurve::TwoConstants(1, 5);
        ps.Main().startSize = MinMaxCurve::TwoConstants(0.1f, 0.3f);
        ps.Shape().shapeType = ParticleSystem::ShapeType::Sphere;
        ps.Play();
        ps.Step(0.1f);
        std::vector<float> xs;
        for (auto& p : ps.Particles()) xs.push_back(p.position.x + p.startSize);
        Destroy(&ps.GetGameObject());
        return xs;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST_F(ParticleSystemTest, MaxParticlesCapsTheCount) {
    ParticleSystem& ps = AddSystem();
    Burst(ps, 500, 1);
    ps.Main().maxParticles = 50;
    ps.Play();
    ps.Step(0.02f);
    EXPECT_EQ(ps.ParticleCount(), 50);
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimTheParticles) {
    ParticleSystem& ps = AddSystem();
    ps.Main().startSpeed = 2;
    ps.Main().startLifetime = 5;
    ps.Shape().radius = 0.5f;
    // A thickness of 0 keeps particles on the surface, which the sphere case checks; with 1 they
    // only have to stay within the radius.
    struct Case {
        ParticleSystem::ShapeType type;
        float thickness;
    } cases[] = {{ParticleSystem::ShapeType::Circle, 1},
                 {ParticleSystem::ShapeType::Sphere, 0},
                 {ParticleSystem::ShapeType::Cone, 1}};
    for (const Case& c : cases) {
        // Drops the previous shape's particles, which would otherwise be checked against the wrong
        // case.
        ps.Clear();
        ps.Shape().shapeType = c.type;
        ps.Shape().radiusThickness = c.thickness;
        // Emit places the particles at once, without Play or Step, so the loop below sees their
        // starting positions and velocities.
        ps.Emit(200);
        for (auto& p : ps.Particles()) {
            float r = p.position.Length();
            EXPECT_LE(r, 0.5f + 1e-4f);
            EXPECT_NEAR(p.velocity.Length(), 2, 1e-3);
            if (c.type == ParticleSystem::ShapeType::Circle) {
                EXPECT_EQ(p.position.z, 0);
                EXPECT_EQ(p.velocity.z, 0);
            }
            if (c.type == ParticleSystem::ShapeType::Sphere) {
                EXPECT_NEAR(r, 0.5f, 1e-4) << "on the surface";
            }
            if (c.type == ParticleSystem::ShapeType::Cone) {
                // The speed is 2, so z / 2 is the cosine of the angle to +z. Rounding can push it
                // slightly beyond 1, where acos would give NaN, hence the clamp.
                float angle = std::acos(std::clamp(p.velocity.z / 2, -1.0f, 1.0f)) * 180 / 3.14159265f;
                // No cone angle is set above, so this limit relies on the default of 25 degrees.
                EXPECT_LE(angle, 25.01f);
            }
        }
    }
}

TEST_F(ParticleSystemTest, GravityDragAndLifetimeModulesShapeTheMotionAndLook) {
    ParticleSystem& ps = AddSystem();
    ps.Shape().enabled = false;  // straight ahead (+z)
    ps.Main().startSpeed = 0;
    ps.Main().startLifetime = 1;
    ps.Main().gravityModifier = 1;
    ps.Emit(1);
    for (int i = 0; i < 50; ++i) ps.Step(0.01f);
    // Fifty steps of 0.01 make half a second, so the speed is 9.81 * 0.5 = 4.905 downwards.
    EXPECT_NEAR(ps.Particles()[0].velocity.y, -9.81f * 0.5f, 1e-3);

    ps.Clear();
    ps.Main().gravityModifier = 0;
    ps.Main().startSpeed = 10;
    ps.LimitVelocityOverLifetime() = {true, 2};
    ps.Emit(1);
    for (int i = 0; i < 50; ++i) ps.Step(0.01f);
    // A drag of 2 over 0.5 seconds leaves 10 * exp(-2 * 0.5), about 3.68. The tolerance is wider
    // than for gravity because stepping only approximates the exponential.
    EXPECT_NEAR(ps.Particles()[0].velocity.z, 10 * std::exp(-1.0f), 1e-2);

    // These modules are turned on after the last step: size and colour are worked out from the
    // particle's age when asked for, so no further step is needed.
    ps.SizeOverLifetime().enabled = true;
    ps.SizeOverLifetime().size = MinMaxCurve::FromCurve(LinearCurve({{0, 1}, {1, 0}}));
    ps.ColorOverLifetime().enabled = true;
    ps.ColorOverLifetime().color = Gradient({{Color::White(), 0}, {Color(1, 0, 0), 1}}, {{1, 0}, {0, 1}});
    const auto& p = ps.Particles()[0];
    EXPECT_NEAR(p.NormalizedAge(), 0.5f, 1e-4);
    EXPECT_NEAR(ps.CurrentSize(p), ps.Particles()[0].startSize * 0.5f, 1e-4);
    Color c = ps.CurrentColor(p);
    // At half its life green has fallen from 1 to 0.5 and alpha has risen from 0 to 0.5.
    EXPECT_NEAR(c.g, 0.5f, 1e-4);
    EXPECT_NEAR(c.a, 0.5f, 1e-4);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
    ParticleSystem& local = AddSystem("local");
    ParticleSystem& world = AddSystem("world");
    world.Main().simulationSpace = ParticleSystem::SimulationSpace::World;
    for (ParticleSystem* ps : {&local, &world}) {
        ps->Main().startSpeed = 0;
        ps->Main().startLifetime = 10;
        ps->Shape().enabled = false;
        ps->Emit(1);
        // Moved only after emitting, so both particles are born at the origin and just the
        // simulation space decides whether they follow.
        ps->GetTransform().SetPosition({5, 0, 0});
    }
    EffectMesh a, b;
    local.BuildBillboards({1, 0, 0}, {0, 1, 0}, a);
    world.BuildBillboards({1, 0, 0}, {0, 1, 0}, b);
    auto centreX = [](const EffectMesh& m) {
        // Vertices 0 and 2 are opposite corners of the quad, so their mean is its centre.
        return (m.vertices[0].position.x + m.vertices[2].position.x) / 2;
    };
    EXPECT_NEAR(centreX(a), 5, 1e-4) << "local particles move with the emitter";
    EXPECT_NEAR(centreX(b), 0, 1e-4) << "world particles stay where they were born";
}

TEST_F(ParticleSystemTest, BillboardsFaceTheCameraAndTakeTheCurrentLook) {
    ParticleSystem& ps = AddSystem();
    ps.Shape().enabled = false;
    ps.Main().startSpeed = 0;
    ps.Main().startSize = 2;
    ps.Main().startColor = Color(0.2f, 0.4f, 0.6f, 0.8f);
    ps.Emit(3);
    EffectMesh mesh;
    // The arguments are the camera's right and up axes, so the quads span z and y. Size 2 puts
    // each corner 1 away from the centre along z, and x stays 0.
    ps.BuildBillboards({0, 0, 1}, {0, 1, 0}, mesh);  // a camera looking along -x
    // Three particles take four vertices and two triangles each: 12 vertices and 18 indices.
    ASSERT_EQ(mesh.vertices.size(), 12u);
    ASSERT_EQ(mesh.indices.size(), 18u);
    for (auto& v : mesh.vertices) {
        EXPECT_NEAR(std::fabs(v.position.z), 1, 1e-5);
        EXPECT_NEAR(v.position.x, 0, 1e-5) << "in the camera's plane";
        EXPECT_EQ(v.color, Color(0.2f, 0.4f, 0.6f, 0.8f));
    }
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWhenTheObjectTurnsOnAndDisablingClears) {
    // Built by hand because AddSystem turns playOnAwake off, and the default is what this test
    // needs.
    GameObject& o = scene.CreateObject("fx");
    o.SetActive(false);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.Main().loop = true;
    ps.Emission().rateOverTime = 100;
    EXPECT_FALSE(ps.IsPlaying());
    o.SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    loop.RunFor(0.2);
    EXPECT_GT(ps.ParticleCount(), 10);
    o.SetActive(false);
    // Checked with no frame in between: deactivating the object clears the particles itself.
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleSystemTest, PausedSystemsHoldStillAndTimeScaleSlowsThem) {
    ParticleSystem& ps = AddSystem();
    Burst(ps, 3, 1);
    ps.Play();
    loop.RunFor(0.2);
    ps.Pause();
    float remaining = ps.Particles()[0].remainingLifetime;
    loop.RunFor(0.5);
    EXPECT_EQ(ps.Particles()[0].remainingLifetime, remaining);
    // Play after Pause resumes the run instead of restarting it, so the particles go on from the
    // remaining lifetime noted above.
    ps.Play();
    Time::SetTimeScale(0.5f);
    loop.RunFor(0.2);
    // 0.2 seconds at half speed age the particles by 0.1.
    EXPECT_NEAR(ps.Particles()[0].remainingLifetime, remaining - 0.1f, 1e-3);
    Time::SetTimeScale(1);
    ps.Main().useUnscaledTime = true;
    Time::SetTimeScale(0);
    loop.RunFor(0.2);
    // At time scale 0 the unscaled system still ages by the full 0.2, which with the earlier 0.1
    // makes 0.3.
    EXPECT_NEAR(ps.Particles()[0].remainingLifetime, remaining - 0.3f, 1e-3)
        << "interface effects ignore the pause";
    // The scale is global and would otherwise stay at 0 for the tests that follow.
    Time::SetTimeScale(1);
}

TEST(GradientTest, BlendsColourAndAlphaKeysApart) {
    // Alpha has a key at 0.5 that colour lacks. At 0.5 the colour is half blended while alpha is
    // still 1, and at 0.75 alpha is halfway from 1 to 0.
    Gradient g({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {1, 0.5f}, {0, 1}});
    Color mid = g.Evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-5);
    EXPECT_NEAR(mid.b, 0.5f, 1e-5);
    EXPECT_NEAR(mid.a, 1, 1e-5);
    EXPECT_NEAR(g.Evaluate(0.75f).a, 0.5f, 1e-5);
    // Times outside the keys take the nearest end key, for colour and alpha alike.
    EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));
    g.SetMode(Gradient::Mode::Fixed);
    // Fixed mode does not blend but takes the next key's value: at 0.3 that is blue from the
    // colour key at 1 and alpha 1 from the key at 0.5.
    EXPECT_EQ(g.Evaluate(0.3f), Color(0, 0, 1, 1));
    // Keys come in any order; an empty key list means white or opaque.
    Gradient unsorted({{Color::Black(), 1}, {Color::White(), 0}}, {});
    EXPECT_EQ(unsorted.Evaluate(0), Color::White());
    EXPECT_EQ(unsorted.Evaluate(1).a, 1);
    // Recolouring keeps the times and the alpha keys.
    std::vector<GradientColorKey> keys = g.ColorKeys();
    for (auto& k : keys) k.color = Color(0, 1, 0);
    g.SetColorKeys(keys);
    EXPECT_EQ(g.AlphaKeys().size(), 3u);
    EXPECT_EQ(g.ColorKeys()[1].time, 1);
}

}  // namespace
}  // namespace cascade
