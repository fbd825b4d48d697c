/*
 * Copies a palette together with its colour sets; a set that is null stays null in the copy.
 */
#include "game/levels/palette.h"

namespace cascade {

std::shared_ptr<Palette> Palette::Clone() const {
    auto copy = std::make_shared<Palette>();
    copy->name = name;
    if (environment) copy->environment = std::make_shared<EnvironmentColors>(*environment);
    if (block) copy->block = std::make_shared<BlockColors>(*block);
    return copy;
}

}  // namespace cascade
