#pragma once

#include "game/board/entity.h"

namespace cascade {

class TextMesh;

/// A gate a block passes through, gaining the gate's value; the gate is used up. Other
/// entities pass over it and leave it standing.
class MathGate final : public Entity {
public:
    TextMesh* text = nullptr;

    int32_t Value() const { return _value; }
    /// Stores the value and shows it as "+N".
    void SetValue(int32_t value);

    CollisionStrategy OnBlocking(Entity*) override { return CollisionStrategy::None; }
    PenetrationStrategy OnPenetrated(Entity* entity) override;
    /// Shrinks away, then the object goes inactive.
    void Kill() override;

private:
    int32_t _value = 0;
};

}  // namespace cascade
