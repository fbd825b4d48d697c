#pragma once

#include "engine/core/vector.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace cascade {

/// A soft dark ellipse on the ground under its object, which grounds things that stand on the
/// floor. It lies flat at the object's origin (or at a given ground height, growing fainter and
/// smaller as the object rises above it), scaled with the object.
class ContactShadow : public Renderer {
public:
    ContactShadow();

    /// Width (x) and depth (z) of the ellipse in the object's space.
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 size) { _size = size; }
    float Opacity() const { return _opacity; }
    void SetOpacity(float opacity) { _opacity = opacity; }
    /// Shifts the shadow on the ground (world units), away from the light.
    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 offset) { _offset = offset; }
    /// Lays the shadow on the plane y = height instead of at the object's origin.
    void SetGroundHeight(float height) { _ground = height, _hasGround = true; }
    void ClearGroundHeight() { _hasGround = false; }

    void Render(RenderContext& context) override;

protected:
    void OnRendererDisabled() override { _drawn.reset(); }

private:
    Vec2 _size{1, 1};
    float _opacity = 0.38f;
    Vec2 _offset;
    float _ground = 0;
    bool _hasGround = false;
    // The sized shadow of the last frame: the frame's batch draws from it after Render returns,
    // and the shared cache may drop it meanwhile. A pooled, hidden shadow keeps none.
    TexturePtr _drawn;
};

}  // namespace cascade
