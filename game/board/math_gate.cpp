#include "game/board/math_gate.h"

#include <string>

#include "engine/render/text_mesh.h"
#include "engine/tween/transform_tweens.h"

namespace cascade {

void MathGate::SetValue(int32_t value) {
    _value = value;
    if (text) text->SetText("+" + std::to_string(value));
}

PenetrationStrategy MathGate::OnPenetrated(Entity* entity) {
    const Answer& answer = AnswerTo(entity, IsBlockWithValue(entity, _value));
    // Only blocks gain (the table's rule), with the block's own merge effect.
    if (answer.gain != Gain::None) static_cast<Block*>(entity)->Merge(GainOf(answer, _value));
    const PenetrationStrategy strategy = Penetration(answer, IsFrozen());
    if (entity && !HasFlag(strategy, PenetrationStrategy::KillPenetrated)) {
        _visitor = Ref<Entity>(entity);
        ShowLabel(false);
    }
    return strategy;
}

void MathGate::Update() {
    Entity* visitor = _visitor.Get();
    if (!visitor) return;
    // The engine moves the logical cell as a step begins: the number comes back as it leaves.
    if (!visitor->IsActiveAndEnabled() || visitor->PositionInGrid() != PositionInGrid()) {
        _visitor = nullptr;
        ShowLabel(true);
    }
}

void MathGate::ShowLabel(bool shown) {
    if (text) text->SetAlpha(shown ? 1.0f : 0.0f);
}

void MathGate::Kill() {
    TweenScale(GetTransform(), Vec3::Zero(), 0.2f).SetEase(Ease::OutBack).OnComplete([this] {
        Entity::Kill();
    });
}

}  // namespace cascade
