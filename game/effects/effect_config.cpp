/*
 * Plays a named effect through the EffectManager and remembers the player it got, so that the same
 * config can stop, fade or query it later. A config holds one player at a time: Play stops the
 * previous one first. The components hand the manager to their configs on injection, and the multi
 * version repeats each call over its list.
 */
#include "game/effects/effect_config.h"

#include "engine/di/container.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effect_player.h"

namespace cascade {

EffectConfig::EffectConfig(std::string effectName, Transform* parent) : m_effectName(std::move(effectName)) {
    SetParent(parent);
}

Transform* EffectConfig::Parent() const {
    GameObject* anchor = m_parent.Get();
    return anchor ? &anchor->GetTransform() : nullptr;
}

EffectManager* EffectConfig::GetEffectManager() {
    // Looked up in the application container on first need and then kept, so later plays skip the
    // lookup.
    if (!m_effectManager) {
        Container* application = Container::Application();
        if (!application)
            throw MissingService(TypeName(typeid(EffectManager)), "the application (no container is set up)",
                                 "the effect " + m_effectName);
        m_effectManager = &application->Get<EffectManager>();
    }
    return m_effectManager;
}

EffectPlayer* EffectConfig::Play(bool inParent) {
    if (m_effectName.empty()) return nullptr;
    // Comes after the name check, so an empty name leaves the running effect alone, while a
    // missing anchor with inParent still ends it.
    StopEffect();
    Transform* anchor = Parent();
    EffectManager* manager = GetEffectManager();
    EffectPlayer* player = nullptr;
    // In the parent, the effect is placed under the anchor with a zero vector; otherwise it gets
    // no parent and the anchor's position, or the origin when there is no anchor.
    if (inParent)
        player = anchor ? manager->PlayEffect(m_effectName, anchor, Vec3{}) : nullptr;
    else
        player = manager->PlayEffect(m_effectName, nullptr, anchor ? anchor->Position() : Vec3{});
    m_currentEffectPlayer = player;
    return player;
}

EffectPlayer* EffectConfig::PlayEffectInPos() {
    return Play(false);
}

EffectPlayer* EffectConfig::PlayEffectInParent() {
    return Play(true);
}

void EffectConfig::StopEffect() {
    if (EffectPlayer* player = m_currentEffectPlayer.Get()) player->Stop();
    m_currentEffectPlayer = nullptr;
}

void EffectConfig::FadeEffect() {
    if (EffectPlayer* player = m_currentEffectPlayer.Get()) player->Fade();
    // Let go at once, so IsPlaying is false while the fade still runs, and a later Play does not
    // cut the fade short.
    m_currentEffectPlayer = nullptr;
}

bool EffectConfig::IsPlaying() const {
    EffectPlayer* player = m_currentEffectPlayer.Get();
    return player && player->IsPlaying();
}

void EffectConfigComponent::Inject(const Services& services) {
    m_effect.Construct(services.Get<EffectManager>());
}

void MultiEffectConfigComponent::Inject(const Services& services) {
    EffectManager& manager = services.Get<EffectManager>();
    for (EffectConfig& effect : m_effects) effect.Construct(manager);
}

std::vector<EffectPlayer*> MultiEffectConfigComponent::PlayEffectInPos() {
    std::vector<EffectPlayer*> players;
    // Null results are kept, so each entry stays at the index of its effect.
    for (EffectConfig& effect : m_effects) players.push_back(effect.PlayEffectInPos());
    return players;
}

std::vector<EffectPlayer*> MultiEffectConfigComponent::PlayEffectInParent() {
    std::vector<EffectPlayer*> players;
    for (EffectConfig& effect : m_effects) players.push_back(effect.PlayEffectInParent());
    return players;
}

void MultiEffectConfigComponent::StopEffect() {
    for (EffectConfig& effect : m_effects) effect.StopEffect();
}

void MultiEffectConfigComponent::FadeEffect() {
    for (EffectConfig& effect : m_effects) effect.FadeEffect();
}

bool MultiEffectConfigComponent::IsPlaying() const {
    for (const EffectConfig& effect : m_effects)
        if (effect.IsPlaying()) return true;
    return false;
}

}  // namespace cascade
