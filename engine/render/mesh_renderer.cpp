/*
 * Hands the mesh, its world matrix and its material to the context, and draws nothing if mesh or
 * material is missing.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/render_context.h"
#include "engine/scene/transform.h"

namespace cascade {

void MeshRenderer::Render(RenderContext& context) {
    const MaterialPtr& material = SharedMaterial();
    if (!_mesh || !material) return;
    context.DrawMesh(*_mesh, GetTransform().LocalToWorldMatrix(), *material, SortingOrder(), DepthBias());
}

}  // namespace cascade
