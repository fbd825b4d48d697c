/*
 * Keeps effect instances for reuse and hands them out by name. A play takes two calls:
 * GetEffectFromPool chooses or creates an instance and yields its list, then AddToPlay marks it
 * active and moves it to the end of that list. Stopping a player raises EndEffect, through which
 * OnEffectEnded deactivates it, puts it back under the pool and drops it from m_activeEffects.
 * Update does the same for players that finished by themselves. An instance stays in its name's
 * list throughout, playing or idle, until its object is destroyed.
 */
#include "game/effects/effects.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/scene/template.h"
#include "game/effects/effect_player.h"

namespace cascade {

// Has to run once, before any static name is played: lookups by name stop at the first matching
// entry, so instances in a second entry for that name would not be found.
void Effects::CreateStaticEffects() {
    for (const EffectProperty& property : m_effectsProperties) {
        if (!property.IsStatic()) continue;
        std::shared_ptr<const Template> prefab = GetOrLoadPrefab(property);
        if (!prefab) continue;
        PlayerList players;
        for (int i = 0; i < property.StaticCount(); ++i)
            if (EffectPlayer* player = CreateEffect(*prefab)) players.push_back(player);
        // Without instances no entry is made, and the name's first play goes through the creation
        // path at the end of GetEffectFromPool.
        if (!players.empty()) m_createdEffects.emplace_back(property, std::move(players));
    }
}

// Callers test the returned player, not `effects`, which may be set even when nullptr is returned.
// The list pointer refers into m_createdEffects, so use it before another name's first play adds
// an entry and possibly moves the lists.
EffectPlayer* Effects::GetEffectFromPool(const std::string& targetName, PlayerList*& effects) {
    effects = nullptr;
    if (const EffectProperty* created = FindCreatedEffectProperty(targetName)) {
        // Copied because `created` points into m_createdEffects and would dangle if that vector
        // reallocated.
        const EffectProperty property = *created;
        PlayerList& list = *FindEffectsFromProp(property);
        effects = &list;
        EffectPlayer* chosen = nullptr;
        for (EffectPlayer* p : list)
            if (!p->IsPlaying()) {
                chosen = p;
                break;
            }
        // The front is the least recently played. With MaxCount 3 and A, B, C all playing, A is
        // cut off and AddToPlay leaves B, C, A. The list can be empty here, since destroyed
        // instances leave their entry behind.
        if (!chosen && !list.empty() && int(list.size()) >= property.MaxCount()) chosen = list.front();
        if (!chosen) {
            std::shared_ptr<const Template> prefab = GetOrLoadPrefab(property);
            if (!prefab) return nullptr;
            chosen = CreateEffect(*prefab);
            if (!chosen) return nullptr;
            // Creating may not move the list, but look it up again rather than trust that.
            effects = FindEffectsFromProp(property);
            effects->push_back(chosen);
        }
        // Cut off, or finished but not yet taken back by the frame check (and so perhaps still
        // under the parent of its last play): either way it returns to the pool first.
        if (chosen->IsPlaying() ||
            std::find(m_activeEffects.begin(), m_activeEffects.end(), chosen) != m_activeEffects.end())
            chosen->Stop();
        return chosen;
    }

    auto known = std::find_if(m_effectsProperties.begin(), m_effectsProperties.end(),
                              [&](const EffectProperty& p) { return p.EffectName() == targetName; });
    if (known == m_effectsProperties.end()) return nullptr;
    const EffectProperty property = *known;
    std::shared_ptr<const Template> prefab = GetOrLoadPrefab(property);
    if (!prefab) return nullptr;
    EffectPlayer* player = CreateEffect(*prefab);
    if (!player) return nullptr;
    m_createdEffects.emplace_back(property, PlayerList{player});
    effects = &m_createdEffects.back().second;
    return player;
}

// `effects` must be the list GetEffectFromPool gave for this player. That call has already stopped
// a player that was still active, so the push adds no duplicate to m_activeEffects.
void Effects::AddToPlay(PlayerList& effects, EffectPlayer& effectPlayer) {
    m_activeEffects.push_back(&effectPlayer);
    std::erase(effects, &effectPlayer);
    effects.push_back(&effectPlayer);
}

void Effects::StopActiveEffects() {
    // Iterates a copy because each Stop erases from m_activeEffects through OnEffectEnded.
    std::vector<EffectPlayer*> active = m_activeEffects;
    for (EffectPlayer* player : active)
        // A player stopped by another's Stop (a composite's part) is gone from the list by now.
        if (std::find(m_activeEffects.begin(), m_activeEffects.end(), player) != m_activeEffects.end())
            player->Stop();
}

void Effects::WaitEndOfEffects() {
    if (m_activeEffects.empty()) return;
    // Collected first, stopped afterwards, since stopping changes the list being walked.
    std::vector<EffectPlayer*> finished;
    for (EffectPlayer* player : m_activeEffects)
        if (!player->IsPlaying()) finished.push_back(player);
    for (EffectPlayer* player : finished)
        if (std::find(m_activeEffects.begin(), m_activeEffects.end(), player) != m_activeEffects.end())
            player->Stop();
}

std::shared_ptr<const Template> Effects::LoadEffectPrefab(const EffectProperty& effectProperty) {
    // Plain concatenation, so m_effectsPath needs its trailing slash: "Prefabs/Effects/" and "Pop"
    // give "Prefabs/Effects/Pop".
    std::string path = m_effectsPath + effectProperty.EffectName();
    std::shared_ptr<const Template> prefab = Resources::Load(path);
    if (!prefab) Log::Warning("Effect prefab not found: ", path);
    return prefab;
}

std::shared_ptr<const Template> Effects::GetOrLoadPrefab(const EffectProperty& effectProperty) {
    // Compares the whole property, not just the name: the same name with another MaxCount is
    // loaded and cached separately.
    for (auto& [property, prefab] : m_effectsPrefab)
        if (property == effectProperty) return prefab;
    std::shared_ptr<const Template> prefab = LoadEffectPrefab(effectProperty);
    m_effectsPrefab.emplace_back(effectProperty, prefab);
    return prefab;
}

EffectPlayer* Effects::CreateEffect(const Template& effectPrefab) {
    GameObject& object =
        Instantiate(effectPrefab, BuildContext(GetGameObject().GetScene(), _services), &GetTransform());
    object.SetActive(false);
    auto* player = object.GetComponent<EffectPlayer>();
    if (!player) {
        Log::Error("effect template ", effectPrefab.Name(), " has no effect player on its root");
        Destroy(&object);
        return nullptr;
    }
    // The handlers capture this pool, so the connections are kept per player and dropped when
    // either side is destroyed.
    _subscriptions[player] = {
        player->EndEffect.Subscribe([this](EffectPlayer& p) { OnEffectEnded(p); }),
        player->DestroyEffect.Subscribe([this](EffectPlayer& p) { OnEffectDestroyed(p); })};
    return player;
}

const EffectProperty* Effects::FindCreatedEffectProperty(const std::string& targetName) const {
    for (auto& [property, players] : m_createdEffects)
        if (property.EffectName() == targetName) return &property;
    return nullptr;
}

Effects::PlayerList* Effects::FindEffectsFromProp(const EffectProperty& effectProperty) {
    for (auto& [property, players] : m_createdEffects)
        if (property == effectProperty) return &players;
    return nullptr;
}

size_t Effects::CreatedCount(const std::string& effectName) const {
    for (auto& [property, players] : m_createdEffects)
        if (property.EffectName() == effectName) return players.size();
    return 0;
}

void Effects::OnEffectEnded(EffectPlayer& effectPlayer) {
    GameObject& object = effectPlayer.GetGameObject();
    object.SetActive(false);
    // Reparenting undoes the parent given by the last play; an object already being destroyed is
    // left where it is.
    if (!object.Destroyed()) object.GetTransform().SetParent(&GetTransform(), false);
    std::erase(m_activeEffects, &effectPlayer);
}

void Effects::OnEffectDestroyed(EffectPlayer& effectPlayer) {
    _subscriptions.erase(&effectPlayer);
    std::erase(m_activeEffects, &effectPlayer);
    // Removes the pointer from the lists so that it cannot be handed out again; an emptied entry
    // stays and grows anew on the next play.
    for (auto& [property, players] : m_createdEffects) std::erase(players, &effectPlayer);
}

void Effects::Update() {
    WaitEndOfEffects();
}

void Effects::OnDestroy() {
    // The instances may go after the pool in the same teardown; they must not call back.
    _subscriptions.clear();
    m_activeEffects.clear();
    m_createdEffects.clear();
}

}  // namespace cascade
