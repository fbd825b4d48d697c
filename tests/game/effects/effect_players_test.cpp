/*
 * Drives particle, audio and composite players through Play, Fade and Stop on a headless frame
 * loop, and notes their EndEffect events to check when, how often and in what order they end. The
 * fixture's helpers build a player on an inactive object, so Play is what switches it on. Clock,
 * random state and mixer are shared by the whole process, so SetUp puts them into a known state
 * before each test. The last test plays nothing: it checks how EffectApplier recolours the start
 * colours of particle systems.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "game/effects/audio_player.h"
#include "game/effects/composite_player.h"
#include "game/effects/effect_applier.h"
#include "game/effects/particle_player.h"
#include "tests/game/effects/effect_test_support.h"

namespace cascade {
namespace {

// The sample count is seconds times rate, cut to a whole number: 0.5 s at 1000 samples a second
// gives 500. The low rate keeps a ten-second clip down to 10,000 samples.
std::shared_ptr<AudioClip> Silence(float seconds, int rate = 1000) {
    return AudioClip::FromSamples("silence", std::vector<float>(size_t(seconds * float(rate)), 0.0f), rate);
}

class EffectPlayersTest : public testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Random::SetState(Random::StateFromSeed(5));
        AudioMixer::Instance().StopAll();
        AudioMixer::Instance().SetHasDevice(false);
    }

    // One emission cycle lasts 0.5 s at 40 particles a second, about 20 particles living 0.4 s
    // each. Without looping the effect is therefore over about 0.9 s after Play. OnValidate comes
    // last because the components it looks at must already be on the object.
    ParticlePlayer& Particles(const std::string& name, bool loop, Transform* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent);
        o.SetActive(false);
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.Main().playOnAwake = false;
        ps.Main().loop = loop;
        ps.Main().duration = 0.5f;
        ps.Main().startLifetime = 0.4f;
        ps.Emission().rateOverTime = 40;
        auto& player = o.AddComponent<ParticlePlayer>();
        player.OnValidate();
        return player;
    }
    AudioPlayer& Audio(float seconds, Transform* parent = nullptr) {
        GameObject& o = scene.CreateObject("sound", parent);
        o.SetActive(false);
        o.AddComponent<AudioSource>().SetClip(Silence(seconds));
        auto& player = o.AddComponent<AudioPlayer>();
        player.OnValidate();
        return player;
    }
    /// Notes each EndEffect of the player in `ends`.
    void Record(EffectPlayer& player, std::string name) {
        player.EndEffect.SubscribeForever([this, name](EffectPlayer&) { ends.push_back(name); });
    }

    std::vector<std::string> ends;  // outlives the scene, whose teardown stops the players
    HeadlessBackend backend;
    Scene scene;
    // Holds references to backend and scene, so it is declared after both: members are destroyed
    // in reverse order and the loop goes first.
    FrameLoop loop{backend, scene};
};

TEST_F(EffectPlayersTest, FadingAnInactivePlayerStopsItAtOnce) {
    ParticlePlayer& player = Particles("fx", true);
    Record(player, "fx");
    player.Fade();
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(player.IsFading());
    // A fade left pending would raise EndEffect a second time during these frames.
    loop.RunFrames(3);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(EffectPlayersTest, AFadedLoopingParticlePlayerStopsTheFrameAfterItsLastParticleDied) {
    ParticlePlayer& player = Particles("fx", true);
    Record(player, "fx");
    player.Play(nullptr, {}, {});
    // Two seconds are four emission cycles, long enough for a system without looping to have
    // ended.
    loop.RunFor(2);
    EXPECT_TRUE(player.IsPlaying()) << "a looping system never ends by itself";
    EXPECT_TRUE(player.IsLooping());
    player.Fade();
    EXPECT_TRUE(player.IsPlaying()) << "live particles finish";
    // Counts frames from the fade to the end. The limit of 120, two seconds, keeps a player that
    // does not end from hanging the test.
    int frames = 0;
    while (ends.empty() && frames < 120) {
        loop.RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(ends.size(), 1u);
    // The youngest particle was emitted just before the fade and lives its full 0.4 s, which is 24
    // frames at 60 a second; 21 to 27 are accepted.
    EXPECT_NEAR(frames, 0.4 * 60, 3) << "one particle lifetime";
    EXPECT_EQ(player.Particles()[0]->ParticleCount(), 0);
}

TEST_F(EffectPlayersTest, PlayWithoutAParentStaysAndSetsOnlyTheLocalValues) {
    Transform& holder = scene.CreateObject("holder").GetTransform();
    // The holder is off the origin so that local and world values differ: had (1, 2, 3) been taken
    // as a world position, the local x would be -9.
    holder.SetPosition({10, 0, 0});
    ParticlePlayer& player = Particles("fx", false, &holder);
    player.Play(nullptr, {1, 2, 3}, Quat(0, 0, 0, 0));
    EXPECT_EQ(player.GetTransform().Parent(), &holder);
    EXPECT_EQ(player.GetTransform().LocalPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(player.GetTransform().LocalRotation(), Quat::Identity()) << "four zeros mean no rotation";
    EXPECT_TRUE(player.GetGameObject().ActiveSelf());

    Transform& other = scene.CreateObject("other").GetTransform();
    // The player is still active from the first Play, so this also covers moving a running effect
    // to a new parent.
    player.Play(&other, {}, {});
    EXPECT_EQ(player.GetTransform().Parent(), &other);
}

TEST_F(EffectPlayersTest, AnAudioPlayerWhoseClipIsLoadingCountsAsPlaying) {
    AudioPlayer& player = Audio(0.5f);
    auto pending = AudioClip::Pending("later");
    player.GetAudioSource()->SetClip(pending);
    player.Play(nullptr, {}, {});
    // Twice the length of the 0.5 s clip that was replaced, so the player can only be playing
    // still because it waits for the pending one.
    loop.RunFor(1);
    EXPECT_TRUE(player.IsPlaying());
    // 300 samples at 1000 a second make a clip of 0.3 s, which the following half second outlasts.
    pending->Fulfil(std::vector<float>(300, 0.0f), 1000);
    loop.RunFor(0.5);
    EXPECT_FALSE(player.IsPlaying());
}

// One clock setup for the fade test: which clock the fade follows, how fast game time runs, and
// the fade's length in seconds of the chosen clock.
struct FadeCase {
    const char* name;
    bool realTime;
    float timeScale;
    float fadeTime;
};

class AudioFadeTest : public EffectPlayersTest, public testing::WithParamInterface<FadeCase> {};

// The expected volume is 0.8 * (1 - elapsed / fadeTime): halfway through a 1.5 s fade, at 0.75 s,
// it is 0.4. Elapsed time is read from the player's own clock, so one formula serves all three
// cases. At a time scale of 0 game time stands still, and only a fade on the real clock can
// finish.
TEST_P(AudioFadeTest, TheVolumeFallsLinearlyOnItsClockAndEndsExactlyWithAStop) {
    const FadeCase& c = GetParam();
    AudioPlayer& player = Audio(10);
    player.SetFadeRealTime(c.realTime);
    player.SetFadeTime(c.fadeTime);
    player.SetStartVolume(0.8f);
    Record(player, "sound");
    player.Play(nullptr, {}, {});
    Time::SetTimeScale(c.timeScale);
    player.Fade();
    double start = player.GetTime();
    for (int frame = 0; frame < 600 && ends.empty(); ++frame) {
        loop.RunFrames(1);
        double elapsed = player.GetTime() - start;
        float volume = player.GetAudioSource()->Volume();
        // In the frame that ends the fade, elapsed may already be past fadeTime and the formula
        // would turn negative, so the final volume is checked after the loop instead.
        if (!ends.empty()) break;
        EXPECT_NEAR(volume, 0.8f * (1 - float(elapsed) / c.fadeTime), 1e-4) << "at " << elapsed << " s";
    }
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(player.GetAudioSource()->Volume(), 0.0f);
    EXPECT_NEAR(player.GetTime() - start, c.fadeTime, 1.0 / 60 + 0.01);
    EXPECT_FALSE(player.GetAudioSource()->IsPlaying());
    Time::SetTimeScale(1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, AudioFadeTest,
                         testing::Values(FadeCase{"GameClock", false, 1, 1.5f},
                                         FadeCase{"GameClockAtDoubleSpeed", false, 2, 1.5f},
                                         FadeCase{"RealClockWhilePaused", true, 0, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectPlayersTest, AFadeToAVolumeWithoutStopKeepsPlaying) {
    AudioPlayer& player = Audio(10);
    player.SetFadeTime(0.5f);
    player.Play(nullptr, {}, {});
    player.Fade(0.25f, false);
    // Had the call above started a linear fade from 1 to 0.25 over 0.5 s, these five frames would
    // have brought the volume down to about 0.875.
    loop.RunFrames(5);
    EXPECT_EQ(player.GetAudioSource()->Volume(), 1.0f) << "Fade(volume, stop) only sets up the next fade";
    // The qualified name calls the base class's Fade() directly, without virtual dispatch. It runs
    // the fade prepared above, and the second that follows is twice the fade time.
    player.EffectPlayer::Fade();
    loop.RunFor(1);
    EXPECT_EQ(player.GetAudioSource()->Volume(), 0.25f);
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(EffectPlayersTest, ACompositeStopsItsPartsBeforeItself) {
    GameObject& root = scene.CreateObject("composite");
    root.SetActive(false);
    auto& composite = root.AddComponent<CompositePlayer>();
    ParticlePlayer& burst = Particles("burst", false, &root.GetTransform());
    AudioPlayer& sound = Audio(0.3f, &root.GetTransform());
    // Runs after both children are attached, since it gathers the parts from the hierarchy.
    composite.OnValidate();
    ASSERT_EQ(composite.Effects().size(), 2u);
    Record(burst, "burst");
    Record(sound, "sound");
    Record(composite, "composite");

    Transform& block = scene.CreateObject("block").GetTransform();
    composite.Play(&block, {}, {});
    EXPECT_TRUE(composite.IsPlaying());
    EXPECT_EQ(burst.GetTransform().Parent(), &root.GetTransform()) << "parts stay inside the instance";
    composite.Stop();
    // The parts come in the order of the children and the composite last, so a listener to the
    // composite's end finds its parts already stopped.
    EXPECT_EQ(ends, (std::vector<std::string>{"burst", "sound", "composite"}));
    EXPECT_FALSE(composite.IsPlaying());
}

TEST_F(EffectPlayersTest, RecolouringKeepsEachSystemsAlphaAndTouchesOnlyParticlePlayers) {
    ParticlePlayer& player = Particles("fx", false);
    GameObject& child = scene.CreateObject("child", &player.GetTransform());
    auto& second = child.AddComponent<ParticleSystem>();
    player.SetParticles({player.Particles()[0], Ref<ParticleSystem>(second)});
    ParticleSystem& first = *player.Particles()[0];
    first.Main().startColor = Color(1, 1, 1, 0.5f);
    second.Main().startColor = MinMaxGradient(Gradient::TwoColors(Color(1, 0, 0, 0.25f), Color(0, 0, 1, 1)));

    // The alpha of 0.1 passed here is ignored: the first system keeps its own 0.5.
    EffectApplier::ChangeEffectColor(static_cast<EffectPlayer*>(&player), Color(0.2f, 0.4f, 0.6f, 0.1f));
    EXPECT_EQ(first.Main().startColor.mode, MinMaxGradient::Mode::Color);
    EXPECT_EQ(first.Main().startColor.colorMax, Color(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(second.Main().startColor.mode, MinMaxGradient::Mode::Color) << "a gradient becomes one colour";
    EXPECT_EQ(second.Main().startColor.colorMax.r, 0.2f);

    AudioPlayer& sound = Audio(0.3f);
    GameObject& c = scene.CreateObject("composite");
    auto& composite = c.AddComponent<CompositePlayer>();
    // The composite holds the particle player, so if black were handed on to its parts, the first
    // system's colour would change and the last check would fail.
    composite.SetEffects({Ref<EffectPlayer>(&player)});
    EffectApplier::ChangeEffectColor(&sound, Color::Black());
    EffectApplier::ChangeEffectColor(&composite, Color::Black());
    EffectApplier::ChangeEffectColor(nullptr, Color::Black());
    EXPECT_EQ(first.Main().startColor.colorMax, Color(0.2f, 0.4f, 0.6f, 0.5f))
        << "a composite is left as it is";
}

}  // namespace
}  // namespace cascade
