/*
 * Adds a rig's bend, recoil and return to a sequence the caller has begun, and recolours the rig
 * through shared tinted materials. Every pose is computed from the recorded rest angles, so these
 * must be taken before a bone is first turned; Animate and ResetRig therefore record them if Start
 * has not.
 */
#include "game/board/bone_animator.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "game/board/board_materials.h"

namespace cascade {

// With a limit of 25, an angle of -30 becomes -25 and 20 stays 20.
float BoneAnimator::ClampAbs(float angle, float maxAngle) {
    if (std::fabs(angle) <= std::fabs(maxAngle)) return angle;
    return angle < 0 ? -maxAngle : maxAngle;
}

void BoneAnimator::Awake() {
    if (!_renderer) _renderer = GetGameObject().GetComponentInChildren<SkinnedMeshRenderer>(true);
}

void BoneAnimator::Start() {
    RecordRestPose();
}

void BoneAnimator::RecordRestPose() {
    if (_restRecorded) return;
    _restRecorded = true;
    for (Bone& b : bones) {
        if (!b.bone) continue;
        b.defaultAngle = b.bone->LocalEulerAngles();
        b.currentAngle = b.defaultAngle;
    }
}

void BoneAnimator::SetColor(Color material) {
    if (!_renderer) _renderer = GetGameObject().GetComponentInChildren<SkinnedMeshRenderer>(true);
    if (_renderer) _renderer->SetSharedMaterial(TintedMaterial(_renderer->SharedMaterial(), material));
}

void BoneAnimator::ResetRig() {
    RecordRestPose();
    for (Bone& b : bones) {
        if (b.bone) b.bone->SetLocalEulerAngles(b.defaultAngle);
        b.currentAngle = b.defaultAngle;
    }
}

void BoneAnimator::Animate(Sequence sequence, Vec3 nextPosition) {
    RecordRestPose();
    // Read before anything is joined: this is the length of what the caller has appended, such as
    // the block's move.
    const float d = sequence.Duration(false);
    Transform* parent = GetTransform().Parent();
    Vec3 from = parent ? parent->Position() : GetTransform().Position();
    Vec3 dir = (nextPosition - from).Normalized();
    // The axes are swapped to tilt along the movement: a step towards +x gives v = (0, 0, 1) and
    // turns the bone about z only.
    Vec3 v{dir.z, 0, dir.x};

    // The bend, with the entity's own movement.
    for (Bone& b : bones) {
        // Builds on the previous call's bend: from 0, with 10 per cell and a limit of 25,
        // successive steps give 10, 20, 25.
        float h = ClampAbs(b.anglePerCell.x + b.currentAngle.x, b.maxAngle.x);
        b.currentAngle.x = h;
        if (!b.bone) continue;
        Vec3 bent{b.defaultAngle.x - h * v.x, b.defaultAngle.y, b.defaultAngle.z + h * v.z};
        sequence.Join(TweenLocalRotation(*b.bone, bent, d));
    }
    sequence.AppendCallback([] {});
    // A small recoil the other way once the movement has played.
    for (Bone& b : bones) {
        // Drawn before the null check, so the number of random draws depends on the bone count
        // alone.
        float k = Random::Range(3.0f, 5.0f);
        if (!b.bone) continue;
        Vec3 recoil{b.defaultAngle.x + k * v.x, b.defaultAngle.y, b.defaultAngle.z - k * v.z};
        sequence.Join(TweenLocalRotation(*b.bone, recoil, 0.1f));
    }
    sequence.AppendCallback([] {});
    // And a springy return to rest.
    for (Bone& b : bones) {
        float k = Random::Range(0.75f, 1.25f);
        if (!b.bone) continue;
        sequence.Join(TweenLocalRotation(*b.bone, b.defaultAngle, k * 0.2f).SetEase(Ease::OutBack));
    }
}

}  // namespace cascade
