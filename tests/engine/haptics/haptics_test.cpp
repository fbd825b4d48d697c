/*
 * Covers three layers of the pulse code: a fake that records its calls, the pure mapping from
 * power to pulse shape, and the SDL device's fallback to a debug log line. The tests share no
 * state. The device test skips itself when a controller is connected, because the pulse would then
 * go to the hardware and not to the log.
 */
#include "engine/haptics/haptics.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/sdl_haptics.h"

namespace cascade {
namespace {

TEST(HapticsTest, TheRecordingFakeKeepsEveryCallAndWhatWasFelt) {
    RecordingHaptics haptics;
    EXPECT_TRUE(haptics.Enabled());
    haptics.Feedback(1);
    haptics.Feedback(0);  // no pulse
    haptics.SetEnabled(false);
    haptics.Feedback(3);
    haptics.SetEnabled(true);
    haptics.Feedback(2);
    using Pulse = RecordingHaptics::Pulse;
    EXPECT_EQ(haptics.Pulses(), (std::vector<Pulse>{{1, true}, {0, true}, {3, false}, {2, true}}));
    // Felt drops the zero power and the 3 sent while disabled, so four recorded calls leave two,
    // in call order.
    EXPECT_EQ(haptics.Felt(), (std::vector<int>{1, 2}));
    haptics.Clear();
    EXPECT_TRUE(haptics.Pulses().empty());
}

TEST(HapticsTest, StrongerPowersGiveFirmerLongerPulsesUpToACap) {
    EXPECT_EQ(ShapeOf(0).milliseconds, 0);
    EXPECT_EQ(ShapeOf(-3).strength, 0);
    for (int power = 1; power < 12; ++power) {
        PulseShape a = ShapeOf(power), b = ShapeOf(power + 1);
        EXPECT_GT(a.strength, 0) << power;
        EXPECT_LE(b.strength, 1) << power;
        // Neighbouring powers may tie, so the pairwise checks allow equality.
        EXPECT_GE(b.strength, a.strength) << power;
        EXPECT_GE(b.milliseconds, a.milliseconds) << power;
    }
    EXPECT_GT(ShapeOf(3).milliseconds, ShapeOf(1).milliseconds);
    // The loop's last pair is 11 and 12, so the shape has to stop growing by 12.
    EXPECT_EQ(ShapeOf(1000).milliseconds, ShapeOf(12).milliseconds) << "capped";
}

TEST(HapticsTest, WithoutAControllerAPulseIsALogLine) {
    SdlHaptics haptics;
    if (haptics.HasController()) GTEST_SKIP() << "a controller is connected";
    LogCapture log;
    haptics.Feedback(2);
    EXPECT_EQ(log.Count(LogLevel::Debug, "power 2"), 1);
    haptics.Feedback(0);
    haptics.SetEnabled(false);
    EXPECT_FALSE(haptics.Enabled());
    haptics.Feedback(4);
    EXPECT_EQ(log.Lines().size(), 1u) << "no pulse for power 0 or while switched off";
}

}  // namespace
}  // namespace cascade
