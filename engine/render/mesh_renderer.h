#pragma once

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace cascade {

/// Draws a mesh at its object's transform with a material.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material) : _mesh(std::move(mesh)), _material(std::move(material)) {}

    const MeshPtr& GetMesh() const { return _mesh; }
    void SetMesh(MeshPtr mesh) { _mesh = std::move(mesh); }
    /// The material, possibly shared with other renderers.
    const MaterialPtr& SharedMaterial() const { return _material; }
    void SetSharedMaterial(MaterialPtr material) { _material = std::move(material); }
    /// This renderer's own material: the shared one is copied on first use, so that changes made
    /// through it stay on this renderer.
    Material& GetMaterial();

    void Render(RenderContext& context) override;

private:
    MeshPtr _mesh;
    MaterialPtr _material;
    bool _ownsMaterial = false;
};

}  // namespace cascade
