#pragma once

#include <string>

#include "game/board/entity.h"

namespace cascade {

class TextMesh;

/// The boss of a boss level: it stands off the board, takes no part in movement and shows the
/// value the player must build.
class Boss final : public Entity {
public:
    TextMesh* text = nullptr;

    /// Shows the target on the boss's sign ("" hides it).
    void SetTargetText(std::string value);

    CollisionStrategy OnBlocking(Entity*) override { return CollisionStrategy::None; }
    PenetrationStrategy OnPenetrated(Entity*) override { return PenetrationStrategy::None; }
};

}  // namespace cascade
