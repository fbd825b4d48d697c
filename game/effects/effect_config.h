#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

namespace cascade {

class EffectManager;
class EffectPlayer;

/// An effect to play at an anchor: a name in the effect pool and the anchor's transform. It
/// remembers the player it started last, so one description never runs two of its effects.
class EffectConfig {
public:
    EffectConfig() = default;
    EffectConfig(std::string effectName, Transform* parent);

    /// The effect service, where the owner is injected; otherwise the application's container
    /// supplies it on first use.
    void Construct(EffectManager& effectManager) { m_effectManager = &effectManager; }

    const std::string& EffectName() const { return m_effectName; }
    void SetEffectName(std::string effectName) { m_effectName = std::move(effectName); }
    /// The anchor, or nullptr once it is gone.
    Transform* Parent() const;
    void SetParent(Transform* parent) { m_parent = parent ? &parent->GetGameObject() : nullptr; }

    /// Stops the remembered effect and plays a new one without a parent at the anchor's world
    /// position; it does not follow the anchor. Nothing (and no stop) for an empty name.
    EffectPlayer* PlayEffectInPos();
    /// Likewise, but as a child of the anchor at local zero, so it moves with it.
    EffectPlayer* PlayEffectInParent();
    /// Stops the remembered effect and forgets it.
    void StopEffect();
    /// Fades the remembered effect and forgets it.
    void FadeEffect();
    /// The remembered effect plays.
    bool IsPlaying() const;

private:
    EffectManager* GetEffectManager();
    EffectPlayer* Play(bool inParent);

    EffectManager* m_effectManager = nullptr;
    std::string m_effectName;
    Ref<GameObject> m_parent;
    Ref<EffectPlayer> m_currentEffectPlayer;
};

/// One effect description on a scene object, for designers to attach and code to trigger.
class EffectConfigComponent : public Component {
public:
    EffectConfig& Effect() { return m_effect; }

    EffectPlayer* PlayEffectInPos() { return m_effect.PlayEffectInPos(); }
    EffectPlayer* PlayEffectInParent() { return m_effect.PlayEffectInParent(); }
    void StopEffect() { m_effect.StopEffect(); }
    void FadeEffect() { m_effect.FadeEffect(); }
    bool IsPlaying() const { return m_effect.IsPlaying(); }

protected:
    void Inject(const Services& services) override;

private:
    EffectConfig m_effect;
};

/// Several effect descriptions played, stopped and faded together, in list order.
class MultiEffectConfigComponent : public Component {
public:
    std::vector<EffectConfig>& Effects() { return m_effects; }

    /// One entry per description; an empty name gives nullptr.
    std::vector<EffectPlayer*> PlayEffectInPos();
    std::vector<EffectPlayer*> PlayEffectInParent();
    void StopEffect();
    void FadeEffect();
    /// Any description plays.
    bool IsPlaying() const;

protected:
    void Inject(const Services& services) override;

private:
    std::vector<EffectConfig> m_effects;
};

}  // namespace cascade
