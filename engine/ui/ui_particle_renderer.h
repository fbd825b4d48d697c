#pragma once

#include "engine/ui/graphic.h"

namespace cascade {

class ParticleSystem;

/// Draws the particle system on the same object inside the interface, in its place among the
/// canvas's graphics. Particle units become screen pixels through Scale (the canvas scale is not
/// applied on top, so a scale of screenHeight / referenceHeight x 100 makes one particle unit
/// 100 reference pixels). Particles are drawn relative to the object, facing the screen; the
/// system should simulate in local space. While this renderer is enabled the world does not draw
/// the system.
class UIParticleRenderer final : public Graphic {
public:
    UIParticleRenderer() { SetRaycastTarget(false); }

    float Scale() const { return _scale; }
    void SetScale(float scale) { _scale = scale; }

    bool GeometryInScreenSpace() const override { return true; }
    /// The particle system's own blend.
    BlendMode Blend() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void PopulateMesh(UIMesh& mesh) const override;
    TexturePtr MainTexture() const override;

private:
    ParticleSystem* System() const;
    float _scale = 100;
};

}  // namespace cascade
