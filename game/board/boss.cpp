/*
 * Puts the target text on the boss's sign, if present.
 */
#include "game/board/boss.h"

#include "engine/render/text_mesh.h"

namespace cascade {

void Boss::SetTargetText(std::string value) {
    if (text) text->SetText(std::move(value));
}

}  // namespace cascade
