#pragma once

#include <deque>
#include <memory>

#include "engine/render/effect_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/min_max_curve.h"
#include "engine/render/renderer.h"

namespace cascade {

/// A ribbon left behind a moving object. While emitting, it drops a point whenever the object
/// has moved MinVertexDistance from the last one; each point lives Time seconds (game time), so
/// the ribbon shrinks back to the object when it stops. Width and colour run along the ribbon's
/// length from the object (0) to the tail (1). It is drawn as a strip facing the camera.
class TrailRenderer final : public Renderer {
public:
    struct Point {
        Vec3 position;
        float birth = 0;  ///< on the trail's own clock
    };

    /// Seconds a point lives.
    float GetTime() const { return _time; }
    void SetTime(float seconds) { _time = seconds; }
    float MinVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float d) { _minVertexDistance = d > 0 ? d : 0; }
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool on) { _emitting = on; }

    /// Width along the length: the curve (0 at the object, 1 at the tail) times the multiplier.
    float WidthMultiplier() const { return _widthMultiplier; }
    void SetWidthMultiplier(float m) { _widthMultiplier = m; }
    void SetWidthCurve(Curve curve) { _widthCurve = std::move(curve); }
    /// A width going straight from `start` at the object to `end` at the tail.
    void SetWidth(float start, float end);
    float WidthAt(float t) const;

    const Gradient& ColorGradient() const { return _gradient; }
    void SetColorGradient(Gradient g) { _gradient = std::move(g); }

    /// Stretched along the ribbon (u from the object to the tail); none: plain colour.
    const TexturePtr& GetTexture() const { return _texture; }
    void SetTexture(TexturePtr texture) { _texture = std::move(texture); }
    BlendMode Blend() const { return _blend; }
    void SetBlend(BlendMode b) { _blend = b; }

    /// Removes every point; the ribbon starts afresh from where the object is.
    void Clear();
    /// Points from the oldest to the newest (the object's own position is added when drawing).
    const std::deque<Point>& Points() const { return _points; }
    /// Total length of the ribbon in world units, the object's position included.
    float Length() const;

    /// The ribbon's triangles in world space, facing a camera at `cameraPosition`.
    void BuildStrip(Vec3 cameraPosition, EffectMesh& out) const;

    /// Advances the trail by dt seconds: ages points, drops a new one if the object moved.
    void Step(float dt);

    /// Adds the ribbon to the frame, facing the camera.
    void Render(RenderContext& context) override;

protected:
    void OnRendererEnabled() override;
    void LateUpdate() override;

private:
    /// Ribbon points from the object (first) to the tail, the tail cut where it is dying.
    std::vector<Vec3> Ribbon() const;

    float _time = 0.5f;
    float _minVertexDistance = 0.1f;
    bool _emitting = true;
    float _widthMultiplier = 1;
    Curve _widthCurve;
    Gradient _gradient;
    TexturePtr _texture;
    BlendMode _blend = BlendMode::Alpha;

    std::deque<Point> _points;
    float _clock = 0;
    EffectMesh _scratch;
};

}  // namespace cascade
