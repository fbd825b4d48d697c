/*
 * Plays clips through an AudioSource on a mixer told it has no sound device, and checks what the
 * source and the mixer report. The fixture puts the source in a scene, and a frame loop on a
 * headless backend moves the time on, so plays start, run and end as the loop is run. Two tests
 * pass the source by and call Mix directly to read the samples it writes. The mixer and the time
 * scale outlive a single test, so a test that changes them sets them again before it ends.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

// The sample count is seconds times rate, cut to a whole number: 0.5 s at 1000 gives 500 samples,
// so the clip's length is known exactly.
std::shared_ptr<AudioClip> Silence(float seconds, int rate = 1000) {
    return AudioClip::FromSamples("silence", std::vector<float>(size_t(seconds * float(rate)), 0.0f), rate);
}

class AudioSourceTest : public testing::Test {
protected:
    void SetUp() override {
        // The mixer is one instance for the whole process; voices left by an earlier test would
        // spoil the counts of ActiveVoices.
        AudioMixer::Instance().StopAll();
        AudioMixer::Instance().SetHasDevice(false);
        source = &scene.CreateObject("speaker").AddComponent<AudioSource>();
    }
    HeadlessBackend backend;
    Scene scene;
    // Holds on to the backend and the scene, so it is declared after them and destroyed before
    // them.
    FrameLoop loop{backend, scene};
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, IsPlayingFollowsTheClipsLengthWithoutADevice) {
    source->SetClip(Silence(0.5f));
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    loop.RunFor(0.45);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->GetTime(), 0.45f, 1e-3);
    // 0.45 s and 0.1 s make 0.55 s, just past the clip's 0.5 s.
    loop.RunFor(0.1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(AudioMixer::Instance().ActiveVoices(), 0) << "nothing left behind in the silent mixer";
}

TEST_F(AudioSourceTest, PitchShortensItAndTimeScaleDoesNot) {
    source->SetClip(Silence(0.5f));
    // At twice the speed 0.5 s of samples last 0.25 s, which falls between the checks at 0.2 s and
    // 0.3 s.
    source->SetPitch(2);
    Time::SetTimeScale(0);  // a paused game still plays its sounds
    source->Play();
    loop.RunFor(0.2);
    EXPECT_TRUE(source->IsPlaying());
    loop.RunFor(0.1);
    EXPECT_FALSE(source->IsPlaying());
    Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, LoopsUntilStoppedAndRestartsOnPlay) {
    source->SetClip(Silence(0.2f));
    source->SetLoop(true);
    source->Play();
    // Five times the clip's length, so a source that did not loop would have ended.
    loop.RunFor(1);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    source->SetLoop(false);
    source->Play();
    loop.RunFor(0.1);
    source->Play();  // again from the start
    EXPECT_EQ(source->GetTime(), 0);
    // 0.1 s and 0.15 s would pass the clip's 0.2 s if the second Play had not gone back to the
    // start.
    loop.RunFor(0.15);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, DisablingStopsAndNothingPlaysWithoutAClipOrWhileInactive) {
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    source->SetClip(Silence(1));
    source->Play();
    source->GetGameObject().SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_FALSE(source->IsPlaying()) << "an inactive source does not start";
    source->SetPlayOnAwake(true);
    source->GetGameObject().SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, AClipStillLoadingCountsAsPlaying) {
    auto clip = AudioClip::Pending("streamed");
    source->SetClip(clip);
    source->Play();
    loop.RunFor(1);
    EXPECT_TRUE(source->IsPlaying()) << "waiting for its clip";
    EXPECT_EQ(AudioMixer::Instance().ActiveVoices(), 0);
    // 300 samples at 1000 a second last 0.3 s: still playing after 0.25 s, over after 0.35 s.
    clip->Fulfil(std::vector<float>(300, 0.0f), 1000);
    loop.RunFrames(1);
    EXPECT_EQ(AudioMixer::Instance().ActiveVoices(), 1) << "starts once loaded";
    loop.RunFor(0.25);
    EXPECT_TRUE(source->IsPlaying()) << "its time counts from the start, not from Play";
    loop.RunFor(0.1);
    EXPECT_FALSE(source->IsPlaying());

    auto broken = AudioClip::Pending("broken");
    source->SetClip(broken);
    source->Play();
    loop.RunFrames(2);
    EXPECT_TRUE(source->IsPlaying());
    broken->Fail("bad header");
    LogCapture capture;
    loop.RunFrames(1);
    EXPECT_FALSE(source->IsPlaying()) << "a clip that fails to load ends the play";
    EXPECT_EQ(capture.Count(LogLevel::Warning, "broken"), 1);
}

TEST_F(AudioSourceTest, TheMixerMixesVoicesAtTheirVolumeAndPitch) {
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetMasterVolume(1);
    auto ramp = AudioClip::FromSamples("ramp", {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 1000);
    auto a = mixer.Play(ramp, 1.0f, 1.0f, false);
    auto b = mixer.Play(ramp, 0.5f, 2.0f, false);
    float out[8] = {};
    // Four stereo frames at the clip's own rate: a reads samples 0 to 3 of its six, while b steps
    // by two and runs out after 0, 2 and 4.
    mixer.Mix(out, 4, 2, 1000);
    // Frame 2: a at 0.2, b (twice as fast, half as loud) at 0.4 * 0.5.
    EXPECT_NEAR(out[2 * 2], 0.2f + 0.2f, 1e-5);
    EXPECT_NEAR(out[2 * 2 + 1], out[2 * 2], 1e-6) << "mono plays on both sides";
    EXPECT_TRUE(mixer.IsActive(a));
    EXPECT_FALSE(mixer.IsActive(b)) << "b reached its end";
    mixer.Mix(out, 4, 2, 1000);
    EXPECT_FALSE(mixer.IsActive(a));
    mixer.SetMasterVolume(0.8f);
}

TEST_F(AudioSourceTest, AMutedMixerIsSilentButItsVoicesKeepTheirPlaceAndTheMasterVolume) {
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetMasterVolume(1);
    auto ramp = AudioClip::FromSamples("ramp", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, 1000);
    auto voice = mixer.Play(ramp, 1.0f, 1.0f, false);
    mixer.SetMuted(true);
    // Starts from ones, so the zeros below show that a muted Mix writes silence and does not leave
    // the buffer as it was.
    float out[4] = {1, 1, 1, 1};
    mixer.Mix(out, 2, 2, 1000);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_TRUE(mixer.IsActive(voice)) << "muting stops nothing";
    mixer.SetMuted(false);
    // The two muted frames used up 0.1 and 0.2, so the next sample is 0.3.
    mixer.Mix(out, 2, 2, 1000);
    EXPECT_NEAR(out[0], 0.3f, 1e-5) << "the voice goes on from where it would be, at full master volume";
    EXPECT_EQ(mixer.MasterVolume(), 1.0f);
    mixer.SetMasterVolume(0.8f);
}

TEST_F(AudioSourceTest, ASynthesisedClickPlaysThroughASource) {
    source->SetClip(GameSounds::Click());
    source->SetVolume(0.7f);
    source->Play();
    EXPECT_EQ(AudioMixer::Instance().ActiveVoices(), 1);
    loop.RunFor(GameSounds::Click()->Length() + 0.02);
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
}  // namespace cascade
