/*
 * Collects a frame's pieces, sorts them and sends them to the device in as few calls as their
 * order allows. A piece is opened with BeginItem, filled with vertices, triangles or rectangles,
 * and closed with EndItem, which records its ranges in the shared arrays. Sort must follow the
 * last piece, because counting, fingerprinting and drawing all go through the sorted index list.
 * Clear empties the arrays for the next frame.
 */
#include "engine/render/draw_batch.h"

#include <algorithm>
#include <cstring>

namespace cascade {
namespace {
// A running hash that depends on the order of its input. It takes eight bytes at a time for speed,
// then the rest singly; the shift feeds high bits back into the low ones, which multiplication
// alone never does.
struct Hasher {
    uint64_t value = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            value = (value ^ word) * 1099511628211ull;
            value ^= value >> 29;
        }
        for (; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    // Hashes the raw bytes of the value, so a type with padding could give different results for
    // equal values.
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof(v));
    }
};
}  // namespace

void DrawBatch::BeginItem(Texture* texture) {
    _itemFirstVertex = uint32_t(_vertices.size());
    _itemFirstTriangle = uint32_t(_triangles.size());
    _itemFirstRect = uint32_t(_rects.size());
    _itemTexture = texture;
}

// The texture recorded is the one passed here, not the one given to BeginItem. A piece with
// vertices but no triangles or rectangles is dropped and its vertices are taken back, so the
// arrays hold no orphans.
bool DrawBatch::EndItem(int order, float depth, Texture* texture, BlendMode blend) {
    uint32_t triangleCount = uint32_t(_triangles.size()) - _itemFirstTriangle;
    uint32_t rectCount = uint32_t(_rects.size()) - _itemFirstRect;
    if (triangleCount == 0 && rectCount == 0) {
        _vertices.resize(_itemFirstVertex);
        return false;
    }
    // Back to front inside the piece too: a bent or concave mesh overlaps itself.
    std::sort(_triangles.begin() + _itemFirstTriangle, _triangles.end(),
              [](const Triangle& x, const Triangle& y) { return x.depth > y.depth; });
    _items.push_back({order, depth, uint32_t(_items.size()), _itemFirstVertex,
                      uint32_t(_vertices.size()) - _itemFirstVertex, _itemFirstTriangle, triangleCount,
                      _itemFirstRect, rectCount, texture, blend});
    return true;
}

void DrawBatch::Sort() {
    _order.resize(_items.size());
    for (uint32_t i = 0; i < _order.size(); ++i) _order[i] = i;
    // Only indices move, so the items stay put. Lower orders come first, then greater depths; the
    // sequence number settles ties by submission order, which std::sort alone would not guarantee.
    std::sort(_order.begin(), _order.end(), [&](uint32_t x, uint32_t y) {
        const Item &a = _items[x], &b = _items[y];
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
}

// Relies on Sort having run: the lower orders then form an unbroken run at the front.
size_t DrawBatch::CountBelow(int order) const {
    size_t count = 0;
    while (count < _order.size() && _items[_order[count]].order < order) ++count;
    return count;
}

uint64_t DrawBatch::Fingerprint(size_t end) const {
    Hasher h;
    for (size_t k = 0; k < end; ++k) {
        const Item& item = _items[_order[k]];
        h.Value(item.order);
        h.Value(item.blend);
        // The texture counts by address, and its version is added so that new contents under the
        // same address change the result.
        h.Value(item.texture);
        if (item.texture) h.Value(item.texture->Version());
        h.Bytes(_vertices.data() + item.firstVertex, item.vertexCount * sizeof(DeviceVertex));
        for (uint32_t t = item.firstTriangle; t < item.firstTriangle + item.triangleCount; ++t) {
            const Triangle& tri = _triangles[t];
            // Corners are hashed relative to the piece's first vertex. A triangle 100, 101, 102 in
            // a piece starting at 100 becomes 0, 1, 2, so the same piece hashes alike wherever its
            // vertices lie in the array.
            int32_t corners[3] = {tri.a - int32_t(item.firstVertex), tri.b - int32_t(item.firstVertex),
                                  tri.c - int32_t(item.firstVertex)};
            h.Value(corners);
        }
        h.Bytes(_rects.data() + item.firstRect, item.rectCount * sizeof(RectPiece));
    }
    return h.value;
}

void DrawBatch::Draw(RenderDevice& device, size_t begin, size_t end, RenderStats& stats) {
    TextureId callTexture = kNoTexture;
    BlendMode callBlend = BlendMode::Opaque;
    // Sends the gathered triangles as one call. With nothing gathered it does nothing, so it can
    // be called at every change of state.
    auto flushCall = [&] {
        if (_callIndices.empty()) return;
        device.DrawGeometry(_callVertices, _callIndices, callTexture, callBlend);
        stats.triangles += int(_callIndices.size() / 3);
        ++stats.drawCalls;
        _callVertices.clear();
        _callIndices.clear();
    };
    for (size_t k = begin; k < end; ++k) {
        const Item& item = _items[_order[k]];
        TextureId texture = item.texture ? item.texture->Handle(device) : kNoTexture;
        if (item.texture && texture == kNoTexture) continue;  // a texture the device refused: draw nothing
        if (item.triangleCount > 0) {
            if (texture != callTexture || item.blend != callBlend) {
                flushCall();
                callTexture = texture;
                callBlend = item.blend;
            }
            // Moves indices from the frame's array to the call's. With 8 vertices gathered and a
            // piece starting at 20, the offset is -12, and corner 21 becomes 9.
            int32_t offset = int32_t(_callVertices.size()) - int32_t(item.firstVertex);
            _callVertices.insert(_callVertices.end(), _vertices.begin() + item.firstVertex,
                                 _vertices.begin() + item.firstVertex + item.vertexCount);
            for (uint32_t t = item.firstTriangle; t < item.firstTriangle + item.triangleCount; ++t) {
                const Triangle& tri = _triangles[t];
                _callIndices.insert(_callIndices.end(), {tri.a + offset, tri.b + offset, tri.c + offset});
            }
        }
        if (item.rectCount > 0) {
            // Triangles gathered so far lie behind these rectangles and must reach the device
            // first, or they would cover them.
            flushCall();
            for (uint32_t r = item.firstRect; r < item.firstRect + item.rectCount; ++r) {
                const RectPiece& piece = _rects[r];
                device.DrawRect(piece.destination, texture, piece.source, piece.color, item.blend);
                ++stats.rectangles;
                ++stats.drawCalls;
            }
        }
    }
    // The last run has no change of state after it to send it.
    flushCall();
}

void DrawBatch::Clear() {
    _items.clear();
    _vertices.clear();
    _triangles.clear();
    _rects.clear();
    _order.clear();
}

}  // namespace cascade
