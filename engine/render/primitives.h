#pragma once

#include "engine/render/mesh.h"

namespace cascade {

/// A box with sharp edges around `center`, flat-shaded faces.
MeshPtr MakeBox(Vec3 size, Vec3 center = {});

struct RoundedBoxShape {
    Vec3 size = Vec3::One();
    float radius = 0.15f;        ///< of the rounded edges and corners, clamped to half the smallest side
    int bevelSegments = 3;       ///< steps around each rounded edge, per face
    int bevelSegmentsY = 0;      ///< the steps of the sides' cuts up y, where they differ (0: bevelSegments)
    Int2 sideSegments{1, 1};     ///< extra cuts of the flat parts: x/z across, y up the sides
    Vec3 center;                 ///< of the box in the mesh's space
};
/// A box with rounded edges and smooth normals; y cuts let a skinned box bend smoothly.
MeshPtr MakeRoundedBox(const RoundedBoxShape& shape);
/// The length of one step round a rounded edge of the shape (each face takes an eighth of a turn
/// in `bevelSegments` steps): the detail a shape with fewer steps gives up, in the mesh's units.
float BevelStepLength(const RoundedBoxShape& shape);
/// Screen pixels per world unit below which the shape with one bevel step fewer looks the same
/// as the shape: a step then spans under kSameLookBevelStepPixels on screen, and the coarser
/// rounding stays within about a pixel of the finer one (SkinnedMeshRenderer::SetCoarseMesh).
inline constexpr float kSameLookBevelStepPixels = 3;
float CoarseBevelBelow(const RoundedBoxShape& shape);

/// A flat rectangle in the x-z plane facing up, `segments` cells each way, UVs 0..1.
MeshPtr MakePlane(Vec2 size, Int2 segments = {1, 1});
/// A rectangle in the x-y plane facing -z (towards a camera looking along +z), UVs 0..1 with
/// v = 0 at the top: the shape of a text label or a sprite.
MeshPtr MakeQuad(Vec2 size);
/// A flat ring in the x-z plane facing up.
MeshPtr MakeRing(float innerRadius, float outerRadius, int segments = 48);
/// A cylinder standing on the x-z plane around the y axis, from 0 to `height`.
MeshPtr MakeCylinder(float radius, float height, int segments = 32);
/// A UV sphere around the origin.
MeshPtr MakeSphere(float radius, int segments = 24, int rings = 16);

}  // namespace cascade
