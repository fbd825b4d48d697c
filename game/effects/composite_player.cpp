#include "game/effects/composite_player.h"

#include "engine/scene/game_object.h"

namespace cascade {

bool CompositePlayer::IsPlaying() const {
    for (const auto& e : m_effects)
        if (e && e->IsPlaying()) return true;
    return false;
}

bool CompositePlayer::IsLooping() const {
    for (const auto& e : m_effects)
        if (e && e->IsLooping()) return true;
    return false;
}

void CompositePlayer::OnValidate() {
    if (!m_effects.empty()) return;
    for (Transform* child : GetTransform().Children())
        for (EffectPlayer* p : child->GetGameObject().GetComponentsInChildren<EffectPlayer>(true))
            m_effects.emplace_back(p);
}

void CompositePlayer::Play(Transform* parent, Vec3 position, Quat rotation) {
    EffectPlayer::Play(parent, position, rotation);
    // A part inside this player's hierarchy keeps its place there and moves with it: re-parented
    // to the caller's object, it would stay behind when the pool takes this instance back.
    for (const auto& e : m_effects) {
        if (!e) continue;
        Transform& t = e->GetTransform();
        if (&t != &GetTransform() && t.IsChildOf(GetTransform()))
            e->Play(nullptr, t.LocalPosition(), t.LocalRotation());
        else
            e->Play(parent, position, rotation);
    }
}

void CompositePlayer::Stop() {
    TryToStopCoroutine();
    for (const auto& e : m_effects)
        if (e) e->Stop();
    EffectPlayer::Stop();
}

void CompositePlayer::Fade() {
    TryToStopCoroutine();
    for (const auto& e : m_effects)
        if (e) e->Fade();
    EffectPlayer::Fade();
}

EffectPlayer::FadeRoutine CompositePlayer::FadeCoroutine() {
    return [this] {
        if (IsPlaying()) return true;
        Stop();
        return false;
    };
}

}  // namespace cascade
