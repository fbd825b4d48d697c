#pragma once

#include <vector>

#include "engine/platform/render_device.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/ui_scene.h"

namespace cascade {

class Scene;

/// Draws the interface onto a render device, after the world: every canvas of a scene in its
/// order, each command one call of the device (masks are already cut into the triangles).
class UIRenderer {
public:
    /// What the last Draw cost.
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
    };

    /// The scene's whole interface.
    void Draw(const Scene& scene, RenderDevice& device);
    void Draw(const UIDrawList& list, RenderDevice& device);
    const Stats& LastStats() const { return _stats; }

    /// Draws the scene's interface as an overlay of the pipeline from now on, so that the frame
    /// loop's render hook (pipeline.Render) draws the world and then the interface.
    static RenderPipeline::OverlayId Attach(RenderPipeline& pipeline, const Scene& scene, int order = 0);

private:
    std::vector<DeviceVertex> _vertices;
    std::vector<int32_t> _indices;
    Stats _stats;
};

}  // namespace cascade
