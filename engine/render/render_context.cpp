/*
 * Turns world geometry into sorted screen pieces and hands them to the device. A frame runs Begin,
 * then the draw calls, then Flush. A draw call culls by its world box, fills _source with clip
 * vertices, and opens a batch item that receives triangles or one rectangle before it is closed
 * with its sorting depth. The scratch vectors are overwritten by the next draw, so nothing may
 * rely on them between calls.
 */
#include "engine/render/render_context.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace cascade {
namespace {
// Cuts a convex face at each whole value of a texture coordinate from first + 1 to last and hands
// on the strip [k, k + 1) of each k from first to last. Each cut splits what is left in two, so
// neighbouring strips share their edges exactly.
template <typename Split, typename Strip>
void ForEachStrip(const detail::ClipPolygon& face, int count, int first, int last, Split split, Strip strip) {
    // The uncut remainder shrinks from the low end upwards. For first 0 and last 2 the cuts fall
    // at 1 and 2, giving three strips; the last takes whatever is left without a cut.
    detail::ClipPolygon rest = face, piece, pieceRest;
    int restCount = count;
    for (int k = first; k <= last && restCount >= 3; ++k) {
        int pieceCount = restCount;
        if (k < last) {
            // The upper part goes to pieceRest because rest is still being read as the input.
            // restCount can be both input and output, since the count is passed in by value.
            split(rest, restCount, float(k + 1), piece, pieceCount, pieceRest, restCount);
            rest = pieceRest;
        } else {
            piece = rest;
            restCount = 0;
        }
        if (pieceCount >= 3) strip(piece, pieceCount, k);
    }
}
}  // namespace

RenderContext::RenderContext(RenderDevice& device) : _device(&device) {}

void RenderContext::Begin(const Camera& camera) {
    // Keeps a pointer, not a copy, so the camera must outlive any use of GetCamera.
    _camera = &camera;
    // The output size is read anew here, so a resized device takes effect at the next Begin.
    _projection = Projection(camera, _device->OutputSize());
    _background.SetGradient(camera.BackgroundTop(), camera.BackgroundBottom());
    _batch.Clear();
    _stats = {};
}

void RenderContext::DrawMesh(const Mesh& mesh, const Mat4& localToWorld, const Material& material,
                             int sortingOrder, float depthBias) {
    size_t n = mesh.VertexCount();
    if (n == 0 || mesh.indices.empty()) return;
    Bounds world = mesh.GetBounds().Transformed(localToWorld);
    if (!IsVisible(world)) {
        ++_stats.culledItems;
        return;
    }
    _worldPositions.resize(n);
    for (size_t i = 0; i < n; ++i) _worldPositions[i] = localToWorld.MultiplyPoint3x4(mesh.positions[i]);
    if (material.lit && mesh.normals.size() == n) {
        // The inverse transpose keeps normals perpendicular under uneven scaling. Stretching x by
        // 2 turns the normal (1, 1) into (0.5, 1), which still meets the stretched edge (2, -1) at
        // a right angle.
        Mat4 normalMatrix = localToWorld.Inverse().Transposed();
        _worldNormals.resize(n);
        for (size_t i = 0; i < n; ++i)
            _worldNormals[i] = normalMatrix.MultiplyVector(mesh.normals[i]).Normalized();
    } else {
        // Emptied because the buffer may still hold the normals of the previous mesh.
        _worldNormals.clear();
    }
    // The whole piece sorts by the depth of its box centre. A positive bias makes it count as
    // nearer, so it is drawn later among pieces of the same sorting order.
    DrawShaded(mesh, material, sortingOrder, Depth(world.center) - depthBias);
}

void RenderContext::DrawMeshWorld(const Mesh& mesh, std::span<const Vec3> positions,
                                  std::span<const Vec3> normals, const Material& material, int sortingOrder,
                                  float depthBias) {
    size_t n = mesh.VertexCount();
    // Extra positions are ignored, but too few would leave indices without a vertex, so the mesh
    // is then not drawn.
    if (n == 0 || positions.size() < n || mesh.indices.empty()) return;
    // The box is built from the given positions because the mesh's own bounds are not in world
    // space.
    Vec3 lo = positions[0], hi = positions[0];
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = positions[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Bounds world = Bounds::MinMax(lo, hi);
    if (!IsVisible(world)) {
        ++_stats.culledItems;
        return;
    }
    _worldPositions.assign(positions.begin(), positions.begin() + std::ptrdiff_t(n));
    if (normals.size() >= n)
        _worldNormals.assign(normals.begin(), normals.begin() + std::ptrdiff_t(n));
    else
        _worldNormals.clear();
    DrawShaded(mesh, material, sortingOrder, Depth(world.center) - depthBias);
}

// Lights the world positions and normals gathered for `mesh` and adds its triangles as one piece.
void RenderContext::DrawShaded(const Mesh& mesh, const Material& material, int sortingOrder, float depth) {
    detail::Shade(mesh, material, _worldPositions, _worldNormals, _projection, _source);
    // Cutting at texture edges is asked for by the material's scale or offset alone; coordinates
    // outside 0..1 in the mesh itself do not trigger it.
    bool tiled = material.mainTexture &&
                 (material.mainTextureScale != Vec2{1, 1} || material.mainTextureOffset != Vec2{});
    _batch.BeginItem(material.mainTexture.get());
    EmitTriangles(mesh.indices, material.cullBackFaces, tiled);
    if (_batch.EndItem(sortingOrder, depth, material.mainTexture.get(), material.blend)) ++_stats.items;
}

void RenderContext::DrawTriangles(std::span<const WorldVertex> vertices, std::span<const uint32_t> indices,
                                  Texture* texture, BlendMode blend, int sortingOrder, float depthBias,
                                  bool cullBackFaces, float rectangleTolerance) {
    if (vertices.empty() || indices.size() < 3) return;
    Vec3 lo = vertices[0].position, hi = lo;
    for (const WorldVertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    Bounds world = Bounds::MinMax(lo, hi);
    if (!IsVisible(world)) {
        ++_stats.culledItems;
        return;
    }
    _source.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        _source[i] = _projection.ToClip(vertices[i].position, vertices[i].color, vertices[i].uv);
    // Every path after BeginItem has to end through this, so that the item is closed and counted
    // in one way.
    auto endItem = [&](float depth) {
        if (_batch.EndItem(sortingOrder, depth, texture, blend)) ++_stats.items;
    };
    _batch.BeginItem(texture);
    if (_flat.enabled && texture && vertices.size() == 4 && indices.size() == 6) {
        // A sprite, a label or a shadow: copied as a rectangle where it projects to one.
        bool inFront = true;
        std::array<Vec2, 4> screen;
        for (size_t i = 0; i < 4; ++i) {
            // ToScreen divides by w, so a corner is projected only while all corners so far are at
            // or beyond the near plane. Once one fails, the rest of screen stays unset and is not
            // read.
            inFront = inFront && _source[i].w >= _projection.Near();
            if (inFront) screen[i] = _projection.ToScreen(_source[i]);
        }
        if (inFront && indices[0] < 4 && indices[1] < 4 && indices[2] < 4) {
            Vec2 a = screen[indices[0]], b = screen[indices[1]], c = screen[indices[2]];
            // The first triangle decides the facing of the whole quad. With culling on, a quad
            // seen edge on (cross 0) is dropped as well.
            float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (cullBackFaces && cross >= 0) {  // front faces wind clockwise on screen
                ++_stats.backFaces;
                endItem(0);
                return;
            }
            // A negative tolerance selects the context's default, while 0 is a real tolerance. On
            // failure nothing has been added to the item, so the triangles below can still go into
            // it.
            if (TryRectangle(screen.data(), _source.data(),
                             rectangleTolerance >= 0 ? rectangleTolerance : _flat.rectangleTolerance)) {
                endItem(Depth(world.center) - depthBias);
                return;
            }
        }
    }
    EmitTriangles(indices, cullBackFaces, false);
    endItem(Depth(world.center) - depthBias);
}

void RenderContext::EmitTriangles(std::span<const uint32_t> indices, bool cull, bool tiled) {
    // Maps a source vertex to its index in the batch, -1 meaning not added yet, so triangles
    // sharing a corner share one batch vertex. It is reset for each piece because the batch
    // indices belong to the piece just drawn.
    _emitted.assign(_source.size(), -1);
    size_t n = _source.size();
    float nearPlane = _projection.Near();
    detail::FlatColorPlanner flatColors(_source, indices);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
        // A triangle with an index out of range is skipped; the others are still drawn.
        if (ia >= n || ib >= n || ic >= n) continue;
        const ClipVertex &a = _source[ia], &b = _source[ib], &c = _source[ic];
        bool inFront = a.w >= nearPlane && b.w >= nearPlane && c.w >= nearPlane;
        // Entirely behind the near plane. A triangle that only crosses it goes on to be clipped.
        if (!inFront && a.w < nearPlane && b.w < nearPlane && c.w < nearPlane) continue;
        // Comes before the clipping branch because EmitTiled clips its own pieces through
        // EmitPolygon.
        if (tiled) {
            EmitTiled(a, b, c, cull);
            continue;
        }
        if (!inFront) {
            detail::ClipPolygon polygon{a, b, c};
            EmitPolygon(polygon, 3, cull);
            continue;
        }
        Vec2 pa = _projection.ToScreen(a), pb = _projection.ToScreen(b), pc = _projection.ToScreen(c);
        // With y pointing up, a clockwise triangle gives a negative value: (0,0), (0,1), (1,0)
        // yields -1 and is a front face.
        float cross = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
        if (cross == 0) continue;
        if (cull && cross > 0) {  // front faces wind clockwise on screen
            ++_stats.backFaces;
            continue;
        }
        float depth = (a.w + b.w + c.w) * (1.0f / 3.0f);
        // Looked up by triangle number, so the triangles skipped above do not shift the plan.
        const detail::FlatColor* planned = _flat.enabled ? &flatColors.At(t / 3) : nullptr;
        if (planned && planned->spread <= _flat.uniformTolerance) {
            // One colour for the whole triangle: the software renderer's fast fill.
            Rgba8 flat = planned->color;
            // These corners get vertices of their own and bypass _emitted, because a neighbour may
            // need another colour at the same corner.
            int32_t first = _batch.AddVertex({pa, flat, a.uv});
            _batch.AddVertex({pb, flat, b.uv});
            _batch.AddVertex({pc, flat, c.uv});
            _batch.AddTriangle(first, first + 1, first + 2, depth);
            continue;
        }
        // The references stay valid, since EmitVertex appends to the batch and never resizes
        // _emitted.
        int32_t& ea = _emitted[ia];
        if (ea < 0) ea = EmitVertex(a);
        int32_t& eb = _emitted[ib];
        if (eb < 0) eb = EmitVertex(b);
        int32_t& ec = _emitted[ic];
        if (ec < 0) ec = EmitVertex(c);
        _batch.AddTriangle(ea, eb, ec, depth);
    }
}

void RenderContext::EmitTiled(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool cull) {
    // Textures do not repeat on every renderer, so a tiled face is cut at the texture's edges and
    // every piece mapped into one copy of it.
    float minU = std::min({a.uv.x, b.uv.x, c.uv.x}), maxU = std::max({a.uv.x, b.uv.x, c.uv.x});
    float minV = std::min({a.uv.y, b.uv.y, c.uv.y}), maxV = std::max({a.uv.y, b.uv.y, c.uv.y});
    // The small margin keeps rounding noise from adding a sliver: a maxU of 2.00001 still ends at
    // tile 1, where a plain ceil would give tile 2. The max with u0 leaves one strip when the face
    // has no extent in that direction.
    int u0 = int(std::floor(minU + 1e-4f)), u1 = std::max(u0, int(std::ceil(maxU - 1e-4f)) - 1);
    int v0 = int(std::floor(minV + 1e-4f)), v1 = std::max(v0, int(std::ceil(maxV - 1e-4f)) - 1);
    if (u1 - u0 > 256 || v1 - v0 > 256) return;  // absurd tiling: skip rather than stall
    detail::ClipPolygon face{a, b, c};
    // Columns are cut first and each column is then cut into rows, so a cell lies within a single
    // copy of the texture.
    ForEachStrip(face, 3, u0, u1, detail::SplitAtU,
                 [&](const detail::ClipPolygon& column, int columnCount, int i) {
                     ForEachStrip(column, columnCount, v0, v1, detail::SplitAtV,
                                  [&](detail::ClipPolygon& cell, int cellCount, int j) {
                                      // Moves the cell into the first copy: in column 2, row 1,
                                      // the coordinate (2.25, 1.5) becomes (0.25, 0.5). The cell
                                      // is the strip's own copy, so the remainder still to be cut
                                      // is untouched.
                                      for (int q = 0; q < cellCount; ++q)
                                          cell[size_t(q)].uv -= Vec2(float(i), float(j));
                                      EmitPolygon(cell, cellCount, cull);
                                  });
                 });
}

bool RenderContext::TryRectangle(const Vec2* screen, const ClipVertex* corners, float tolerance) {
    float minX = screen[0].x, maxX = minX, minY = screen[0].y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, screen[i].x), maxX = std::max(maxX, screen[i].x);
        minY = std::min(minY, screen[i].y), maxY = std::max(maxY, screen[i].y);
    }
    // Below this size a point could lie within tolerance of two opposite sides. At a tolerance of
    // 1.5 the rectangle must span at least 4 pixels each way.
    if (maxX - minX < 2 * tolerance + 1 || maxY - minY < 2 * tolerance + 1) return false;
    // Each point must sit at its own corner, and the texture must run along the rectangle's sides.
    int seen = 0;
    float u[2] = {-1, -1}, v[2] = {-1, -1};  // [left, right], [bottom, top]
    for (int i = 0; i < 4; ++i) {
        bool left = screen[i].x - minX <= tolerance, right = maxX - screen[i].x <= tolerance;
        bool bottom = screen[i].y - minY <= tolerance, top = maxY - screen[i].y <= tolerance;
        // Given the size check, equal flags mean the point is near neither side, as in a rotated
        // quad.
        if (left == right || bottom == top) return false;
        // Bit 0 is right and bit 1 is top, so the corners number 0 to 3. A repeated number means
        // two points share a corner and another is left empty.
        int corner = (right ? 1 : 0) | (top ? 2 : 0);
        if (seen & (1 << corner)) return false;
        seen |= 1 << corner;
        // The first corner on a side sets its coordinate, -1 marking it unset, and the second must
        // agree within 0.01. A texture turned by a quarter fails here.
        float& cu = u[right ? 1 : 0];
        float& cv = v[top ? 1 : 0];
        if (cu < 0)
            cu = corners[i].uv.x;
        else if (std::abs(cu - corners[i].uv.x) > 0.01f)
            return false;
        if (cv < 0)
            cv = corners[i].uv.y;
        else if (std::abs(cv - corners[i].uv.y) > 0.01f)
            return false;
        // The rectangle carries a single colour, so the corners may differ from the first by a
        // barely visible amount at most.
        if (detail::ColorSpread(corners[0].color, corners[i].color, corners[i].color) > 2) return false;
    }
    if (u[0] >= u[1] || v[1] >= v[0]) return false;  // mirrored or upside down: leave it to triangles
    // The rectangle is one copy of the source area, which therefore has to lie inside the texture.
    if (u[0] < -0.001f || u[1] > 1.001f || v[1] < -0.001f || v[0] > 1.001f) return false;
    // Whole pixels, so that neighbouring pieces meet without seams.
    float x0 = std::round(minX), x1 = std::round(maxX), y0 = std::round(minY), y1 = std::round(maxY);
    if (const Texture* texture = _batch.ItemTexture()) {
        // Within a pixel of the texture's own size: copy it one to one, which needs no scaling.
        float w = float(texture->Width()) * (u[1] - u[0]), h = float(texture->Height()) * (v[0] - v[1]);
        // Both extents are whole pixels or near it, and 1.01 admits a difference of one with room
        // for float error. A full 64 pixel texture that rounds to 65 wide is drawn 64 wide; the
        // left and bottom edges stay put.
        if (std::abs((x1 - x0) - w) <= 1.01f && std::abs((y1 - y0) - h) <= 1.01f) {
            x1 = x0 + std::round(w);
            y1 = y0 + std::round(h);
        }
    }
    // The source area starts at the top edge's v, the smaller of the two, which keeps its height
    // positive.
    _batch.AddRectangle({Rect(x0, y0, x1 - x0, y1 - y0), Rect(u[0], v[1], u[1] - u[0], v[0] - v[1]),
                         Rgba8::From(corners[0].color)});
    return true;
}

void RenderContext::EmitPolygon(const detail::ClipPolygon& polygon, int count, bool cull) {
    detail::ClipPolygon clipped;
    // Clipping comes before projection because ToScreen divides by w. It can also add corners, so
    // the code below works with n, not count.
    int n = _projection.ClipToNear(polygon, count, clipped);
    if (n < 3) return;
    std::array<Vec2, 16> screen;
    float area = 0;
    for (int i = 0; i < n; ++i) screen[size_t(i)] = _projection.ToScreen(clipped[size_t(i)]);
    for (int i = 0; i < n; ++i) {
        Vec2 p = screen[size_t(i)], q = screen[size_t((i + 1) % n)];
        // Sums to twice the signed area. The sign alone matters here, negative being clockwise and
        // so front facing, as in EmitTriangles.
        area += p.x * q.y - q.x * p.y;
    }
    if (area == 0) return;
    if (cull && area > 0) {
        ++_stats.backFaces;
        return;
    }
    bool flat = _flat.enabled;
    // One colour is used only if every triangle of the fan is within tolerance; a single one
    // outside it leaves the whole polygon shaded.
    for (int i = 1; flat && i + 1 < n; ++i)
        flat = detail::ColorSpread(clipped[0].color, clipped[size_t(i)].color,
                                   clipped[size_t(i + 1)].color) <= _flat.uniformTolerance;
    // Taken before adding, so that corner i of the polygon becomes batch vertex first + i.
    int32_t first = _batch.VertexCount();
    for (int i = 0; i < n; ++i) {
        const ClipVertex& v = clipped[size_t(i)];
        _batch.AddVertex({screen[size_t(i)], Rgba8::From(flat ? clipped[0].color : v.color), v.uv});
    }
    // A fan around corner 0, which is valid because the polygon is convex: five corners give
    // (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 1; i + 1 < n; ++i) {
        float depth = (clipped[0].w + clipped[size_t(i)].w + clipped[size_t(i + 1)].w) * (1.0f / 3.0f);
        _batch.AddTriangle(first, first + i, first + i + 1, depth);
    }
}

// Callers must have checked that the vertex is not behind the near plane, since the projection
// divides by w.
int32_t RenderContext::EmitVertex(const ClipVertex& v) {
    return _batch.AddVertex({_projection.ToScreen(v), Rgba8::From(v.color), v.uv});
}

void RenderContext::Flush() {
    // Sorting has to come first: base is the position that splits the sorted items, with those
    // below the shadow order going to the background layer and the rest drawn over it.
    _batch.Sort();
    size_t base = _batch.CountBelow(Renderer::kShadowOrder);
    _background.Draw(*_device, _batch, base, _projection.Output(), _stats);
    _batch.Draw(*_device, base, _batch.Count(), _stats);
    // Emptied so that a second Flush without a new Begin does not draw the same pieces again.
    _batch.Clear();
}

}  // namespace cascade
