#pragma once

#include "engine/core/color.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/tween/sequence.h"

namespace cascade {

class SkinnedMeshRenderer;

/// The visible model of a sliding entity: coloured, and animated along each step.
class MoveAnimator : public Component {
public:
    /// The model's skinned renderer, if it has one.
    virtual SkinnedMeshRenderer* Renderer() const { return nullptr; }
    /// Adds the model's animation of one step to `sequence`, which already holds the entity's
    /// own movement towards the world position `nextPosition`.
    virtual void Animate(Sequence sequence, Vec3 nextPosition) = 0;
    /// Colours the model.
    virtual void SetColor(Color material) = 0;
    /// Back to the rest pose, with the accumulated bend forgotten.
    virtual void ResetRig() = 0;
};

}  // namespace cascade
