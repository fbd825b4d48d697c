#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/platform/render_device.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace cascade {

class RectTransform;
class Shadow;

/// A corner of interface geometry: position, colour and texture coordinate (v down).
struct UIVertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

/// Triangles of one texture and blend mode.
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;

    uint32_t AddVertex(Vec2 position, Color color, Vec2 uv);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    /// An axis-aligned quad; uvMin goes with the lower-left corner, uvMax with the upper right.
    void AddQuad(Vec2 min, Vec2 max, Color color, Vec2 uvMin, Vec2 uvMax);
    void Append(const UIMesh& other);
    bool Empty() const { return indices.empty(); }
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    /// Covered area: the sum of the triangles' areas.
    float Area() const;
};

/// Geometry a graphic produces for one draw: a texture (none: plain white) and triangles.
struct UIBatch {
    TexturePtr texture;  ///< none: plain colour
    BlendMode blend = BlendMode::Alpha;
    UIMesh mesh;
};

/// Something drawn on a canvas. It describes itself as triangles in its rectangle's own space
/// (canvas units, pivot at the origin); the canvas drawing pass moves them to the screen.
class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    /// Whether the pointer can hit it. Decorations switch it off to let touches through.
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }
    virtual BlendMode Blend() const { return _blend; }
    void SetBlend(BlendMode b) { _blend = b; }

    /// The rectangle of this object, added if the object had none yet.
    RectTransform& GetRectTransform() const;

    /// The tint a Selectable applies on top of the colour (pressed, disabled); it fades over
    /// real time, so it works while the game is paused.
    void CrossFadeColor(Color target, float duration);
    Color Tint() const { return _tint; }
    /// The colour vertices get: colour times tint.
    Color DrawColor() const { return _color * _tint; }

    /// Appends what to draw, shadow first when the object has a Shadow.
    void Populate(std::vector<UIBatch>& out) const;
    /// Whether a point of the rectangle's own space counts as a hit (the rectangle by default).
    virtual bool HitTest(Vec2 localPoint) const;
    /// Whether Populate produces screen pixels already instead of the rectangle's own space.
    virtual bool GeometryInScreenSpace() const { return false; }

protected:
    void Update() override;
    /// The main geometry, in the rectangle's space.
    virtual void PopulateMesh(UIMesh& mesh) const;
    virtual TexturePtr MainTexture() const { return nullptr; }
    /// The shadow under the main geometry: by default the same geometry, moved and recoloured.
    virtual void PopulateShadow(const Shadow& shadow, std::vector<UIBatch>& out) const;

private:
    Color _color = Color::White();
    bool _raycastTarget = true;
    BlendMode _blend = BlendMode::Alpha;
    Color _tint = Color::White();
    Color _tintFrom = Color::White();
    Color _tintTo = Color::White();
    float _tintTime = 0;
    float _tintDuration = 0;
};

/// A soft shadow under an image (blurred, offset) or a crisp one under a text.
class Shadow final : public Component {
public:
    Color EffectColor() const { return _color; }
    void SetEffectColor(Color c) { _color = c; }
    /// Offset in canvas units; down and a little right by default, as light comes from the upper left.
    Vec2 EffectDistance() const { return _distance; }
    void SetEffectDistance(Vec2 d) { _distance = d; }
    /// Blur radius in canvas units (images only).
    float Softness() const { return _softness; }
    void SetSoftness(float s) { _softness = s; }
    /// Corner radius of the shadow's shape; below zero it follows the image (sliced: the sprite's
    /// border, otherwise half the shorter side, which suits round buttons).
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float r) { _cornerRadius = r; }

private:
    Color _color{0.05f, 0.07f, 0.15f, 0.35f};
    Vec2 _distance{4, -10};
    float _softness = 18;
    float _cornerRadius = -1;
};

}  // namespace cascade
