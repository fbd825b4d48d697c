#pragma once

#include <string>
#include <vector>

namespace cascade {

/// The effects a block may play when it dies (names in the effect pool) and the one in use.
struct DeathEffectsConfig {
    std::vector<std::string> effects;
    std::string currentEffect;

    const std::vector<std::string>& Effects() const { return effects; }
};

}  // namespace cascade
