#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace cascade {

/// Builds short sounds from oscillators, noise and envelopes, mixed into one mono buffer.
/// Everything is deterministic (the noise has its own fixed seed), so a sound is the same on
/// every run and drawing it leaves the game's random sequence alone.
class Synth {
public:
    enum class Wave { Sine, Triangle, Square, Saw };

    /// A level that rises over `attack` seconds, stays for `hold`, then falls exponentially,
    /// reaching about -60 dB after `decay` seconds.
    struct Envelope {
        float attack = 0.004f;
        float hold = 0;
        float decay = 0.15f;
        float Value(float t) const;
        float Duration() const { return attack + hold + decay; }
    };

    static constexpr int kSampleRate = 44100;

    explicit Synth(float seconds, int sampleRate = kSampleRate);

    /// A tone gliding exponentially from one frequency to another over its envelope.
    Synth& Tone(Wave wave, float fromHz, float toHz, float gain, Envelope envelope, float start = 0);
    /// Noise through a band (low and high cut-offs in Hz; 0 leaves that side open), the band
    /// gliding from the first pair of cut-offs to the second.
    Synth& Noise(float gain, Envelope envelope, float lowCutFrom, float highCutFrom, float lowCutTo,
                 float highCutTo, float start = 0);
    /// A one-pole low-pass over everything so far, to soften the top.
    Synth& Soften(float cutoffHz);

    /// The clip, scaled so its loudest sample is `peak`, with short fades at both ends so it
    /// never clicks.
    std::shared_ptr<AudioClip> Finish(std::string name, float peak);
    const std::vector<float>& Samples() const { return _samples; }

private:
    std::vector<float> _samples;
    int _rate;
    uint32_t _noise = 0x9E3779B9u;
};

/// The game's sounds, synthesised once on first use and shared. All are short and soft.
class GameSounds {
public:
    /// A bubbly pop; each step up raises it by two semitones (merges of higher values).
    static std::shared_ptr<AudioClip> Pop(int step = 0);
    /// A short tick for buttons.
    static std::shared_ptr<AudioClip> Click();
    /// A bright arpeggio for a win.
    static std::shared_ptr<AudioClip> Chime();
    /// A dull knock for a lock.
    static std::shared_ptr<AudioClip> Clunk();
    /// A breath of air for the board sliding.
    static std::shared_ptr<AudioClip> Whoosh();

    /// The loudest any of them gets.
    static constexpr float kMaxPeak = 0.35f;
};

}  // namespace cascade
