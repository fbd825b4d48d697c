#include "engine/render/mesh_renderer.h"

#include "engine/render/render_context.h"
#include "engine/scene/transform.h"

namespace cascade {

Material& MeshRenderer::GetMaterial() {
    if (!_material) {
        _material = std::make_shared<Material>();
        _ownsMaterial = true;
    } else if (!_ownsMaterial || _material.use_count() > 1) {
        _material = std::make_shared<Material>(*_material);
        _ownsMaterial = true;
    }
    return *_material;
}

void MeshRenderer::Render(RenderContext& context) {
    if (!_mesh || !_material) return;
    context.DrawMesh(*_mesh, GetTransform().LocalToWorldMatrix(), *_material, SortingOrder(), DepthBias());
}

}  // namespace cascade
