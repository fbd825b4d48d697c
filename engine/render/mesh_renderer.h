#pragma once

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace cascade {

/// Draws a mesh at its object's transform with a material.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material) : _mesh(std::move(mesh)) {
        SetSharedMaterial(std::move(material));
    }

    const MeshPtr& GetMesh() const { return _mesh; }
    void SetMesh(MeshPtr mesh) { _mesh = std::move(mesh); }
    void Render(RenderContext& context) override;

private:
    MeshPtr _mesh;
};

}  // namespace cascade
