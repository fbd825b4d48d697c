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
/// PlanFlatColors a triangle at a time, the colour worked out only for triangles asked for, so
/// that the faces culled on the way (about half of a closed mesh) cost the pairing alone.
class FlatColorPlanner {
public:
    FlatColorPlanner(std::span<const ClipVertex> vertices, std::span<const uint32_t> indices)
        : _vertices(vertices), _indices(indices), _count(indices.size() / 3) {}
    /// Triangle t's colour, as PlanFlatColors gives it; t must not go down from one call to the next.
    const FlatColor& At(size_t t);

private:
    std::span<const ClipVertex> _vertices;
    std::span<const uint32_t> _indices;
    size_t _count;
    size_t _groupEnd = 0;  // the triangles [start, end) of the group last found share a colour
    uint32_t _corners[4] = {0, 0, 0, 0};
    int _unique = 0;
    bool _known = false;
    FlatColor _color;
};
/// How far three colours lie apart: the widest spread of any channel, 0..255.
int ColorSpread(const Color& a, const Color& b, const Color& c);

}  // namespace cascade::detail
