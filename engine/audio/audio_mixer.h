#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace cascade {

/// Mixes the playing voices into the output buffer the audio device asks for. The game thread
/// starts, changes and stops voices; the device's thread pulls samples with Mix. Without a
/// device nobody pulls and the mixer stays silent; sources keep their own time either way.
class AudioMixer {
public:
    using VoiceId = uint64_t;

    static AudioMixer& Instance();

    /// Starts a clip (it must be loaded); returns the voice's id (0 for nothing started).
    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop);
    void Stop(VoiceId id);
    void SetVolume(VoiceId id, float volume);
    void SetPitch(VoiceId id, float pitch);
    void SetLoop(VoiceId id, bool loop);
    bool IsActive(VoiceId id) const;
    int ActiveVoices() const;
    void StopAll();

    /// Scales everything, 0 to 1.
    float MasterVolume() const;
    void SetMasterVolume(float volume);
    /// Silences every voice without stopping it: voices keep their place, so a sound that is
    /// unmuted in the middle goes on from where it would be. The master volume is kept.
    bool Muted() const;
    void SetMuted(bool muted);
    /// Whether a device pulls samples (set by the platform's audio device).
    bool HasDevice() const;
    void SetHasDevice(bool on);

    /// Writes `frames` interleaved frames of `channels` (1 or 2) at `sampleRate`, replacing
    /// what is in `out`. Finished voices are removed.
    void Mix(float* out, int frames, int channels, int sampleRate);

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in the clip's frames
        float volume = 1;
        float pitch = 1;
        bool loop = false;
    };
    Voice* Find(VoiceId id);

    mutable std::mutex _mutex;
    std::vector<Voice> _voices;
    VoiceId _nextId = 1;
    float _master = 0.8f;
    bool _muted = false;
    bool _hasDevice = false;
};

}  // namespace cascade
