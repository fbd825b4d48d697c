#pragma once

#include <vector>

#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace cascade {

class RenderContext;
class Scene;

/// Something that draws itself into the world each frame. Renderers are drawn in the order of
/// their sorting order first (lower first), then back to front by depth.
class Renderer : public Component {
public:
    /// Sorting orders of the layers under the things that stand on the board.
    static constexpr int kPlatformOrder = -30;
    static constexpr int kFloorOrder = -20;
    static constexpr int kShadowOrder = -10;
    static constexpr int kDefaultOrder = 0;

    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    /// Moves this renderer towards the camera in the back-to-front sort (world units), so that a
    /// label on a face draws after the face.
    float DepthBias() const { return _depthBias; }
    void SetDepthBias(float bias) { _depthBias = bias; }

    /// The material, possibly shared with other renderers. Mesh renderers draw with it;
    /// particles, trails and labels have looks of their own and leave it unused.
    const MaterialPtr& SharedMaterial() const { return _material; }
    void SetSharedMaterial(MaterialPtr material);
    /// This renderer's own material: the shared one is copied on first use, so that changes made
    /// through it stay on this renderer.
    Material& GetMaterial();

    /// Adds this frame's triangles.
    virtual void Render(RenderContext& context) = 0;

    /// The enabled renderers on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& AllEnabled();

protected:
    void OnEnable() final;
    void OnDisable() final;
    /// For renderers that need to know; the base keeps the list of enabled renderers.
    virtual void OnRendererEnabled() {}
    virtual void OnRendererDisabled() {}

private:
    MaterialPtr _material;
    bool _ownsMaterial = false;
    int _sortingOrder = kDefaultOrder;
    float _depthBias = 0;
    size_t _enabledIndex = 0;  // its place in the list of enabled renderers
};

}  // namespace cascade
