#include "game/board/block.h"

#include <cmath>
#include <cstdio>

#include "engine/render/text_mesh.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "game/board/block_value.h"
#include "game/board/move_animator.h"
#include "game/effects/effect_applier.h"
#include "game/effects/effect_manager.h"

namespace cascade {

// In the power mode 3 gives "8", 0 gives "1" and -1 gives "0", as 0.5 rounds to even. The largest
// finite double prints 309 digits, so the buffer is long enough; from 1024 up the power is
// infinite and prints as "inf".
std::string FormatBlockValue(int32_t value, GameMode gameMode) {
    if (gameMode == GameMode::Default) return std::to_string(value);
    // Powers of two are exact in a double up to its range; ties (2^-1) round to even like the
    // rest of the game's rounding.
    double power = std::nearbyint(std::exp2(double(value)));
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", power);
    return buffer;
}

void Block::Awake() {
    _transform = &GetTransform();
    if (text) text->SetText("");
}

void Block::ApplyTemplate(const TemplateData& data) {
    Entity::ApplyTemplate(data);
    bossEffect = data.bossEffect;
    materials = data.materials;
    currentEffect = data.currentEffect;
}

Color Block::GetMaterial() const {
    if (materials.empty()) return Color::White();
    // Widened to 64 bits so that subtracting one cannot overflow. With five colours, value 6 gives
    // index 0 again; value 0 gives the remainder -1, which the next line turns into 0.
    int64_t r = (int64_t(_value) - 1) % int64_t(materials.size());
    return materials[size_t(r < 0 ? 0 : r)];
}

void Block::SetValue(int32_t value) {
    _value = value;
    Color m = GetMaterial();
    if (playerModel) playerModel->SetColor(m);
    SetTrail(m);
    if (text) text->SetText(ValueText());
}

void Block::SetTrail(Color color) {
    if (!trail) return;
    Gradient gradient = trail->ColorGradient();
    std::vector<GradientColorKey> keys = gradient.ColorKeys();
    for (GradientColorKey& key : keys) key.color = color;
    gradient.SetColorKeys(std::move(keys));
    trail->SetColorGradient(std::move(gradient));
}

void Block::UpdateTrailTime(float time) {
    if (!trail) return;
    trail->Clear();
    trail->SetEmitting(time > 0);
    trail->SetTime(time);
    trail->GetGameObject().SetActive(time > 0);
}

// The lambdas read `_value` when called, so one installed here keeps serving later values. The
// closing SetValue redraws the label in the new format.
void Block::ChangeGameMode(GameMode gameMode) {
    if (gameMode == GameMode::Default)
        _valueToString = [this] { return FormatBlockValue(_value, GameMode::Default); };
    else
        _valueToString = [this] { return FormatBlockValue(_value, GameMode::Like2048); };
    SetValue(_value);
}

void Block::SetMaterials(const BlockColors& colors) {
    materials = colors.Materials();
    Color m = GetMaterial();
    if (playerModel) playerModel->SetColor(m);
    SetTrail(m);
}

namespace {
// Every caller of the effects passes the all-zero rotation, which stands for none.
constexpr Quat kNoRotation{0, 0, 0, 0};
}  // namespace

void Block::Merge(int32_t value) {
    if (_effectManager) _effectManager->PlayEffect(currentEffect, _transform, Vec3::Zero(), kNoRotation);
    SetValue(AddToBlockValue(_value, value));
}

void Block::PlayEffectInPos() {
    if (_effectManager)
        _effectManager->PlayEffect(currentEffect, nullptr, _transform->Position(), kNoRotation);
}

void Block::PlayBossEffect() {
    if (!_effectManager) return;
    EffectPlayer* player = _effectManager->PlayEffect(bossEffect, _transform, Vec3::Zero(), kNoRotation);
    EffectApplier::ChangeEffectColor(player, BlockColor());
}

void Block::ResetRig() {
    if (playerModel && !playerModel->Destroyed()) playerModel->ResetRig();
}

void Block::Step(Vec3 nextPosition, float moveTime) {
    // Stops the previous step's sequence first, so that two tweens never drive the position
    // together.
    _moveTween.Kill();
    _moveTween = Sequence::Create(*this);
    if (IsMovable()) {
        // Appended before Animate, because BoneAnimator takes the sequence's length at that moment
        // as the duration of its bend.
        _moveTween.Append(TweenPosition(*_transform, nextPosition, moveTime).SetEase(Ease::Linear));
        if (playerModel) playerModel->Animate(_moveTween, nextPosition);
        _moveTween.Play();
    } else {
        // Frozen: the model still answers the swipe while the block stays in its cell.
        _moveTween.AppendCallback([] {});
        if (playerModel) playerModel->Animate(_moveTween, nextPosition);
    }
}

CollisionStrategy Block::OnBlocking(Entity* entity) {
    const Answer& answer = AnswerTo(entity, IsBlockWithValue(entity, _value));
    if (answer.blocking == CollisionStrategy::None &&
        HasFlag(Penetration(answer, IsFrozen()), PenetrationStrategy::Merge)) {
        // It comes in to merge (only blocks do): its number takes over this cell from the step on.
        _absorber = Ref<Block>(static_cast<Block*>(entity));
        CoverLabel(true);
    }
    return answer.blocking;
}

void Block::Update() {
    if (!_labelCovered) return;
    Block* absorber = _absorber.Get();
    // The engine moves the logical cell before the step is drawn, so a mover that was stopped
    // after all is found outside the cell on the first frame.
    if (!absorber || !absorber->IsActiveAndEnabled() || absorber->PositionInGrid() != PositionInGrid()) {
        _absorber = nullptr;
        CoverLabel(false);
    }
}

void Block::CoverLabel(bool covered) {
    _labelCovered = covered;
    if (text) text->SetAlpha(covered ? 0.0f : 1.0f);
}

PenetrationStrategy Block::OnPenetrated(Entity* entity) {
    const Answer& answer = AnswerTo(entity, IsBlockWithValue(entity, _value));
    if (answer.gain != Gain::None) static_cast<Block*>(entity)->Merge(GainOf(answer, _value));
    return Penetration(answer, IsFrozen());
}

void Block::Kill() {
    UpdateTrailTime(-1);
    TweenScale(*_transform, Vec3::Zero(), 0.2f).SetEase(Ease::OutBack).OnComplete([this] { Destroy(); });
}

void Block::Destroy() {
    if (!IsActiveAndEnabled()) return;
    UpdateTrailTime(-1);
    ResetRig();
    _absorber = nullptr;
    CoverLabel(false);
    ReturnToPool.Raise(*this);
}

}  // namespace cascade
