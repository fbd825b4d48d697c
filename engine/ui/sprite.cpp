/*
 * Wraps a texture as a sprite and maps fractions of its texel rectangle to texture coordinates.
 */
#include "engine/ui/sprite.h"

namespace cascade {

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, std::string name, float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->textureRect = {0, 0, float(texture->Width()), float(texture->Height())};
    sprite->texture = std::move(texture);
    sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    return sprite;
}

Vec2 Sprite::Uv(Vec2 f) const {
    if (!texture) return f;
    float w = float(texture->Width()), h = float(texture->Height());
    float x = textureRect.x + textureRect.width * f.x;
    float y = textureRect.y + textureRect.height * f.y;
    // Flipped because texels count upwards here: in a texture 100 high, y = 25 gives v = 0.75.
    return {x / w, 1.0f - y / h};
}

}  // namespace cascade
