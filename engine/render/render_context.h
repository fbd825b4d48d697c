#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/platform/render_device.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace cascade {

class Camera;

/// A corner of a world-space triangle for renderers that make their own geometry (labels,
/// trails, particles). Colours are drawn as given, unlit.
struct WorldVertex {
    Vec3 position;
    Color color = Color::White();
    Vec2 uv;
};

/// What the last frame cost.
struct RenderStats {
    int items = 0;            ///< meshes, labels and other pieces drawn
    int culledItems = 0;      ///< pieces wholly outside the view
    int triangles = 0;        ///< triangles handed to the device
    int rectangles = 0;       ///< upright textured quads copied as rectangles
    int backFaces = 0;        ///< triangles dropped as facing away
    int drawCalls = 0;
    bool baseLayerReused = false;  ///< the background and floor came from last frame's copy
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
/// renderer adds its pieces; each piece is lit, culled, clipped at the near plane and projected
/// here, sorted by sorting order and depth, and its own triangles sorted back to front, so
/// overlapping parts of a bent mesh come out right. Buffers are kept between frames.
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
    void SetBaseLayerCache(bool enabled) { _cacheEnabled = enabled; }

    RenderDevice& Device() const { return *_device; }
    const Camera& GetCamera() const { return *_camera; }
    Vec3 CameraPosition() const { return _cameraPosition; }
    Vec3 CameraForward() const { return _cameraForward; }
    Vec2 OutputSize() const { return _output; }
    /// Depth of a world point along the camera's forward axis.
    float Depth(Vec3 world) const;
    /// Screen pixels covered by one world unit at a depth.
    float PixelsPerUnit(float depth) const;
    /// The device pixel of a world point (origin bottom left); false when it is behind the near plane.
    bool ProjectToScreen(Vec3 world, Vec2& pixel) const;
    /// Whether any of a world box can be in view.
    bool IsVisible(const Bounds& worldBounds) const;

    /// A mesh in its object's space, lit unless its material says otherwise.
    void DrawMesh(const Mesh& mesh, const Mat4& localToWorld, const Material& material, int sortingOrder = 0,
                  float depthBias = 0);
    /// A mesh whose vertices are already in world space (a skinned mesh after skinning).
    void DrawMeshWorld(const Mesh& mesh, std::span<const Vec3> worldPositions, std::span<const Vec3> worldNormals,
                       const Material& material, int sortingOrder = 0, float depthBias = 0);
    /// Unlit world triangles, three indices each. A textured quad (four corners, six indices) may be
    /// copied as an upright rectangle on devices that prefer it, when it projects to within
    /// `rectangleTolerance` pixels of one (below 0: the context's default).
    void DrawTriangles(std::span<const WorldVertex> vertices, std::span<const uint32_t> indices, Texture* texture,
                       BlendMode blend, int sortingOrder = 0, float depthBias = 0, bool cullBackFaces = false,
                       float rectangleTolerance = -1);

    const RenderStats& Stats() const { return _stats; }

private:
    // A vertex on its way to the screen: clip coordinates and what is interpolated across a face.
    struct ClipVertex {
        float x, y, z, w;
        Color color;
        Vec2 uv;
    };
    struct Item {
        int order;
        float depth;
        uint32_t sequence;
        uint32_t firstVertex, vertexCount;
        uint32_t firstTriangle, triangleCount;
        uint32_t firstRect, rectCount;
        Texture* texture;
        BlendMode blend;
    };
    struct Triangle {
        int32_t a, b, c;
        float depth;
    };
    struct RectPiece {
        Rect destination;
        Rect source;
        Rgba8 color;
    };
    using Polygon = std::array<ClipVertex, 16>;
    struct FlatColor {
        Rgba8 color;
        int spread = 0;
    };
    void PlanFlatColors(std::span<const uint32_t> indices);

    void BeginItem(Texture* texture);
    void EndItem(int order, float depth, Texture* texture, BlendMode blend);
    // A quad of screen points that is (nearly) an upright rectangle becomes a rectangle piece.
    bool TryRectangle(const Vec2* screen, const ClipVertex* corners, float tolerance);
    void DrawItems(size_t begin, size_t end);
    void DrawBackground();
    uint64_t HashItems(size_t end) const;
    // Draws the triangles of _source with the given indices into the current item.
    void EmitTriangles(std::span<const uint32_t> indices, bool cull, bool tiled);
    void EmitPolygon(Polygon& polygon, int count, bool cull);
    int32_t EmitVertex(const ClipVertex& v);
    Vec2 ToScreen(const ClipVertex& v) const;
    void Shade(const Mesh& mesh, const Material& material);
    void DrawShaded(const Mesh& mesh, const Material& material, int sortingOrder, float depth);

    RenderDevice* _device;
    const Camera* _camera = nullptr;
    Mat4 _view, _viewProjection;
    Vec3 _cameraPosition, _cameraForward;
    Vec2 _output;
    float _near = 0.3f;
    float _focal = 1;  // pixels per unit at depth 1

    // Per piece scratch.
    std::vector<Vec3> _worldPositions;
    std::vector<Vec3> _worldNormals;
    std::vector<ClipVertex> _source;
    std::vector<int32_t> _emitted;
    std::vector<FlatColor> _flatColors;
    // Per frame.
    std::vector<DeviceVertex> _vertices;
    std::vector<Triangle> _triangles;
    std::vector<Item> _items;
    std::vector<RectPiece> _rects;
    std::vector<uint32_t> _order;
    uint32_t _itemFirstVertex = 0, _itemFirstTriangle = 0, _itemFirstRect = 0;
    bool _itemTextured = false;
    Texture* _itemTexture = nullptr;
    FlatShapeOptions _flat;
    // The background and base layer kept between frames.
    Color _backgroundTop, _backgroundBottom;
    std::unique_ptr<Texture> _gradient;
    Color _gradientTop, _gradientBottom;
    bool _cacheEnabled = true;
    TextureId _cache = kNoTexture;
    uint64_t _cacheSerial = 0;
    Int2 _cacheSize;
    uint64_t _cacheHash = 0;
    bool _cacheValid = false;
    // Per draw call.
    std::vector<DeviceVertex> _batchVertices;
    std::vector<int32_t> _batchIndices;
    RenderStats _stats;
};

}  // namespace cascade
