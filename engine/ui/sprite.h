#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/rect.h"
#include "engine/render/texture.h"

namespace cascade {

/// A picture cut from a texture: the texel rectangle it uses, the border that stays unscaled when
/// the sprite is drawn sliced, and how many texels make one canvas unit.
struct Sprite {
    std::string name;
    TexturePtr texture;
    /// Texels of the texture, origin at its lower left (y up, like the interface).
    Rect textureRect;
    /// Left, bottom, right, top border in texels, for sliced drawing.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    float pixelsPerUnit = 1;

    /// A sprite covering a whole texture.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = {},
                                               float pixelsPerUnit = 1);
    bool HasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
    /// Size in canvas units when drawn at its native size.
    Vec2 NativeSize() const { return textureRect.Size() / pixelsPerUnit; }
    /// Texture coordinate (0..1, v down as textures store rows) of a point of the texel rectangle
    /// given as fractions (0..1, y up).
    Vec2 Uv(Vec2 fraction) const;
};

}  // namespace cascade
