#pragma once

#include "engine/render/mesh.h"

namespace cascade {

/// A box with sharp edges around `center`, flat-shaded faces.
MeshPtr MakeBox(Vec3 size, Vec3 center = {});

struct RoundedBoxShape {
    Vec3 size = Vec3::One();
    float radius = 0.15f;        ///< of the rounded edges and corners, clamped to half the smallest side
    int bevelSegments = 3;       ///< steps around each rounded edge, per face
    Int2 sideSegments{1, 1};     ///< extra cuts of the flat parts: x/z across, y up the sides
    Vec3 center;                 ///< of the box in the mesh's space
};
/// A box with rounded edges and smooth normals; y cuts let a skinned box bend smoothly.
MeshPtr MakeRoundedBox(const RoundedBoxShape& shape);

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
