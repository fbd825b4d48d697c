#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/render_device.h"
#include "engine/render/render_context.h"
#include "engine/render/texture.h"

namespace cascade {

/// A corner of an effect's geometry in world space: position, colour, texture coordinate (v down).
using EffectVertex = WorldVertex;

/// Triangles of a particle system or a trail, as handed to the world's drawing.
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
