/*
 * Takes a player from the pool, starts it and then files it as playing; the pool is held by a Ref,
 * so calls do nothing once its object is gone.
 */
#include "game/effects/effect_manager.h"

#include "game/effects/effect_player.h"
#include "game/effects/effects.h"

namespace cascade {

EffectManager::EffectManager(Effects& effects) : m_effects(effects) {}

void EffectManager::Init() {
    if (Effects* effects = m_effects.Get()) effects->CreateStaticEffects();
}

EffectPlayer* EffectManager::PlayEffect(const std::string& name, Transform* parent, Vec3 position,
                                        Quat rotation) {
    Effects* effects = m_effects.Get();
    if (!effects) return nullptr;
    Effects::PlayerList* list = nullptr;
    // The pool also sets `list`, the list this player belongs to, which AddToPlay needs below.
    EffectPlayer* player = effects->GetEffectFromPool(name, list);
    if (!player || !list) return nullptr;
    player->Play(parent, position, rotation);
    effects->AddToPlay(*list, *player);
    return player;
}

void EffectManager::StopAllActiveEffects() {
    if (Effects* effects = m_effects.Get()) effects->StopActiveEffects();
}

}  // namespace cascade
