#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector.h"
#include "engine/platform/render_device.h"
#include "engine/render/texture.h"

namespace cascade {

/// A corner of an effect's geometry in world space: position, colour, texture coordinate (v down).
struct EffectVertex {
    Vec3 position;
    Color color;
    Vec2 uv;
};

/// Triangles of a particle system or a trail, ready for the world's drawing pass.
struct EffectMesh {
    TexturePtr texture;  ///< none: a soft round dot (particles) or plain colour (trails)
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
