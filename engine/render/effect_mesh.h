#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector.h"
#include "engine/render/bitmap.h"

namespace cascade {

/// A corner of an effect's geometry in world space: position, colour, texture coordinate (v down).
struct EffectVertex {
    Vec3 position;
    Color color;
    Vec2 uv;
};

/// Triangles of a particle system or a trail, ready for the world's drawing pass.
struct EffectMesh {
    std::shared_ptr<const Bitmap> texture;  ///< none: the drawing backend's soft round dot
    BlendMode blend = BlendMode::Alpha;
    std::vector<EffectVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }
};

}  // namespace cascade
