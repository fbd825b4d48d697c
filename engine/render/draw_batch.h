#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/rect.h"
#include "engine/platform/render_device.h"
#include "engine/render/render_stats.h"
#include "engine/render/texture.h"

namespace cascade {

/// One frame's screen geometry as pieces (a mesh, a label, a quad): each a run of triangles or
/// rectangles with one texture and blend, kept back to front inside. Sorted by sorting order,
/// then back to front, and drawn with one device call for each run of pieces that share their
/// texture and blend. Buffers are kept between frames.
class DrawBatch {
public:
    /// A textured quad copied as an upright rectangle instead of two triangles.
    struct RectPiece {
        Rect destination;
        Rect source;
        Rgba8 color;
    };

    /// Starts a piece drawn with `texture` (null: untextured).
    void BeginItem(Texture* texture);
    Texture* ItemTexture() const { return _itemTexture; }
    int32_t VertexCount() const { return int32_t(_vertices.size()); }
    int32_t AddVertex(const DeviceVertex& vertex) {
        _vertices.push_back(vertex);
        return int32_t(_vertices.size() - 1);
    }
    void AddTriangle(int32_t a, int32_t b, int32_t c, float depth) { _triangles.push_back({a, b, c, depth}); }
    void AddRectangle(const RectPiece& piece) { _rects.push_back(piece); }
    /// Ends the piece begun last; false when it holds nothing and was dropped.
    bool EndItem(int order, float depth, Texture* texture, BlendMode blend);

    /// Puts the pieces in drawing order.
    void Sort();
    size_t Count() const { return _order.size(); }
    /// How many of the sorted pieces come before the first with at least sorting order `order`.
    size_t CountBelow(int order) const;
    /// Equal for two frames whose sorted pieces [0, end) draw the same.
    uint64_t Fingerprint(size_t end) const;
    /// Draws the sorted pieces [begin, end).
    void Draw(RenderDevice& device, size_t begin, size_t end, RenderStats& stats);
    void Clear();

private:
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

    std::vector<DeviceVertex> _vertices;
    std::vector<Triangle> _triangles;
    std::vector<Item> _items;
    std::vector<RectPiece> _rects;
    std::vector<uint32_t> _order;
    uint32_t _itemFirstVertex = 0, _itemFirstTriangle = 0, _itemFirstRect = 0;
    Texture* _itemTexture = nullptr;
    // Per draw call.
    std::vector<DeviceVertex> _callVertices;
    std::vector<int32_t> _callIndices;
};

}  // namespace cascade
