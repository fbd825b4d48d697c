#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/tween/sequence.h"
#include "game/board/entity.h"
#include "game/levels/palette.h"
#include "engine/scene/ref.h"
#include "game/levels/settings.h"

namespace cascade {

class EffectManager;
class MoveAnimator;
class TextMesh;
class TrailRenderer;
class Transform;

/// A numbered block, the only entity that merges: one that slides into a standing block of its
/// own value absorbs it and grows by one. Its value shows on its label, as it is or as a power of
/// two, and picks its colour from the palette.
class Block final : public Entity {
public:
    struct TemplateData : Entity::TemplateData {
        std::string bossEffect;        ///< played on the block that finishes a boss level
        std::vector<Color> materials;  ///< the palette's block colours
        std::string currentEffect;     ///< the death effect chosen in the settings
    };

    Block() : Entity(EntityTypes::Block) {}

    /// Raised by Destroy(); the block pool takes the block back.
    Event<Block&> ReturnToPool;

    TrailRenderer* trail = nullptr;
    MoveAnimator* playerModel = nullptr;
    TextMesh* text = nullptr;
    std::string bossEffect;
    std::vector<Color> materials;
    std::string currentEffect;

    void ApplyTemplate(const TemplateData& data);

    int32_t Value() const { return _value; }
    /// Stores the value and refreshes the colour, the trail and the label.
    void SetValue(int32_t value);
    /// The colour of the value's material.
    Color BlockColor() const { return GetMaterial(); }
    /// The palette colour of the value: values 1, 2, … take the colours in turn, wrapping round;
    /// values of 0 or less the first. White when the palette has no colours.
    Color GetMaterial() const;

    void SetTrail(Color color);
    /// A positive time clears the trail and lets it emit that many seconds long; otherwise off.
    void UpdateTrailTime(float time);
    /// Plain numbers, or powers of two in the Like2048 mode; refreshes the block.
    void ChangeGameMode(GameMode gameMode);
    /// The palette's colours without a refresh.
    void SetMaterialsLinks(const BlockColors& colors) { materials = colors.Materials(); }
    /// The palette's colours, with the model and the trail recoloured.
    void SetMaterials(const BlockColors& colors);
    void SetEffectManager(EffectManager* effectManager) { _effectManager = effectManager; }
    EffectManager* GetEffectManager() const { return _effectManager; }
    void SetEffect(std::string effectName) { currentEffect = std::move(effectName); }

    /// Plays the death effect on the block and adds `value`, held at the 32-bit limits.
    void Merge(int32_t value);
    /// Plays the death effect where the block stands, not attached to it.
    void PlayEffectInPos();
    /// Plays the boss effect on the block, in the block's colour.
    void PlayBossEffect();
    void ResetRig();
    /// The label's text as the game mode formats the value.
    std::string ValueText() const { return _valueToString ? _valueToString() : std::string(); }

    void Step(Vec3 nextPosition, float moveTime) override;
    CollisionStrategy OnBlocking(Entity* entity) override;
    PenetrationStrategy OnPenetrated(Entity* entity) override;
    /// Shrinks away, then goes back to its pool.
    void Kill() override;
    /// Back to the pool, once: an inactive block does nothing.
    void Destroy() override;

    /// Whether the label is hidden because an equal block is sliding in to absorb this one.
    bool LabelCovered() const { return _labelCovered; }

protected:
    void Awake() override;
    void Update() override;

private:
    /// Hides the label while `_absorber` shares or enters this block's cell, so the two numbers
    /// never show side by side in the one cell; shows it again otherwise.
    void CoverLabel(bool covered);

    int32_t _value = 0;
    Ref<Block> _absorber;
    bool _labelCovered = false;
    Transform* _transform = nullptr;
    Sequence _moveTween;
    EffectManager* _effectManager = nullptr;
    std::function<std::string()> _valueToString;
};

/// Whether `entity` is a block of value `value`.
inline bool IsBlockWithValue(const Entity* entity, int32_t value) {
    return entity && entity->Kind() == EntityTypes::Block &&
           static_cast<const Block*>(entity)->Value() == value;
}

/// The label of a value: its decimal text, or in the Like2048 mode that of 2 to its power.
std::string FormatBlockValue(int32_t value, GameMode gameMode);

}  // namespace cascade
