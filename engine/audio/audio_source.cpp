/*
 * Runs a clip's playing state on its own clock and mirrors it to a mixer voice. Play either starts
 * the voice at once or waits for the clip to load; Update then calls Advance, which starts the
 * waiting voice, moves the time and ends or wraps it. A _voice of 0 means there is no voice to
 * control, so setters just store the value for the next start.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_demand.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace cascade {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == _clip) return;
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // NaN would pass through clamp, as its comparisons are all false, so it is replaced first.
    _volume = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
    if (_voice) AudioMixer::Instance().SetVolume(_voice, _volume);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = std::clamp(std::isnan(pitch) ? 1.0f : pitch, 0.01f, 8.0f);
    if (_voice) AudioMixer::Instance().SetPitch(_voice, _pitch);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    if (_voice) AudioMixer::Instance().SetLoop(_voice, loop);
}

void AudioSource::Play() {
    // Comes before the checks, so a Play that cannot start still leaves the source stopped and at
    // time 0.
    Stop();
    if (!_clip || !IsActiveAndEnabled()) return;
    if (_clip->State() == AudioClip::LoadState::Failed) return;
    _playing = true;
    _time = 0;
    FrameDemand::NextFrame();
    if (_clip->IsLoaded())
        StartVoice();
    else
        _waitingForClip = true;
}

void AudioSource::StartVoice() {
    _waitingForClip = false;
    _voice = AudioMixer::Instance().Play(_clip, _volume, _pitch, _loop);
    if (_clip->Length() <= 0) _playing = false;
}

void AudioSource::Stop() {
    if (_voice) AudioMixer::Instance().Stop(_voice);
    _voice = 0;
    _playing = false;
    _waitingForClip = false;
    _time = 0;
}

void AudioSource::Advance(float seconds) {
    if (!_playing || !_clip) return;
    if (_waitingForClip) {
        switch (_clip->State()) {
            case AudioClip::LoadState::Loading:
                return;
            case AudioClip::LoadState::Failed:
                Log::Warning("sound ", _clip->Name(), " could not be loaded: nothing plays");
                Stop();
                return;
            case AudioClip::LoadState::Loaded:
                StartVoice();
                return;  // its time starts now
        }
    }
    // Time counts in clip seconds: half a second at pitch 2 adds 1. Negative steps add nothing.
    _time += std::max(0.0f, seconds) * _pitch;
    float length = _clip->Length();
    if (_time < length) return;
    if (_loop && length > 0) {
        _time = std::fmod(_time, length);
        return;
    }
    // A device may still be playing the last few milliseconds: let the mixer end the voice.
    if (!AudioMixer::Instance().HasDevice() && _voice) AudioMixer::Instance().Stop(_voice);
    // Forgetting the id lets the voice finish by itself; later setters and Stop no longer reach
    // it.
    _voice = 0;
    _playing = false;
    _time = 0;
}

void AudioSource::OnEnable() {
    if (_playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    Advance(Time::UnscaledDeltaTime());
    // Checked after Advance, so the frame in which the sound ends asks for no further one.
    if (_playing) FrameDemand::NextFrame();  // its clock runs, and flows wait for its end
}

}  // namespace cascade
