/*
 * Draws the world through RenderContext, then the overlays straight onto the device. An overlay
 * may add or remove overlays while it draws, so the list keeps its entries in place during that
 * pass: removals are only marked, additions wait in _added, and Render settles both afterwards.
 */
#include "engine/render/render_pipeline.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {

RenderPipeline::RenderPipeline(RenderDevice& device) : _device(&device), _context(device) {
    FlatShapeOptions flat;
    flat.enabled = device.PrefersFlatShapes();
    _context.SetFlatShapes(flat);
}

void RenderPipeline::DrawBackground(Color top, Color bottom) {
    Int2 size = _device->OutputSize();
    float w = float(size.x), h = float(size.y);
    Rgba8 t = Rgba8::From(top), b = Rgba8::From(bottom);
    // y runs upwards: the bottom colour sits on the corners at 0 and the top colour on those at h.
    DeviceVertex quad[4] = {{{0, 0}, b, {}}, {{w, 0}, b, {}}, {{w, h}, t, {}}, {{0, h}, t, {}}};
    static constexpr int32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    _device->DrawGeometry(quad, kIndices, kNoTexture, BlendMode::Opaque);
}

void RenderPipeline::RenderWorld(Scene& scene, const Camera& camera) {
    _context.Begin(camera);
    // The list must stay as it is during this walk: enabling a renderer may reallocate it, and
    // disabling one writes a null into it.
    for (Renderer* renderer : Renderer::AllEnabled()) {
        const Scene* owner = &renderer->GetGameObject().GetScene();
        if (owner == &scene || (_shared && owner == _shared)) renderer->Render(_context);
    }
    _context.Flush();
}

void RenderPipeline::Render(Scene& scene) {
    if (Camera* camera = Camera::MainIn(scene)) {
        RenderWorld(scene, *camera);
    } else {
        // No camera: the default background alone.
        _device->Clear(Camera::kDefaultBackgroundBottom);
        // The context is not touched on this path, so Stats keeps the numbers of the last world
        // drawn.
        DrawBackground(Camera::kDefaultBackgroundTop, Camera::kDefaultBackgroundBottom);
    }
    _drawingOverlays = true;
    for (Entry& entry : _overlays)
        if (!entry.removed && entry.draw) entry.draw(*_device);
    _drawingOverlays = false;
    std::erase_if(_overlays, [](const Entry& e) { return e.removed; });
    if (!_added.empty()) {
        for (Entry& entry : _added) _overlays.push_back(std::move(entry));
        _added.clear();
        // Stable, so equal orders stay in the order they were added. The newcomers first draw in
        // the next frame.
        std::stable_sort(_overlays.begin(), _overlays.end(),
                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
    }
}

PixelImage RenderPipeline::Capture(Scene& scene) {
    Render(scene);
    return _device->ReadPixels();
}

RenderPipeline::OverlayId RenderPipeline::AddOverlay(Overlay draw, int order) {
    OverlayId id = _nextId++;
    if (_drawingOverlays) {
        // Growing _overlays here could move the very function that is running.
        _added.push_back({id, order, std::move(draw)});
        return id;
    }
    _overlays.push_back({id, order, std::move(draw)});
    std::stable_sort(_overlays.begin(), _overlays.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    return id;
}

void RenderPipeline::RemoveOverlay(OverlayId id) {
    // Marked only: the overlay being drawn may be the one that goes.
    for (Entry& entry : _overlays)
        if (entry.id == id) entry.removed = true;
    // Render does not walk _added while overlays draw, so an entry added and removed in one pass
    // goes at once.
    std::erase_if(_added, [&](const Entry& e) { return e.id == id; });
    if (!_drawingOverlays) std::erase_if(_overlays, [](const Entry& e) { return e.removed; });
}

}  // namespace cascade
