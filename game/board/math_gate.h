#pragma once

#include "engine/scene/ref.h"
#include "game/board/block.h"

namespace cascade {

class TextMesh;

/// A gate a block passes through, gaining the gate's value; the gate is used up. Other
/// entities pass over it and leave it standing.
class MathGate final : public Entity {
public:
    MathGate() : Entity(EntityTypes::MathGate) {}

    TextMesh* text = nullptr;

    int32_t Value() const { return _value; }
    /// Stores the value and shows it as "+N".
    void SetValue(int32_t value);

    CollisionStrategy OnBlocking(Entity* entity) override {
        return AnswerTo(entity, IsBlockWithValue(entity, _value)).blocking;
    }
    PenetrationStrategy OnPenetrated(Entity* entity) override;
    /// Shrinks away, then the object goes inactive.
    void Kill() override;

    /// Whether the number is hidden under something that stands on the gate.
    bool LabelCovered() const { return _visitor.Get() != nullptr; }

protected:
    void Update() override;

private:
    void ShowLabel(bool shown);

    int32_t _value = 0;
    /// What passes over the gate: the number, floating above, would be drawn over it.
    Ref<Entity> _visitor;
};

}  // namespace cascade
