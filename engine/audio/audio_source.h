#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/component.h"

namespace cascade {

/// Plays a clip on the mixer. Its playing state follows the clip's length in real time, with or
/// without an audio device, so code that waits for a sound to end behaves the same headless. A
/// clip still loading counts as playing; it starts once loaded. Disabling the source stops it.
class AudioSource final : public Component {
public:
    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    /// Changing the clip stops what plays.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float Volume() const { return _volume; }
    void SetVolume(float volume);
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    /// Starts playing when the object becomes active (off by default).
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool on) { _playOnAwake = on; }

    /// Plays the clip from the start (again, if it was playing).
    void Play();
    void Stop();
    /// Playing, or waiting for its clip to finish loading.
    bool IsPlaying() const { return _playing; }
    /// Seconds into the clip.
    float GetTime() const { return _time; }

    /// Advances the playing time by real seconds (the component does it every frame).
    void Advance(float realSeconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StartVoice();

    std::shared_ptr<AudioClip> _clip;
    float _volume = 1;
    float _pitch = 1;
    bool _loop = false;
    bool _playOnAwake = false;
    bool _playing = false;
    bool _waitingForClip = false;
    float _time = 0;
    AudioMixer::VoiceId _voice = 0;
};

}  // namespace cascade
