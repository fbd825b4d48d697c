#pragma once

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/platform/render_device.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/ui_scene.h"

namespace cascade {

class Scene;

/// Draws the interface onto a render device, after the world: every canvas of a scene in its
/// order (masks are already cut into the triangles). On a device that prefers flat shapes the
/// upright quads of one colour (most of an interface) are copied as rectangles. A
/// texture drawn noticeably smaller than it is comes from a copy filtered down to about its size
/// on screen (in steps of a quarter octave), made once and kept while the texture lives: the
/// renderers sample without mipmaps, so a shrunken icon would otherwise break up into jagged
/// texels.
class UIRenderer {
public:
    /// What the last Draw cost.
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int rectangles = 0;   ///< upright quads copied as rectangles
        int downsampled = 0;  ///< commands drawn from a smaller copy of their texture
    };

    /// The scene's whole interface.
    void Draw(const Scene& scene, RenderDevice& device);
    void Draw(const UIDrawList& list, RenderDevice& device);
    const Stats& LastStats() const { return _stats; }

    /// Draws the scene's interface as an overlay of the pipeline from now on, so that the frame
    /// loop's render hook (pipeline.Render) draws the world and then the interface.
    static RenderPipeline::OverlayId Attach(RenderPipeline& pipeline, const Scene& scene, int order = 0);
    /// The same for whichever scene `scene()` names at each frame (the active one of a loader).
    static RenderPipeline::OverlayId Attach(RenderPipeline& pipeline, std::function<const Scene&()> scene,
                                            int order = 0);

private:
    struct Copies {
        std::weak_ptr<Texture> source;
        uint64_t version = 0;
        std::map<int, TexturePtr> bySteps;  // quarter octaves smaller than the source
    };
    /// The texture to draw for `texelsPerPixel` texels of `texture` on every screen pixel.
    Texture* Level(const TexturePtr& texture, float texelsPerPixel);

    std::unordered_map<const Texture*, Copies> _copies;
    std::vector<DeviceVertex> _vertices;
    std::vector<int32_t> _indices;
    Stats _stats;
};

}  // namespace cascade
