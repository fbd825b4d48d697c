#include "engine/ui/ui_renderer.h"

#include <memory>

#include "engine/scene/scene.h"

namespace cascade {

void UIRenderer::Draw(const Scene& scene, RenderDevice& device) {
    Draw(BuildUIDrawList(scene), device);
}

void UIRenderer::Draw(const UIDrawList& list, RenderDevice& device) {
    _stats = {};
    for (const UIDrawCommand& command : list.commands) {
        if (command.indices.empty()) continue;
        TextureId texture = command.texture ? command.texture->Handle(device) : kNoTexture;
        if (command.texture && texture == kNoTexture) continue;  // refused by the device: draw nothing
        _vertices.clear();
        _vertices.reserve(command.vertices.size());
        for (const UIVertex& v : command.vertices)
            _vertices.push_back({v.position, Rgba8::From(v.color), v.uv});
        _indices.assign(command.indices.begin(), command.indices.end());
        device.DrawGeometry(_vertices, _indices, texture, command.blend);
        ++_stats.drawCalls;
        _stats.triangles += int(_indices.size() / 3);
    }
}

RenderPipeline::OverlayId UIRenderer::Attach(RenderPipeline& pipeline, const Scene& scene, int order) {
    auto renderer = std::make_shared<UIRenderer>();
    return pipeline.AddOverlay([renderer, &scene](RenderDevice& device) { renderer->Draw(scene, device); },
                               order);
}

}  // namespace cascade
