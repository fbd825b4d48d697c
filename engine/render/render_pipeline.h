#pragma once

#include <functional>
#include <vector>

#include "engine/platform/render_device.h"
#include "engine/render/render_context.h"

namespace cascade {

class Camera;
class Scene;

/// Draws a frame: the background and the world through the scene's main camera, then the
/// overlays (the interface, debug views) in their order. The app hands Render to the frame loop:
///     loop.SetRenderer([&] { pipeline.Render(scene); });
class RenderPipeline {
public:
    using Overlay = std::function<void(RenderDevice&)>;
    using OverlayId = int;

    explicit RenderPipeline(RenderDevice& device);
    RenderPipeline(const RenderPipeline&) = delete;  // overlays point into the app
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    RenderDevice& Device() const { return *_device; }

    /// One frame of the scene, not yet presented (the backend presents).
    void Render(Scene& scene);
    /// The world as one camera sees it, over the background; no overlays.
    void RenderWorld(Scene& scene, const Camera& camera);
    /// A scene whose renderers are drawn with every scene this pipeline renders, seen through that
    /// scene's camera: the scene of objects kept across scene loads. nullptr draws one scene only.
    void SetSharedScene(Scene* scene) { _shared = scene; }
    Scene* SharedScene() const { return _shared; }
    /// Renders a frame and reads it back (screenshots, tests).
    PixelImage Capture(Scene& scene);

    /// Draws after the world, lower orders first, equal orders in the order they were added.
    OverlayId AddOverlay(Overlay draw, int order = 0);
    void RemoveOverlay(OverlayId id);

    const RenderStats& Stats() const { return _context.Stats(); }
    /// The world's drawing, for its settings (flat shapes on software renderers, the layer cache).
    RenderContext& Context() { return _context; }

private:
    struct Entry {
        OverlayId id;
        int order;
        Overlay draw;
        bool removed = false;
    };
    void DrawBackground(Color top, Color bottom);

    RenderDevice* _device;
    Scene* _shared = nullptr;
    RenderContext _context;
    std::vector<Entry> _overlays;
    std::vector<Entry> _added;  // added while the overlays draw; joins after
    OverlayId _nextId = 1;
    bool _drawingOverlays = false;
};

}  // namespace cascade
