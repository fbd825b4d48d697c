/*
 * Checks how the two stored choices, sound and reduced motion, are read when Preferences is
 * constructed and written when they are switched. A table of stored values covers reading, with a
 * fresh store for each key, and a second test follows the switches through the store, the mixer
 * and the listeners. The audio mixer is one shared instance, so its mute state carries over from
 * one Preferences to the next.
 */
#include "game/effects/preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"
#include "engine/storage/memory_store.h"

namespace cascade {
namespace {

class PreferencesTest : public testing::Test {
protected:
    // A test that ends with the sound off would otherwise leave the shared mixer muted for later
    // tests.
    void TearDown() override { AudioMixer::Instance().SetMuted(false); }
    MemoryStore store;
};

TEST_F(PreferencesTest, StoredValuesReadAsTheChoiceOrAsTheDefaultWithOneWarningNamingTheKey) {
    struct Case {
        const char* name;
        // Run once for each key, so a row describes the same stored value for both choices.
        std::function<void(KeyValueStore&, const char*)> write;
        bool sound;    // what "Sound" reads as, default on
        bool reduced;  // what "ReducedMotion" reads as, default off
        int warnings;
    };
    // Only the integers 0 and 1 are choices. The text "1" and the float 0 could be converted, yet
    // they must give the default too, which is why the two defaults differ: sound on, motion not
    // reduced.
    const Case cases[] = {
        {"absent", [](KeyValueStore&, const char*) {}, true, false, 0},
        {"0", [](KeyValueStore& s, const char* k) { s.SetInt(k, 0); }, false, false, 0},
        {"1", [](KeyValueStore& s, const char* k) { s.SetInt(k, 1); }, true, true, 0},
        {"7", [](KeyValueStore& s, const char* k) { s.SetInt(k, 7); }, true, false, 1},
        {"-1", [](KeyValueStore& s, const char* k) { s.SetInt(k, -1); }, true, false, 1},
        {"a text", [](KeyValueStore& s, const char* k) { s.SetString(k, "1"); }, true, false, 1},
        {"a float", [](KeyValueStore& s, const char* k) { s.SetFloat(k, 0.0f); }, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One store for each key, so that the other choice is absent and must read as its default
        // without a warning.
        MemoryStore soundStore, motionStore;
        c.write(soundStore, Preferences::SoundKey);
        c.write(motionStore, Preferences::ReducedMotionKey);
        LogCapture capture(LogLevel::Warning);
        Preferences sound(soundStore, AudioMixer::Instance());
        EXPECT_EQ(sound.SoundOn(), c.sound);
        // Construction alone must bring the mixer in line with what was read.
        EXPECT_EQ(AudioMixer::Instance().Muted(), !c.sound);
        EXPECT_FALSE(sound.ReducedMotion());
        EXPECT_EQ(capture.Count(LogLevel::Warning, Preferences::SoundKey), c.warnings);
        Preferences motion(motionStore, AudioMixer::Instance());
        EXPECT_EQ(motion.ReducedMotion(), c.reduced);
        EXPECT_TRUE(motion.SoundOn());
        EXPECT_EQ(capture.Count(LogLevel::Warning, Preferences::ReducedMotionKey), c.warnings);
        // A stored 7 gives one warning from each store, two in all, and any further warning fails
        // the row.
        EXPECT_EQ(capture.Count(LogLevel::Warning), 2 * c.warnings) << "one warning each, nothing else";
        EXPECT_EQ(soundStore.HasKey(Preferences::SoundKey), std::string(c.name) != "absent")
            << "reading writes nothing";
    }
}

TEST_F(PreferencesTest, SwitchingStoresTheKeyMutesTheMixerAndTellsTheListeners) {
    Preferences preferences(store, AudioMixer::Instance());
    std::vector<std::string> heard;
    Connection sound = preferences.SoundChanged.Subscribe(
        [&](bool on) { heard.push_back(std::string("sound ") + (on ? "on" : "off")); });
    Connection motion = preferences.MotionChanged.Subscribe(
        [&](bool reduced) { heard.push_back(std::string("motion ") + (reduced ? "reduced" : "full")); });

    preferences.SetSoundOn(false);
    // The fallback of -1 is neither choice, so a key that was never written can't pass for a
    // stored 0.
    EXPECT_EQ(store.GetInt(Preferences::SoundKey, -1), 0);
    EXPECT_TRUE(AudioMixer::Instance().Muted());
    preferences.SetReducedMotion(true);
    EXPECT_EQ(store.GetInt(Preferences::ReducedMotionKey, -1), 1);
    EXPECT_EQ(preferences.SlideTimeScale(), Preferences::ReducedSlideShare);
    preferences.SetSoundOn(true);
    EXPECT_FALSE(AudioMixer::Instance().Muted());
    EXPECT_EQ(store.GetInt(Preferences::SoundKey, -1), 1);
    // Each switch is heard once, in the order made, and only by the listener of its own choice.
    EXPECT_EQ(heard, (std::vector<std::string>{"sound off", "motion reduced", "sound on"}));

    Preferences next(store, AudioMixer::Instance());
    EXPECT_TRUE(next.SoundOn());
    EXPECT_TRUE(next.ReducedMotion()) << "the next start reads the choices back";
}

}  // namespace
}  // namespace cascade
