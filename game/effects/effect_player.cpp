#include "game/effects/effect_player.h"

#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"

namespace cascade {
namespace {
// Callers pass four zeros for "no rotation".
Quat NoneAsIdentity(Quat q) {
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0 ? Quat::Identity() : q;
}
}  // namespace

void EffectPlayer::Play(Transform* parent, Vec3 position, Quat rotation) {
    SetIsPlaying(true);
    Transform& transform = GetTransform();
    if (parent && parent != transform.Parent()) transform.SetParent(parent, false);
    if (transform.LocalPosition() != position) transform.SetLocalPosition(position);
    rotation = NoneAsIdentity(rotation);
    if (transform.LocalRotation() != rotation) transform.SetLocalRotation(rotation);
    GetGameObject().SetActive(true);
}

void EffectPlayer::Stop() {
    EndEffect(*this);
    SetIsPlaying(false);
}

void EffectPlayer::Fade() {
    if (!GetGameObject().ActiveInHierarchy()) {
        Stop();
        return;
    }
    TryToStopCoroutine();
    m_fadeCoroutine = FadeCoroutine();
    _fadeStartFrame = Time::FrameCount();
    ++_fadeGeneration;
}

EffectPlayer::FadeRoutine EffectPlayer::FadeCoroutine() {
    return [] { return false; };
}

void EffectPlayer::TryToStopCoroutine() {
    // Counted even without a routine: a routine being stepped is moved out meanwhile.
    m_fadeCoroutine = nullptr;
    ++_fadeGeneration;
}

void EffectPlayer::Update() {
    if (!m_fadeCoroutine) return;
    FrameDemand::NextFrame();  // the fade steps once a frame
    if (Time::FrameCount() <= _fadeStartFrame) return;
    // The step may stop this player (ending the routine) or start another fade: run a moved-out
    // copy and keep it only if nothing replaced it meanwhile.
    uint64_t generation = _fadeGeneration;
    FadeRoutine routine = std::move(m_fadeCoroutine);
    bool more = routine();
    if (generation != _fadeGeneration) return;
    if (more)
        m_fadeCoroutine = std::move(routine);
    else
        ++_fadeGeneration;
}

void EffectPlayer::OnDestroy() {
    DestroyEffect(*this);
    Stop();
}

}  // namespace cascade
