#pragma once

#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "game/effects/effect_player.h"

namespace cascade {

/// Plays one audio source; fades its volume linearly over m_fadeTime on the game clock, or on
/// the real-time clock when m_fadeRealTime is set.
class AudioPlayer : public EffectPlayer {
public:
    AudioSource* GetAudioSource() const { return m_audioSource.Get(); }
    void SetAudioSource(AudioSource* source) { m_audioSource = source; }
    float FadeTime() const { return m_fadeTime; }
    void SetFadeTime(float seconds) { m_fadeTime = seconds; }
    bool FadeRealTime() const { return m_fadeRealTime; }
    void SetFadeRealTime(bool realTime) { m_fadeRealTime = realTime; }
    float StartVolume() const { return m_startVolume; }
    void SetStartVolume(float volume) { m_startVolume = volume; }
    float EndVolume() const { return m_endVolume; }
    bool WithStop() const { return m_withStop; }

    /// Playing, or waiting for its clip to load (so the pool does not take it back too early).
    bool IsPlaying() const override;
    bool IsLooping() const override;
    /// Without a source, takes the one on its own object.
    void OnValidate() override;

    void Play(Transform* parent, Vec3 position, Quat rotation) override;
    void Stop() override;
    /// Fades to silence, then stops.
    void Fade() override;
    /// Ends a running fade and sets what the next fade goes to, without starting one.
    void Fade(float toVolume, bool withStop);
    /// Seconds on the clock the fade runs on.
    double GetTime() const;

protected:
    FadeRoutine FadeCoroutine() override;

private:
    Ref<AudioSource> m_audioSource;
    float m_fadeTime = 1.5f;
    bool m_fadeRealTime = false;
    float m_startVolume = 1;
    float m_endVolume = 0;
    bool m_withStop = false;
};

}  // namespace cascade
