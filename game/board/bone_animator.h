#pragma once

#include <vector>

#include "engine/core/quat.h"
#include "engine/render/material.h"
#include "game/board/move_animator.h"

namespace cascade {

class Transform;

/// Bends a rigged model along its entity's steps: more with every cell it keeps sliding, then a
/// small recoil the other way and a springy return to the rest pose.
class BoneAnimator final : public MoveAnimator {
public:
    /// One bone of the rig and its bend.
    struct Bone {
        Transform* bone = nullptr;
        Vec3 anglePerCell;  ///< degrees; x is how much the bend grows per step
        Vec3 maxAngle;      ///< degrees; x is the largest bend in absolute value
        Quat defaultQuaternion;
        Vec3 defaultAngle;  ///< the rest rotation, recorded on the first frame
        Vec3 currentAngle;  ///< x is the bend of the last step
    };

    std::vector<Bone> bones;

    SkinnedMeshRenderer* Renderer() const override { return _renderer; }
    void SetRenderer(SkinnedMeshRenderer* renderer) { _renderer = renderer; }

    void Animate(Sequence sequence, Vec3 nextPosition) override;
    void SetColor(Color material) override;
    void ResetRig() override;

    /// `angle`, or `maxAngle` with the sign of `angle` when it is larger in absolute value.
    static float ClampAbs(float angle, float maxAngle);

protected:
    void Awake() override;
    void Start() override;

private:
    /// The rest pose is taken once; a model used before its first frame takes it at first use.
    void RecordRestPose();

    SkinnedMeshRenderer* _renderer = nullptr;
    bool _restRecorded = false;
};

}  // namespace cascade
