/*
 * Keeps a list of playing voices and sums them into the buffer the device thread asks for. One
 * mutex guards the list and the global settings, so a change made from the game thread waits for a
 * running Mix and is heard from the next buffer on. Voices are addressed by id, and a call with an
 * id that has finished or been stopped does nothing.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace cascade {

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

// The caller must hold the mutex. The pointer leads into the vector, so it is good only until a
// voice is added or removed.
AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    for (Voice& v : _voices)
        if (v.id == id) return &v;
    return nullptr;
}

AudioMixer::VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch,
                                     bool loop) {
    // An empty clip is refused because wrapping a looping voice by a length of 0 would make its
    // position NaN. Ids start at 1, which leaves 0 to mean that nothing started.
    if (!clip || !clip->IsLoaded() || clip->Frames() == 0) return 0;
    std::lock_guard lock(_mutex);
    VoiceId id = _nextId++;
    // The pitch floor keeps the position moving forward, so a voice that does not loop reaches its
    // end.
    _voices.push_back({id, std::move(clip), 0, std::clamp(volume, 0.0f, 1.0f), std::max(pitch, 0.01f), loop});
    // Nobody pulls without a device: keep the list from growing with voices no one stopped.
    if (!_hasDevice && _voices.size() > 64) _voices.erase(_voices.begin());
    return id;
}

void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(_mutex);
    std::erase_if(_voices, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(id)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::SetPitch(VoiceId id, float pitch) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(id)) v->pitch = std::max(pitch, 0.01f);
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(id)) v->loop = loop;
}

bool AudioMixer::IsActive(VoiceId id) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_voices.begin(), _voices.end(), [id](const Voice& v) { return v.id == id; });
}

int AudioMixer::ActiveVoices() const {
    std::lock_guard lock(_mutex);
    return int(_voices.size());
}

void AudioMixer::StopAll() {
    std::lock_guard lock(_mutex);
    _voices.clear();
}

float AudioMixer::MasterVolume() const {
    std::lock_guard lock(_mutex);
    return _master;
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(_mutex);
    _master = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioMixer::Muted() const {
    std::lock_guard lock(_mutex);
    return _muted;
}

void AudioMixer::SetMuted(bool muted) {
    std::lock_guard lock(_mutex);
    _muted = muted;
}

bool AudioMixer::HasDevice() const {
    std::lock_guard lock(_mutex);
    return _hasDevice;
}

void AudioMixer::SetHasDevice(bool on) {
    std::lock_guard lock(_mutex);
    _hasDevice = on;
}

void AudioMixer::Mix(float* out, int frames, int channels, int sampleRate) {
    channels = std::clamp(channels, 1, 2);
    std::fill(out, out + size_t(frames) * size_t(channels), 0.0f);
    std::lock_guard lock(_mutex);
    for (Voice& v : _voices) {
        const AudioClip& clip = *v.clip;
        const std::vector<float>& s = clip.Samples();
        int cc = clip.Channels();
        int64_t length = clip.Frames();
        // Clip frames advanced per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 1.5
        // moves 0.75.
        double step = double(clip.SampleRate()) / double(sampleRate) * v.pitch;
        // Muting only zeroes the gain; the loop below still advances the position.
        float gain = _muted ? 0.0f : v.volume * _master;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= double(length)) {
                if (!v.loop) break;
                // Keeps the overshoot, so the loop stays in time: at length 100, position 100.25
                // becomes 0.25.
                v.position = std::fmod(v.position, double(length));
            }
            int64_t i0 = int64_t(v.position);
            // The last frame blends towards frame 0 in a loop, and otherwise towards itself, which
            // avoids reading past the end.
            int64_t i1 = i0 + 1 < length ? i0 + 1 : (v.loop ? 0 : i0);
            float k = float(v.position - double(i0));
            for (int c = 0; c < channels; ++c) {
                // A mono clip feeds its one channel to both outputs.
                int src = std::min(c, cc - 1);
                float a = s[size_t(i0 * cc + src)], b = s[size_t(i1 * cc + src)];
                float value = a + (b - a) * k;
                if (channels == 1 && cc == 2) value = 0.5f * (value + s[size_t(i0 * cc + 1)]);
                out[size_t(f) * size_t(channels) + size_t(c)] += value * gain;
            }
            v.position += step;
        }
    }
    // Removal waits until all voices are mixed, since erasing would disturb the loop over them.
    std::erase_if(_voices, [](const Voice& v) { return !v.loop && v.position >= double(v.clip->Frames()); });
    // Many voices at once could exceed full scale: bend the peaks instead of clipping them hard.
    for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i) {
        // Levels up to 0.9 pass unchanged; above that the curve continues with the same slope and
        // flattens towards 1, so 1.0 comes out as about 0.976.
        float x = out[i];
        if (std::fabs(x) > 0.9f)
            out[i] = std::copysign(0.9f + 0.1f * std::tanh((std::fabs(x) - 0.9f) * 10.0f), x);
    }
}

}  // namespace cascade
