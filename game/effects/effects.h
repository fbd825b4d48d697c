#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "game/effects/effect_property.h"

namespace cascade {

class EffectPlayer;
class Services;
class Template;

/// The pool of effect instances, by effect name. Templates are loaded on first use from
/// m_effectsPath + name; a name grows to MaxCount instances (or StaticCount for a static one)
/// and then reuses the one played least recently. Idle instances are inactive children of this
/// component's object, which stays at the world origin so that a position without a parent is a
/// world position. Every frame, instances that have finished by themselves are taken back.
class Effects : public Component {
public:
    using PlayerList = std::vector<EffectPlayer*>;

    const std::string& EffectsPath() const { return m_effectsPath; }
    void SetEffectsPath(std::string path) { m_effectsPath = std::move(path); }
    const std::vector<EffectProperty>& EffectsProperties() const { return m_effectsProperties; }
    void SetEffectsProperties(std::vector<EffectProperty> properties) {
        m_effectsProperties = std::move(properties);
    }

    /// Makes the instances of every static effect, in list order.
    void CreateStaticEffects();
    /// An instance to play for the name (stopped first if it was still playing or not yet taken
    /// back), or nullptr when no property has the name or its template is missing. `effects`
    /// receives the name's list.
    EffectPlayer* GetEffectFromPool(const std::string& targetName, PlayerList*& effects);
    /// Marks the instance active and moves it to the end of its list (the most recently played).
    void AddToPlay(PlayerList& effects, EffectPlayer& effectPlayer);
    /// Stops every instance active now, each once.
    void StopActiveEffects();
    /// Takes back the active instances that no longer play.
    void WaitEndOfEffects();

    /// The template at m_effectsPath + name; warns "Effect prefab not found" when there is none.
    std::shared_ptr<const Template> LoadEffectPrefab(const EffectProperty& effectProperty);
    /// The cached template, loaded on first request; a failed load is remembered, not retried.
    std::shared_ptr<const Template> GetOrLoadPrefab(const EffectProperty& effectProperty);
    /// A new idle instance under this object; nullptr (with an error) for a template without a
    /// player on its root.
    EffectPlayer* CreateEffect(const Template& effectPrefab);
    const EffectProperty* FindCreatedEffectProperty(const std::string& targetName) const;
    PlayerList* FindEffectsFromProp(const EffectProperty& effectProperty);

    const std::vector<EffectPlayer*>& ActiveEffects() const { return m_activeEffects; }
    /// Instances made so far for the name (0 when none).
    size_t CreatedCount(const std::string& effectName) const;

    void OnEffectEnded(EffectPlayer& effectPlayer);
    void OnEffectDestroyed(EffectPlayer& effectPlayer);

protected:
    /// Instances are built with the services the pool itself was built with.
    void Inject(const Services& services) override { _services = &services; }
    void Update() override;
    void OnDestroy() override;

private:
    std::string m_effectsPath = "Prefabs/Effects/";
    std::vector<EffectProperty> m_effectsProperties;
    // In order of creation; each list from least to most recently played.
    std::vector<std::pair<EffectProperty, PlayerList>> m_createdEffects;
    std::vector<std::pair<EffectProperty, std::shared_ptr<const Template>>> m_effectsPrefab;
    std::vector<EffectPlayer*> m_activeEffects;
    std::unordered_map<EffectPlayer*, std::array<Connection, 2>> _subscriptions;
    const Services* _services = nullptr;
};

}  // namespace cascade
