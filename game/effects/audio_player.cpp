/*
 * Drives one AudioSource through play, stop and fade, and leaves the sound alone when there is no
 * source. A fade is a step function made by FadeCoroutine: it fixes the start volume and time when
 * made, then each call sets the volume and returns true until the end is reached. m_endVolume and
 * m_withStop carry the target from the Fade overloads to it.
 */
#include "game/effects/audio_player.h"

#include "engine/core/time.h"
#include "engine/scene/game_object.h"

namespace cascade {
namespace {
// The end of a fade is accepted this close to its duration, so a frame landing just short of it
// does not add a step.
constexpr double kEndTolerance = 0.01;
}  // namespace

bool AudioPlayer::IsPlaying() const {
    AudioSource* source = m_audioSource.Get();
    if (!source) return false;
    bool loading = source->IsActiveAndEnabled() && source->Clip() &&
                   source->Clip()->State() == AudioClip::LoadState::Loading;
    return loading || source->IsPlaying();
}

bool AudioPlayer::IsLooping() const {
    AudioSource* source = m_audioSource.Get();
    return source && source->Loop();
}

void AudioPlayer::OnValidate() {
    if (!m_audioSource) m_audioSource = GetGameObject().GetComponent<AudioSource>();
}

void AudioPlayer::Play(Transform* parent, Vec3 position, Quat rotation) {
    EffectPlayer::Play(parent, position, rotation);
    if (AudioSource* source = m_audioSource.Get()) {
        // A fade leaves the source at its end volume, so a reused player has to be reset before it
        // sounds.
        source->SetVolume(m_startVolume);
        source->Play();
    }
}

void AudioPlayer::Stop() {
    TryToStopCoroutine();
    if (AudioSource* source = m_audioSource.Get()) source->Stop();
    EffectPlayer::Stop();
}

void AudioPlayer::Fade() {
    TryToStopCoroutine();
    m_withStop = true;
    m_endVolume = 0;
    EffectPlayer::Fade();
}

void AudioPlayer::Fade(float toVolume, bool withStop) {
    TryToStopCoroutine();
    m_endVolume = toVolume;
    m_withStop = withStop;
}

double AudioPlayer::GetTime() const {
    return m_fadeRealTime ? Time::UnscaledElapsed() : Time::Elapsed();
}

EffectPlayer::FadeRoutine AudioPlayer::FadeCoroutine() {
    AudioSource* source = m_audioSource.Get();
    float from = source ? source->Volume() : m_startVolume;
    double start = GetTime();
    return [this, from, start] {
        AudioSource* source = m_audioSource.Get();
        double elapsed = GetTime() - start;
        // From 0.8 to 0 over 1.5 s, the volume is 0.4 at 0.75 s and exactly 0 from 1.49 s on. A
        // fade time of zero or less ends on the first step, which also avoids dividing by it.
        bool done = m_fadeTime <= 0 || elapsed >= double(m_fadeTime) - kEndTolerance;
        float volume = done ? m_endVolume : from + (m_endVolume - from) * float(elapsed / m_fadeTime);
        if (source) source->SetVolume(volume);
        if (!done) return true;
        if (m_withStop) Stop();
        return false;
    };
}

}  // namespace cascade
