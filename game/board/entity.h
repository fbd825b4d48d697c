#pragma once

#include "engine/core/int2.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/tween/ease.h"
#include "game/board/rules.h"
#include "game/board/strategies.h"

namespace cascade {

/// Anything on the board. The swipe engine moves entities and asks them what happens when they
/// meet; each kind answers from the rules table (rules.h) and adds its own effects, so the engine
/// never needs to know what it is talking to.
class Entity : public Component {
public:
    /// What a template sets on every copy of an entity.
    struct TemplateData {
        bool isMovable = false;  ///< whether this kind slides with swipes
    };

    /// The kind, as the rules table knows it; None for an entity of no kind of the board's.
    EntityTypes Kind() const { return _kind; }

    /// Slides with swipes: the template says so and it is not frozen.
    bool IsMovable() const { return isMovable && !_frozen; }
    bool IsFrozen() const { return _frozen; }
    /// From now on the entity never moves in this level.
    void Freeze() { _frozen = true; }
    /// Only the block pool calls it, when a block comes back.
    void UnFreeze() { _frozen = false; }

    /// The logical cell; the engine advances it one cell per step.
    Int2 PositionInGrid() const { return _positionInGrid; }
    void SetPositionInGrid(Int2 cell) { _positionInGrid = cell; }

    /// Animates one step towards the world position `nextPosition` over `moveTime` seconds.
    virtual void Step(Vec3 nextPosition, float moveTime);
    /// Shrinks to nothing over a random part of `duration` (a quarter to all of it).
    virtual void Hide(float duration, Ease ease, float delay);
    /// Grows from nothing to full size over half to twice `duration`.
    virtual void Show(float duration, Ease ease, float delay);
    /// Asked when `entity` is about to move into this one's cell; `entity` may be null.
    virtual CollisionStrategy OnBlocking(Entity* entity) = 0;
    /// Asked when `entity` has moved into this one's cell; `entity` may be null.
    virtual PenetrationStrategy OnPenetrated(Entity* entity) = 0;
    /// Leaves the board during play.
    virtual void Kill();
    /// Leaves the board when it is cleared.
    virtual void Destroy();

    void ApplyTemplate(const TemplateData& data) { isMovable = data.isMovable; }

protected:
    Entity() = default;
    explicit Entity(EntityTypes kind) : _kind(kind) {}

    /// Whether the scene object is still there to animate.
    bool ObjectAlive() const;
    /// This kind's answer in the rules table to `mover` (null for none); `equalNumbers` whether
    /// the mover is a block of this entity's number.
    const Answer& AnswerTo(const Entity* mover, bool equalNumbers = false) const {
        return AnswerOf(_kind, MoverOf(mover ? mover->_kind : EntityTypes::None, equalNumbers));
    }

    bool isMovable = false;

private:
    EntityTypes _kind = EntityTypes::None;
    bool _frozen = false;
    Int2 _positionInGrid;
};

}  // namespace cascade
