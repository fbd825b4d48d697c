#pragma once

#include "engine/core/color.h"

namespace cascade {

class EffectPlayer;
class ParticlePlayer;
class ParticleSystem;

/// Recolours played particle effects with a block's colour, keeping each system's own alpha.
class EffectApplier {
public:
    /// A particle player is recoloured; nothing happens for nullptr or any other player.
    static void ChangeEffectColor(EffectPlayer* player, Color color);
    static void ChangeEffectColor(ParticlePlayer& player, Color color);
    /// The start colour becomes `color`'s red, green and blue with the system's own start alpha,
    /// as one constant colour (a gradient or random start colour is replaced).
    static void ChangeEffectColor(ParticleSystem& particle, Color color);
};

}  // namespace cascade
