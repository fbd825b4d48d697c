/*
 * Draws sounds sample by sample into a float buffer and turns them into clips. Tone and Noise add
 * layers on top of what is there, Soften filters the sum so far, and Finish fades and scales a
 * copy. The order of calls therefore matters: a layer added after Soften keeps its full treble.
 * GameSounds builds its clips this way on first request and then returns the same shared ones.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace cascade {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float WaveAt(Synth::Wave wave, float phase) {
    // Phase counts in cycles, not radians, and only its fraction matters: 2.25 gives p = 0.25,
    // where the sine is at 1 and the saw at -0.5.
    float p = phase - std::floor(phase);
    switch (wave) {
        case Synth::Wave::Sine:
            return std::sin(kTwoPi * p);
        case Synth::Wave::Triangle:
            return 4.0f * std::fabs(p - 0.5f) - 1.0f;
        case Synth::Wave::Square:
            return p < 0.5f ? 1.0f : -1.0f;
        case Synth::Wave::Saw:
            return 2.0f * p - 1.0f;
    }
    return 0;
}

/// Smoothing factor of a one-pole filter at a cut-off.
float Alpha(float hz, int rate) {
    // A factor of 1 makes the filter follow its input exactly, so a cut-off of 0 leaves it open.
    if (hz <= 0) return 1;
    float x = std::exp(-kTwoPi * hz / float(rate));
    return 1.0f - x;
}

}  // namespace

float Synth::Envelope::Value(float t) const {
    if (t < 0) return 0;
    if (t < attack) return attack > 0 ? t / attack : 1.0f;
    // Each stage takes its length off t, so the next one counts from its own start. With attack
    // 0.002, no hold and decay 0.13, t = 0.067 is halfway through the decay and gives about 0.03.
    t -= attack;
    if (t < hold) return 1;
    t -= hold;
    if (decay <= 0) return 0;
    // e^-6.9 is -60 dB: the tail has died away when the decay time is over.
    return t >= decay ? 0.0f : std::exp(-6.9f * t / decay);
}

Synth::Synth(float seconds, int sampleRate)
    : _samples(size_t(std::max(0.0f, seconds) * float(sampleRate) + 0.5f), 0.0f), _rate(sampleRate) {}

Synth& Synth::Tone(Wave wave, float fromHz, float toHz, float gain, Envelope env, float start) {
    double phase = 0;
    // The floor keeps the division below valid for an envelope of zero length.
    float length = std::max(env.Duration(), 1e-4f);
    for (size_t i = 0; i < _samples.size(); ++i) {
        float t = float(i) / float(_rate) - start;
        if (t < 0) continue;
        if (t > env.Duration()) break;
        float k = std::clamp(t / length, 0.0f, 1.0f);
        // Equal times give equal pitch ratios: 2200 to 1400 Hz passes about 1755 Hz halfway, not
        // 1800. Both frequencies must be above zero for the ratio to work.
        float hz = fromHz * std::pow(toHz / fromHz, k);
        // Summing the phase step by step keeps the wave continuous while the frequency glides;
        // multiplying the current frequency by the time would bend the pitch.
        phase += double(hz) / _rate;
        _samples[i] += WaveAt(wave, float(phase)) * gain * env.Value(t);
    }
    return *this;
}

Synth& Synth::Noise(float gain, Envelope env, float lowFrom, float highFrom, float lowTo, float highTo,
                    float start) {
    float low = 0, lowpassed = 0;
    float length = std::max(env.Duration(), 1e-4f);
    for (size_t i = 0; i < _samples.size(); ++i) {
        float t = float(i) / float(_rate) - start;
        if (t < 0) continue;
        if (t > env.Duration()) break;
        // xorshift32: cheap, repeatable white noise.
        _noise ^= _noise << 13;
        _noise ^= _noise >> 17;
        _noise ^= _noise << 5;
        // Maps the 32-bit range to -1 to 1.
        float white = float(_noise) / 2147483648.0f - 1.0f;
        float k = std::clamp(t / length, 0.0f, 1.0f);
        float highCut = highFrom + (highTo - highFrom) * k;
        float lowCut = lowFrom + (lowTo - lowFrom) * k;
        lowpassed += (white - lowpassed) * Alpha(highCut, _rate);
        // A second low-pass follows what lies below the band, and subtracting it leaves the band.
        // With a low cut of 0 throughout, low stays 0 and nothing is taken away.
        low += (lowpassed - low) * (lowCut > 0 ? Alpha(lowCut, _rate) : 0.0f);
        _samples[i] += (lowpassed - low) * gain * env.Value(t);
    }
    return *this;
}

Synth& Synth::Soften(float cutoffHz) {
    float a = Alpha(cutoffHz, _rate), y = 0;
    for (float& s : _samples) s = y += (s - y) * a;
    return *this;
}

std::shared_ptr<AudioClip> Synth::Finish(std::string name, float peak) {
    std::vector<float> out = _samples;
    // At 44100 Hz this is 88 samples; half the buffer is the limit, so the two fades never
    // overlap.
    size_t fade = std::min(out.size() / 2, size_t(_rate / 500));  // 2 ms
    for (size_t i = 0; i < fade; ++i) {
        float k = float(i) / float(fade);
        out[i] *= k;
        out[out.size() - 1 - i] *= k;
    }
    // Measured after the fades, so the scaling hits the peak even when the loudest sample was in a
    // faded part. Silence is left alone to avoid dividing by zero.
    float loudest = 0;
    for (float s : out) loudest = std::max(loudest, std::fabs(s));
    if (loudest > 0)
        for (float& s : out) s *= peak / loudest;
    return AudioClip::FromSamples(std::move(name), std::move(out), _rate, 1);
}

// ---- the game's sounds -----------------------------------------------------------------------

std::shared_ptr<AudioClip> GameSounds::Pop(int step) {
    static std::map<int, std::shared_ptr<AudioClip>> cache;
    // Clamping before the lookup limits the cache to 25 clips; steps above 24 share the last one.
    step = std::clamp(step, 0, 24);
    auto& clip = cache[step];
    if (!clip) {
        // Two semitones a step: step 0 is 392 Hz and step 6, an octave up, is 784 Hz.
        float hz = 392.0f * std::pow(2.0f, float(step) * 2.0f / 12.0f);
        Synth s(0.16f);
        // A bubble: the pitch jumps up and settles, with a soft tick of air at the start.
        s.Tone(Synth::Wave::Sine, hz * 0.75f, hz * 1.5f, 1.0f, {0.002f, 0.0f, 0.13f});
        s.Tone(Synth::Wave::Sine, hz * 1.5f, hz * 3.0f, 0.18f, {0.002f, 0.0f, 0.06f});
        s.Noise(0.25f, {0.001f, 0.0f, 0.02f}, 800, 6000, 800, 3000);
        clip = s.Finish("pop" + std::to_string(step), 0.30f);
    }
    return clip;
}

std::shared_ptr<AudioClip> GameSounds::Click() {
    static std::shared_ptr<AudioClip> clip = [] {
        Synth s(0.05f);
        s.Tone(Synth::Wave::Sine, 2200, 1400, 1.0f, {0.001f, 0.0f, 0.03f});
        s.Tone(Synth::Wave::Triangle, 900, 700, 0.35f, {0.001f, 0.0f, 0.025f});
        s.Noise(0.3f, {0.0005f, 0.0f, 0.008f}, 2000, 9000, 2000, 9000);
        return s.Finish("click", 0.22f);
    }();
    return clip;
}

std::shared_ptr<AudioClip> GameSounds::Chime() {
    static std::shared_ptr<AudioClip> clip = [] {
        Synth s(0.75f);
        const float notes[] = {1046.5f, 1318.5f, 1568.0f};  // C6, E6, G6
        for (int i = 0; i < 3; ++i) {
            float at = 0.07f * float(i);
            // The decay shrinks by the note's delay, so all three notes end together at 0.604 s,
            // inside the 0.75 s buffer.
            Synth::Envelope env{0.004f, 0.0f, 0.6f - at};
            s.Tone(Synth::Wave::Sine, notes[i], notes[i], 1.0f, env, at);
            // Quieter overtones at two and three times the pitch die away sooner than the note
            // itself.
            s.Tone(Synth::Wave::Sine, notes[i] * 2.0f, notes[i] * 2.0f, 0.12f, {0.004f, 0.0f, 0.25f}, at);
            s.Tone(Synth::Wave::Sine, notes[i] * 3.0f, notes[i] * 3.0f, 0.05f, {0.004f, 0.0f, 0.12f}, at);
        }
        s.Soften(7000);
        return s.Finish("chime", 0.28f);
    }();
    return clip;
}

std::shared_ptr<AudioClip> GameSounds::Clunk() {
    static std::shared_ptr<AudioClip> clip = [] {
        Synth s(0.2f);
        s.Tone(Synth::Wave::Sine, 150, 85, 1.0f, {0.002f, 0.0f, 0.14f});
        s.Tone(Synth::Wave::Triangle, 320, 210, 0.3f, {0.001f, 0.0f, 0.05f});
        s.Noise(0.6f, {0.001f, 0.0f, 0.05f}, 60, 900, 60, 400);
        s.Soften(2500);
        return s.Finish("clunk", 0.35f);
    }();
    return clip;
}

std::shared_ptr<AudioClip> GameSounds::Whoosh() {
    static std::shared_ptr<AudioClip> clip = [] {
        Synth s(0.38f);
        // This band rises while the next layer's, starting 0.05 s later, falls.
        s.Noise(1.0f, {0.13f, 0.02f, 0.22f}, 250, 900, 700, 2600);
        s.Noise(0.4f, {0.09f, 0.0f, 0.2f}, 1200, 5000, 900, 3000, 0.05f);
        return s.Finish("whoosh", 0.2f);
    }();
    return clip;
}

}  // namespace cascade
