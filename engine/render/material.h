#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/platform/render_device.h"
#include "engine/render/texture.h"

namespace cascade {

/// How a surface looks: a colour, an optional texture with tiling, and how light falls on it.
/// Materials are shared by the renderers that use them.
struct Material {
    std::string name;
    Color color = Color::White();
    TexturePtr mainTexture;
    /// Texture repeats across the surface: (w, h) puts w by h copies over UVs 0..1.
    Vec2 mainTextureScale{1, 1};
    Vec2 mainTextureOffset{0, 0};
    /// Shaded by the scene light; unlit surfaces show their colour as it is.
    bool lit = true;
    BlendMode blend = BlendMode::Opaque;
    bool cullBackFaces = true;
    /// Strength of the soft highlight where the surface faces between the light and the eye.
    float specular = 0;
    float shininess = 24;
    /// Colour factor at the bottom of the mesh, rising to 1 at half its height: a darker foot.
    float bottomShade = 1;
    /// Added after lighting, for glowing things.
    Color emission = Color::Clear();

    Material() = default;
    explicit Material(Color c, std::string materialName = {}) : name(std::move(materialName)), color(c) {}
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(Color color, std::string name = {}) {
    return std::make_shared<Material>(color, std::move(name));
}

}  // namespace cascade
