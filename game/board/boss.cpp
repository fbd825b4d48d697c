/*
 * Wires up the boss's effect, sets its sign and plays its defeat, a burst followed by a two-part
 * scale tween that ends in the base class's Kill.
 */
#include "game/board/boss.h"

#include "engine/render/text_mesh.h"
#include "engine/scene/services.h"
#include "engine/tween/transform_tweens.h"
#include "game/effects/effect_manager.h"

namespace cascade {

void Boss::Inject(const Services& services) {
    if (EffectManager* manager = services.Find<EffectManager>()) Construct(*manager);
}

void Boss::SetTargetText(std::string value) {
    if (text) text->SetText(std::move(value));
}

void Boss::Defeat() {
    if (_defeated || !ObjectAlive()) return;
    _defeated = true;
    defeatEffect.PlayEffectInPos();
    Transform& transform = GetTransform();
    // Both tweens last 0.45 s together: from a scale of 1 the flinch reaches 1.25 wide and 0.7
    // high in 0.135 s, and the shrink takes the other 0.315 s.
    const Vec3 scale = transform.LocalScale();
    // A flinch, then gone: the sign goes with it, so nothing of this level stays on screen.
    _defeat = Sequence::Create(*this);
    _defeat.Append(
        TweenScale(transform, Vec3{scale.x * 1.25f, scale.y * 0.7f, scale.z * 1.25f}, kDefeatTime * 0.3f)
            .SetEase(Ease::OutQuad));
    _defeat.Append(TweenScale(transform, Vec3::Zero(), kDefeatTime * 0.7f).SetEase(Ease::InBack));
    _defeat.OnComplete([this] { Entity::Kill(); });
}

}  // namespace cascade
