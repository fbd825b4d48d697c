#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/platform/pixel_image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/projection.h"

namespace cascade::detail {

/// Lights a mesh's vertices, placed in the world at `worldPositions` (with `worldNormals`, or
/// facing up when there are fewer of them), by the world's light and `material`, and takes them
/// to clip space.
void Shade(const Mesh& mesh, const Material& material, std::span<const Vec3> worldPositions,
           std::span<const Vec3> worldNormals, const Projection& projection, std::vector<ClipVertex>& out);

/// The one colour a triangle is filled with on a device that prefers flat shapes, and how far its
/// corners stray from it (0..255 per channel).
struct FlatColor {
    Rgba8 color;
    int spread = 0;
};
/// One flat colour per triangle of `indices` into `vertices`; the two halves of a quad share one.
void PlanFlatColors(std::span<const ClipVertex> vertices, std::span<const uint32_t> indices,
                    std::vector<FlatColor>& out);
/// How far three colours lie apart: the widest spread of any channel, 0..255.
int ColorSpread(const Color& a, const Color& b, const Color& c);

}  // namespace cascade::detail
