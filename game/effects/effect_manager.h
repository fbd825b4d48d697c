#pragma once

#include <string>

#include "engine/core/quat.h"
#include "engine/scene/ref.h"

namespace cascade {

class Effects;
class EffectPlayer;
class Transform;

/// Plays named effects from the pool: the service the rest of the game calls. One instance for
/// the application, created eagerly with the pool it is given.
class EffectManager {
public:
    explicit EffectManager(Effects& effects);
    EffectManager(const EffectManager&) = delete;  // the one service the game holds by pointer
    EffectManager& operator=(const EffectManager&) = delete;

    /// Creates the static effects; the container calls it once the bindings are made.
    void Init();
    /// Plays an instance of the named effect under `parent` at a local position (callers pass
    /// zero), or without a parent at a world position. nullptr, playing nothing, for a name the
    /// pool does not know or whose template is missing.
    EffectPlayer* PlayEffect(const std::string& name, Transform* parent, Vec3 position, Quat rotation = {});
    /// Stops every instance playing now, each once.
    void StopAllActiveEffects();

    /// The pool, or nullptr once its object is gone.
    Effects* GetEffects() const { return m_effects.Get(); }

private:
    Ref<Effects> m_effects;
};

}  // namespace cascade
