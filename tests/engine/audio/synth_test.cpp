/*
 * Measures the generated game sounds and the Synth behind them without listening to them. Length,
 * peak, silent ends and energy balance are read from the finished samples, and pitch is estimated
 * by CrossingRate, which counts sign changes. Further tests check that pops are cached, that the
 * envelope has its stated shape and that noise repeats exactly.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace cascade {
namespace {

/// Zero crossings per second over the loud part of a clip: a rough pitch.
float CrossingRate(const AudioClip& clip) {
    const auto& s = clip.Samples();
    float peak = clip.Peak();
    int crossings = 0;
    // These start out crossed over, so if no sample is loud enough, last > first stays false and
    // the result is 0 instead of a division by zero.
    size_t first = s.size(), last = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        // Quiet samples only fail to move the two ends. Those lying between the ends are still
        // examined for crossings below, as they must be, since a wave is quiet wherever it crosses
        // zero.
        if (std::fabs(s[i]) < peak * 0.1f) continue;
        first = std::min(first, i);
        last = i;
    }
    for (size_t i = first + 1; i <= last && i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    // Crossings over seconds. A sine crosses zero twice in each cycle, so the result is about
    // twice its frequency.
    return last > first ? float(crossings) / (float(last - first) / float(clip.SampleRate())) : 0.0f;
}

TEST(GameSoundsTest, EverySoundIsShortSoftAndAsLongAsIntended) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<AudioClip>()> make;
        float length, peak;
    } cases[] = {
        {"pop", [] { return GameSounds::Pop(0); }, 0.16f, 0.30f},
        {"high pop", [] { return GameSounds::Pop(8); }, 0.16f, 0.30f},
        {"click", [] { return GameSounds::Click(); }, 0.05f, 0.22f},
        {"chime", [] { return GameSounds::Chime(); }, 0.75f, 0.28f},
        {"clunk", [] { return GameSounds::Clunk(); }, 0.20f, 0.35f},
        {"whoosh", [] { return GameSounds::Whoosh(); }, 0.38f, 0.20f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = c.make();
        ASSERT_TRUE(clip && clip->IsLoaded());
        EXPECT_EQ(clip->SampleRate(), Synth::kSampleRate);
        EXPECT_EQ(clip->Channels(), 1);
        // One sample of tolerance, for rounding the length to whole samples.
        EXPECT_NEAR(clip->Length(), c.length, 1.0f / Synth::kSampleRate);
        EXPECT_NEAR(clip->Peak(), c.peak, 1e-4);
        EXPECT_LE(clip->Peak(), GameSounds::kMaxPeak);
        EXPECT_LE(clip->Length(), 1.0f) << "never long";
        // It starts and ends at silence, so it never clicks.
        EXPECT_NEAR(clip->Samples().front(), 0, 1e-6);
        EXPECT_NEAR(clip->Samples().back(), 0, 1e-3);
        // Most of its energy is in its first half: a sound that dies away.
        double early = 0, late = 0;
        const auto& s = clip->Samples();
        // Sums the squared samples of each half; with an odd count the middle sample goes to the
        // late half.
        for (size_t i = 0; i < s.size(); ++i) (i < s.size() / 2 ? early : late) += double(s[i]) * s[i];
        EXPECT_GT(early, late);
    }
}

TEST(GameSoundsTest, PopsRiseWithTheirStepAndAreCached) {
    float previous = 0;
    for (int step : {0, 3, 6, 9}) {
        float rate = CrossingRate(*GameSounds::Pop(step));
        // Every three steps must raise the rate by more than a fifth. The first pass compares with
        // 0 and so only asks for some crossings.
        EXPECT_GT(rate, previous * 1.2f) << "step " << step;
        previous = rate;
    }
    // Compares pointers, not samples: both calls must return the very same clip.
    EXPECT_EQ(GameSounds::Pop(2), GameSounds::Pop(2));
    EXPECT_EQ(GameSounds::Pop(100), GameSounds::Pop(24)) << "steps beyond the range stay at the top";
}

TEST(SynthTest, ToneHasItsFrequencyAndEnvelopeShapesIt) {
    Synth s(0.5f);
    // No attack or decay, just a hold for the full half second, so the crossings cover the whole
    // clip.
    s.Tone(Synth::Wave::Sine, 440, 440, 1.0f, {0.0f, 0.5f, 0.0f});
    auto clip = s.Finish("a", 0.5f);
    EXPECT_NEAR(CrossingRate(*clip), 880, 10);
    // The tone went in at volume 1; Finish scales the result to the requested peak.
    EXPECT_NEAR(clip->Peak(), 0.5f, 1e-5);

    // Attack ends at 0.01 s, hold at 0.03 s and decay at 0.13 s. Halfway up the attack gives 0.5,
    // halfway through the decay gives exp(-3.45), about 0.032, and past the end gives 0.
    Synth::Envelope env{0.01f, 0.02f, 0.1f};
    EXPECT_NEAR(env.Value(0.005f), 0.5f, 1e-5);
    EXPECT_EQ(env.Value(0.02f), 1);
    EXPECT_NEAR(env.Value(0.03f + 0.05f), std::exp(-6.9f * 0.5f), 1e-4);
    EXPECT_EQ(env.Value(0.2f), 0);
}

TEST(SynthTest, SoundsAreTheSameEveryTime) {
    auto make = [] {
        Synth s(0.1f);
        s.Noise(1, {0.001f, 0, 0.09f}, 200, 4000, 200, 4000);
        return s.Finish("noise", 0.3f);
    };
    // Each call builds a new Synth, so exact equality means its noise starts from the same point
    // every time.
    EXPECT_EQ(make()->Samples(), make()->Samples());
}

}  // namespace
}  // namespace cascade
