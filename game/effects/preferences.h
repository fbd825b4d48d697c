#pragma once

#include "engine/core/event.h"

namespace cascade {

class AudioMixer;
class KeyValueStore;

/// The player's own choices of how the game sounds and moves, kept in the key-value store and
/// applied at once: sound on or off (off mutes the mixer, so every source is silent) and reduced
/// motion (no confetti or screen-filling particles, shorter board slides). One per run, read from
/// the store when it is made; a stored value other than 0 or 1 reads as the default with one
/// warning naming the key.
class Preferences {
public:
    /// 1 sound on, 0 off; absent: on.
    static constexpr const char* SoundKey = "Sound";
    /// 1 reduced motion, 0 full motion; absent: full.
    static constexpr const char* ReducedMotionKey = "ReducedMotion";
    /// With reduced motion the board's slides take this share of their time.
    static constexpr float ReducedSlideShare = 0.35f;

    /// Reads both choices and mutes `mixer` when the sound is off.
    Preferences(KeyValueStore& store, AudioMixer& mixer);
    Preferences(const Preferences&) = delete;  // the mixer and the listeners point at one
    Preferences& operator=(const Preferences&) = delete;

    bool SoundOn() const { return _soundOn; }
    /// Stores the choice, mutes or unmutes the mixer, then raises SoundChanged.
    void SetSoundOn(bool on);
    bool ReducedMotion() const { return _reducedMotion; }
    /// Stores the choice, then raises MotionChanged.
    void SetReducedMotion(bool reduced);
    /// What the board's slide times are multiplied by: 1, or ReducedSlideShare.
    float SlideTimeScale() const { return _reducedMotion ? ReducedSlideShare : 1.0f; }

    /// Raised with whether the sound is now on.
    Event<bool> SoundChanged;
    /// Raised with whether motion is now reduced.
    Event<bool> MotionChanged;

private:
    KeyValueStore& _store;
    AudioMixer& _mixer;
    bool _soundOn = true;
    bool _reducedMotion = false;
};

}  // namespace cascade
