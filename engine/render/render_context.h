#pragma once

#include <span>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/platform/render_device.h"
#include "engine/render/background_layer.h"
#include "engine/render/bounds.h"
#include "engine/render/draw_batch.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/projection.h"
#include "engine/render/render_stats.h"
#include "engine/render/shading.h"

namespace cascade {

class Camera;

/// A corner of a world-space triangle for renderers that make their own geometry (labels,
/// trails, particles). Colours are drawn as given, unlit.
struct WorldVertex {
    Vec3 position;
    Color color = Color::White();
    Vec2 uv;
};

/// How the frame is drawn on a device that fills flat shapes faster than shaded ones.
struct FlatShapeOptions {
    bool enabled = false;
    /// Triangles whose corner colours differ by at most this (0..255 per channel) are filled
    /// with one colour.
    int uniformTolerance = 255;
    /// Textured quads that project to within this many pixels of an upright rectangle are
    /// copied as that rectangle.
    float rectangleTolerance = 1.5f;
};

/// Collects one frame of the world as screen triangles and draws them back to front. Every
/// renderer adds its pieces; each piece is culled, lit, clipped at the near plane and projected
/// here, sorted by sorting order and depth, and its own triangles sorted back to front, so
/// overlapping parts of a bent mesh come out right. The pieces wait in a DrawBatch and go out
/// over the BackgroundLayer. Buffers are kept between frames.
class RenderContext {
public:
    explicit RenderContext(RenderDevice& device);

    /// Starts a frame seen through `camera` onto the whole device, over the camera's background.
    void Begin(const Camera& camera);
    /// Sorts and draws everything added since Begin. The background and everything sorted below
    /// the shadows (platform, floor) is kept as a picture and reused while it stays the same.
    void Flush();

    const FlatShapeOptions& FlatShapes() const { return _flat; }
    void SetFlatShapes(const FlatShapeOptions& options) { _flat = options; }
    /// Whether the background and floor are kept between frames (on by default).
    void SetBaseLayerCache(bool enabled) { _background.SetCached(enabled); }

    RenderDevice& Device() const { return *_device; }
    const Camera& GetCamera() const { return *_camera; }
    Vec3 CameraPosition() const { return _projection.CameraPosition(); }
    Vec3 CameraForward() const { return _projection.CameraForward(); }
    Vec2 OutputSize() const { return _projection.Output(); }
    /// Depth of a world point along the camera's forward axis.
    float Depth(Vec3 world) const { return _projection.Depth(world); }
    /// Screen pixels covered by one world unit at a depth.
    float PixelsPerUnit(float depth) const { return _projection.PixelsPerUnit(depth); }
    /// The device pixel of a world point (origin bottom left); false when it is behind the near plane.
    bool ProjectToScreen(Vec3 world, Vec2& pixel) const { return _projection.ProjectToScreen(world, pixel); }
    /// Whether any of a world box can be in view.
    bool IsVisible(const Bounds& worldBounds) const { return _projection.IsVisible(worldBounds); }

    /// A mesh in its object's space, lit unless its material says otherwise.
    void DrawMesh(const Mesh& mesh, const Mat4& localToWorld, const Material& material, int sortingOrder = 0,
                  float depthBias = 0);
    /// A mesh whose vertices are already in world space (a skinned mesh after skinning).
    void DrawMeshWorld(const Mesh& mesh, std::span<const Vec3> worldPositions,
                       std::span<const Vec3> worldNormals, const Material& material, int sortingOrder = 0,
                       float depthBias = 0);
    /// Unlit world triangles, three indices each. A textured quad (four corners, six indices) may be
    /// copied as an upright rectangle on devices that prefer it, when it projects to within
    /// `rectangleTolerance` pixels of one (below 0: the context's default).
    void DrawTriangles(std::span<const WorldVertex> vertices, std::span<const uint32_t> indices,
                       Texture* texture, BlendMode blend, int sortingOrder = 0, float depthBias = 0,
                       bool cullBackFaces = false, float rectangleTolerance = -1);

    const RenderStats& Stats() const { return _stats; }

private:
    void DrawShaded(const Mesh& mesh, const Material& material, int sortingOrder, float depth);
    // Adds the triangles of _source with the given indices to the current piece.
    void EmitTriangles(std::span<const uint32_t> indices, bool cull, bool tiled);
    // A face of a tiled texture, cut at the texture's edges.
    void EmitTiled(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool cull);
    void EmitPolygon(const detail::ClipPolygon& polygon, int count, bool cull);
    int32_t EmitVertex(const ClipVertex& v);
    // A quad of screen points that is (nearly) an upright rectangle becomes a rectangle piece.
    bool TryRectangle(const Vec2* screen, const ClipVertex* corners, float tolerance);

    RenderDevice* _device;
    const Camera* _camera = nullptr;
    Projection _projection;
    FlatShapeOptions _flat;
    // Per piece scratch.
    std::vector<Vec3> _worldPositions;
    std::vector<Vec3> _worldNormals;
    std::vector<ClipVertex> _source;
    std::vector<int32_t> _emitted;
    // Per frame.
    DrawBatch _batch;
    BackgroundLayer _background;
    RenderStats _stats;
};

}  // namespace cascade
