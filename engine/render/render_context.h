#pragma once

#include <array>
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
    int backFaces = 0;        ///< triangles dropped as facing away
    int drawCalls = 0;
};

/// Collects one frame of the world as screen triangles and draws them back to front. Every
/// renderer adds its pieces; each piece is lit, culled, clipped at the near plane and projected
/// here, sorted by sorting order and depth, and its own triangles sorted back to front, so
/// overlapping parts of a bent mesh come out right. Buffers are kept between frames.
class RenderContext {
public:
    explicit RenderContext(RenderDevice& device);

    /// Starts a frame seen through `camera` onto the whole device.
    void Begin(const Camera& camera);
    /// Sorts and draws everything added since Begin.
    void Flush();

    RenderDevice& Device() const { return *_device; }
    const Camera& GetCamera() const { return *_camera; }
    Vec3 CameraPosition() const { return _cameraPosition; }
    Vec3 CameraForward() const { return _cameraForward; }
    Vec2 OutputSize() const { return _output; }
    /// Depth of a world point along the camera's forward axis.
    float Depth(Vec3 world) const;
    /// Screen pixels covered by one world unit at a depth.
    float PixelsPerUnit(float depth) const;
    /// Whether any of a world box can be in view.
    bool IsVisible(const Bounds& worldBounds) const;

    /// A mesh in its object's space, lit unless its material says otherwise.
    void DrawMesh(const Mesh& mesh, const Mat4& localToWorld, const Material& material, int sortingOrder = 0,
                  float depthBias = 0);
    /// A mesh whose vertices are already in world space (a skinned mesh after skinning).
    void DrawMeshWorld(const Mesh& mesh, std::span<const Vec3> worldPositions, std::span<const Vec3> worldNormals,
                       const Material& material, int sortingOrder = 0, float depthBias = 0);
    /// Unlit world triangles, three indices each.
    void DrawTriangles(std::span<const WorldVertex> vertices, std::span<const uint32_t> indices, Texture* texture,
                       BlendMode blend, int sortingOrder = 0, float depthBias = 0, bool cullBackFaces = false);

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
        Texture* texture;
        BlendMode blend;
    };
    struct Triangle {
        int32_t a, b, c;
        float depth;
    };
    using Polygon = std::array<ClipVertex, 16>;

    void BeginItem();
    void EndItem(int order, float depth, Texture* texture, BlendMode blend);
    // Draws the triangles of _source with the given indices into the current item.
    void EmitTriangles(std::span<const uint32_t> indices, bool cull, bool tiled);
    void EmitPolygon(Polygon& polygon, int count, bool cull);
    int32_t EmitVertex(const ClipVertex& v);
    Vec2 ToScreen(const ClipVertex& v) const;
    void Shade(const Mesh& mesh, const Material& material);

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
    // Per frame.
    std::vector<DeviceVertex> _vertices;
    std::vector<Triangle> _triangles;
    std::vector<Item> _items;
    std::vector<uint32_t> _order;
    uint32_t _itemFirstVertex = 0, _itemFirstTriangle = 0;
    // Per draw call.
    std::vector<DeviceVertex> _batchVertices;
    std::vector<int32_t> _batchIndices;
    RenderStats _stats;
};

}  // namespace cascade
