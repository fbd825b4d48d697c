#include "engine/render/render_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/transform.h"

namespace cascade {
namespace {
// Where the edge between two corners on opposite sides of a cut crosses it. Always worked out
// from the corner below the cut, whichever way the edge is walked, so that faces sharing the edge
// get the very same point and meet without a crack.
template <typename Vertex>
Vertex Crossing(const Vertex& p, float dp, const Vertex& q, float dq) {
    const Vertex& from = dp < 0 ? p : q;
    const Vertex& to = dp < 0 ? q : p;
    float df = dp < 0 ? dp : dq, dt = dp < 0 ? dq : dp;
    float t = df / (df - dt);
    Vertex v = from;
    v.x += (to.x - from.x) * t;
    v.y += (to.y - from.y) * t;
    v.z += (to.z - from.z) * t;
    v.w += (to.w - from.w) * t;
    v.color = Color::Lerp(from.color, to.color, t);
    v.uv = Vec2::Lerp(from.uv, to.uv, t);
    return v;
}

// The part of a convex polygon where distance >= 0.
template <typename Vertex, size_t N, typename Distance>
int ClipPolygon(const std::array<Vertex, N>& in, int count, std::array<Vertex, N>& out, Distance distance) {
    int n = 0;
    for (int i = 0; i < count && n + 2 <= int(N); ++i) {
        const Vertex& current = in[size_t(i)];
        const Vertex& next = in[size_t((i + 1) % count)];
        float dc = distance(current), dn = distance(next);
        if (dc >= 0) out[size_t(n++)] = current;
        if ((dc >= 0) != (dn >= 0)) out[size_t(n++)] = Crossing(current, dc, next, dn);
    }
    return n;
}

// Cuts a convex polygon where distance = 0 into the part at or below the cut and the part at or
// above it. Corners on the cut go to both parts and both get the same new corners, so the two
// share their edge exactly.
template <typename Vertex, size_t N, typename Distance>
void SplitPolygon(const std::array<Vertex, N>& in, int count, Distance distance, std::array<Vertex, N>& below,
                  int& belowCount, std::array<Vertex, N>& above, int& aboveCount) {
    belowCount = aboveCount = 0;
    for (int i = 0; i < count && belowCount + 2 <= int(N) && aboveCount + 2 <= int(N); ++i) {
        const Vertex& current = in[size_t(i)];
        const Vertex& next = in[size_t((i + 1) % count)];
        float dc = distance(current), dn = distance(next);
        if (dc <= 0) below[size_t(belowCount++)] = current;
        if (dc >= 0) above[size_t(aboveCount++)] = current;
        if ((dc < 0 && dn > 0) || (dc > 0 && dn < 0)) {
            Vertex v = Crossing(current, dc, next, dn);
            below[size_t(belowCount++)] = v;
            above[size_t(aboveCount++)] = v;
        }
    }
}

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

int ColorSpread(const Color& a, const Color& b, const Color& c) {
    auto spread = [](float x, float y, float z) {
        return (std::max({x, y, z}) - std::min({x, y, z})) * 255.0f;
    };
    return int(std::max(
        {spread(a.r, b.r, c.r), spread(a.g, b.g, c.g), spread(a.b, b.b, c.b), spread(a.a, b.a, c.a)}));
}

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
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof(v));
    }
};

// A vertical gradient, dithered so that its few distinct levels do not show as bands.
PixelImage GradientImage(Int2 size, Color top, Color bottom) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    PixelImage image(size.x, size.y);
    for (int y = 0; y < size.y; ++y) {
        float t = size.y > 1 ? float(y) / float(size.y - 1) : 0;
        Color c = Color::Lerp(top, bottom, t);
        for (int x = 0; x < size.x; ++x) {
            float d = (float(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
            auto channel = [&](float v) { return uint8_t(std::clamp(v * 255.0f + d, 0.0f, 255.0f) + 0.5f); };
            image.At(x, y) = {channel(c.r), channel(c.g), channel(c.b), 255};
        }
    }
    return image;
}
}  // namespace

RenderContext::RenderContext(RenderDevice& device) : _device(&device) {}

void RenderContext::Begin(const Camera& camera) {
    _camera = &camera;
    Int2 size = _device->OutputSize();
    _output = {float(std::max(1, size.x)), float(std::max(1, size.y))};
    _view = camera.WorldToCameraMatrix();
    _viewProjection = camera.ProjectionMatrix() * _view;
    _cameraPosition = camera.GetTransform().Position();
    _cameraForward = camera.GetTransform().Forward();
    _near = camera.NearClipPlane();
    _focal = _output.y * 0.5f / std::tan(camera.FieldOfView() * std::numbers::pi_v<float> / 360.0f);
    _backgroundTop = camera.BackgroundTop();
    _backgroundBottom = camera.BackgroundBottom();
    _vertices.clear();
    _triangles.clear();
    _rects.clear();
    _items.clear();
    _stats = {};
}

float RenderContext::Depth(Vec3 world) const {
    return Vec3::Dot(world - _cameraPosition, _cameraForward);
}

float RenderContext::PixelsPerUnit(float depth) const {
    return _focal / std::max(depth, _near);
}

bool RenderContext::IsVisible(const Bounds& b) const {
    Vec3 lo = b.Min(), hi = b.Max();
    int outside[6] = {};
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        float c[4];
        _viewProjection.MultiplyPoint4(p, c);
        outside[0] += c[0] > c[3];
        outside[1] += c[0] < -c[3];
        outside[2] += c[1] > c[3];
        outside[3] += c[1] < -c[3];
        outside[4] += c[3] < _near;
        outside[5] += c[2] > c[3];
    }
    for (int plane : outside)
        if (plane == 8) return false;
    return true;
}

Vec2 RenderContext::ToScreen(const ClipVertex& v) const {
    float inv = 1.0f / v.w;
    return {(v.x * inv * 0.5f + 0.5f) * _output.x, (v.y * inv * 0.5f + 0.5f) * _output.y};
}

int32_t RenderContext::EmitVertex(const ClipVertex& v) {
    _vertices.push_back({ToScreen(v), Rgba8::From(v.color), v.uv});
    return int32_t(_vertices.size() - 1);
}

bool RenderContext::ProjectToScreen(Vec3 world, Vec2& pixel) const {
    float c[4];
    _viewProjection.MultiplyPoint4(world, c);
    if (c[3] < _near) return false;
    pixel = ToScreen({c[0], c[1], c[2], c[3], {}, {}});
    return true;
}

void RenderContext::BeginItem(Texture* texture) {
    _itemFirstVertex = uint32_t(_vertices.size());
    _itemFirstTriangle = uint32_t(_triangles.size());
    _itemFirstRect = uint32_t(_rects.size());
    _itemTextured = texture != nullptr;
    _itemTexture = texture;
}

void RenderContext::EndItem(int order, float depth, Texture* texture, BlendMode blend) {
    uint32_t triangleCount = uint32_t(_triangles.size()) - _itemFirstTriangle;
    uint32_t rectCount = uint32_t(_rects.size()) - _itemFirstRect;
    if (triangleCount == 0 && rectCount == 0) {
        _vertices.resize(_itemFirstVertex);
        return;
    }
    // Back to front inside the piece too: a bent or concave mesh overlaps itself.
    std::sort(_triangles.begin() + _itemFirstTriangle, _triangles.end(),
              [](const Triangle& x, const Triangle& y) { return x.depth > y.depth; });
    _items.push_back({order, depth, uint32_t(_items.size()), _itemFirstVertex,
                      uint32_t(_vertices.size()) - _itemFirstVertex, _itemFirstTriangle, triangleCount,
                      _itemFirstRect, rectCount, texture, blend});
    ++_stats.items;
}

void RenderContext::Shade(const Mesh& mesh, const Material& m) {
    const Lighting& light = RenderSettings::Light();
    size_t n = mesh.VertexCount();
    _source.resize(n);
    bool hasNormals = _worldNormals.size() >= n;
    bool hasColors = mesh.colors.size() == n;
    bool hasUvs = mesh.uvs.size() == n;
    const Bounds& bounds = mesh.GetBounds();
    float bottom = bounds.Min().y, halfHeight = std::max(bounds.extents.y, 1e-6f);
    bool shadeFoot = m.lit && m.bottomShade != 1.0f;
    // Below this the highlight is under half a level: skip its power.
    float specularFrom =
        m.specular > 0 ? std::pow(0.5f / (255.0f * m.specular), 1.0f / std::max(m.shininess, 1.0f)) : 2;
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = _worldPositions[i];
        Color c = hasColors ? m.color * mesh.colors[i] : m.color;
        if (m.lit) {
            Vec3 normal = hasNormals ? _worldNormals[i] : Vec3::Up();
            float lambert = std::max(0.0f, Vec3::Dot(normal, light.towardLight));
            float k = light.ambient + light.diffuse * lambert;
            if (shadeFoot) {
                float t = Clamp01((mesh.positions[i].y - bottom) / halfHeight);
                k *= m.bottomShade + (1 - m.bottomShade) * t;
            }
            Color lit{c.r * k * light.lightColor.r, c.g * k * light.lightColor.g,
                      c.b * k * light.lightColor.b, c.a};
            if (m.specular > 0) {
                Vec3 half = (light.towardLight + (_cameraPosition - p).Normalized()).Normalized();
                float nh = Vec3::Dot(normal, half);
                if (nh > specularFrom) {
                    float s = m.specular * std::pow(nh, m.shininess);
                    lit.r += s * light.specularColor.r, lit.g += s * light.specularColor.g,
                        lit.b += s * light.specularColor.b;
                }
            }
            c = lit;
        }
        c.r += m.emission.r * m.emission.a, c.g += m.emission.g * m.emission.a,
            c.b += m.emission.b * m.emission.a;
        ClipVertex& v = _source[i];
        float clip[4];
        _viewProjection.MultiplyPoint4(p, clip);
        v.x = clip[0], v.y = clip[1], v.z = clip[2], v.w = clip[3];
        v.color = c;
        v.uv = hasUvs ? Vec2::Scale(mesh.uvs[i], m.mainTextureScale) + m.mainTextureOffset : Vec2{};
    }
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
        Mat4 normalMatrix = localToWorld.Inverse().Transposed();
        _worldNormals.resize(n);
        for (size_t i = 0; i < n; ++i)
            _worldNormals[i] = normalMatrix.MultiplyVector(mesh.normals[i]).Normalized();
    } else {
        _worldNormals.clear();
    }
    DrawShaded(mesh, material, sortingOrder, Depth(world.center) - depthBias);
}

void RenderContext::DrawMeshWorld(const Mesh& mesh, std::span<const Vec3> positions,
                                  std::span<const Vec3> normals, const Material& material, int sortingOrder,
                                  float depthBias) {
    size_t n = mesh.VertexCount();
    if (n == 0 || positions.size() < n || mesh.indices.empty()) return;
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

// Lights the world positions and normals gathered for `mesh` and adds its triangles as one item.
void RenderContext::DrawShaded(const Mesh& mesh, const Material& material, int sortingOrder, float depth) {
    Shade(mesh, material);
    bool tiled = material.mainTexture &&
                 (material.mainTextureScale != Vec2{1, 1} || material.mainTextureOffset != Vec2{});
    BeginItem(material.mainTexture.get());
    EmitTriangles(mesh.indices, material.cullBackFaces, tiled);
    EndItem(sortingOrder, depth, material.mainTexture.get(), material.blend);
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
    for (size_t i = 0; i < vertices.size(); ++i) {
        float clip[4];
        _viewProjection.MultiplyPoint4(vertices[i].position, clip);
        _source[i] = {clip[0], clip[1], clip[2], clip[3], vertices[i].color, vertices[i].uv};
    }
    BeginItem(texture);
    if (_flat.enabled && texture && vertices.size() == 4 && indices.size() == 6) {
        // A sprite, a label or a shadow: copied as a rectangle where it projects to one.
        bool inFront = true;
        std::array<Vec2, 4> screen;
        for (size_t i = 0; i < 4; ++i) {
            inFront = inFront && _source[i].w >= _near;
            if (inFront) screen[i] = ToScreen(_source[i]);
        }
        if (inFront && indices[0] < 4 && indices[1] < 4 && indices[2] < 4) {
            Vec2 a = screen[indices[0]], b = screen[indices[1]], c = screen[indices[2]];
            float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (cullBackFaces && cross >= 0) {  // front faces wind clockwise on screen
                ++_stats.backFaces;
                EndItem(sortingOrder, 0, texture, blend);
                return;
            }
            if (TryRectangle(screen.data(), _source.data(),
                             rectangleTolerance >= 0 ? rectangleTolerance : _flat.rectangleTolerance)) {
                EndItem(sortingOrder, Depth(world.center) - depthBias, texture, blend);
                return;
            }
        }
    }
    EmitTriangles(indices, cullBackFaces, false);
    EndItem(sortingOrder, Depth(world.center) - depthBias, texture, blend);
}

void RenderContext::PlanFlatColors(std::span<const uint32_t> indices) {
    // Triangles in pairs that share an edge are the two halves of a quad: they get one colour,
    // so the flat shading shows bands along the mesh's rows rather than shards.
    size_t n = _source.size(), count = indices.size() / 3;
    _flatColors.resize(count);
    for (size_t t = 0; t < count; ++t) {
        uint32_t corners[6] = {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2], 0, 0, 0};
        int unique = 3;
        bool pair = false;
        if (t + 1 < count) {
            int shared = 0;
            uint32_t extra = 0;
            for (int k = 0; k < 3; ++k) {
                uint32_t v = indices[3 * (t + 1) + size_t(k)];
                if (v == corners[0] || v == corners[1] || v == corners[2])
                    ++shared;
                else
                    extra = v;
            }
            if (shared == 2) {
                corners[3] = extra;
                unique = 4;
                pair = true;
            }
        }
        bool valid = true;
        for (int k = 0; k < unique; ++k) valid = valid && corners[k] < n;
        FlatColor flat{};
        if (valid) {
            Color sum(0, 0, 0, 0), lo(1e9f, 1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f, -1e9f);
            for (int k = 0; k < unique; ++k) {
                const Color& c = _source[corners[k]].color;
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                lo = {std::min(lo.r, c.r), std::min(lo.g, c.g), std::min(lo.b, c.b), std::min(lo.a, c.a)};
                hi = {std::max(hi.r, c.r), std::max(hi.g, c.g), std::max(hi.b, c.b), std::max(hi.a, c.a)};
            }
            float k = 1.0f / float(unique);
            flat.color = Rgba8::From(Color(sum.r * k, sum.g * k, sum.b * k, sum.a * k));
            flat.spread = int(std::max({hi.r - lo.r, hi.g - lo.g, hi.b - lo.b, hi.a - lo.a}) * 255.0f);
        }
        _flatColors[t] = flat;
        if (pair) _flatColors[++t] = flat;
    }
}

void RenderContext::EmitTriangles(std::span<const uint32_t> indices, bool cull, bool tiled) {
    _emitted.assign(_source.size(), -1);
    size_t n = _source.size();
    if (_flat.enabled && !tiled) PlanFlatColors(indices);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
        if (ia >= n || ib >= n || ic >= n) continue;
        const ClipVertex &a = _source[ia], &b = _source[ib], &c = _source[ic];
        bool inFront = a.w >= _near && b.w >= _near && c.w >= _near;
        if (!inFront && a.w < _near && b.w < _near && c.w < _near) continue;
        if (tiled) {
            // Textures do not repeat on every renderer, so a tiled face is cut at the texture's
            // edges and every piece mapped into one copy of it.
            float minU = std::min({a.uv.x, b.uv.x, c.uv.x}), maxU = std::max({a.uv.x, b.uv.x, c.uv.x});
            float minV = std::min({a.uv.y, b.uv.y, c.uv.y}), maxV = std::max({a.uv.y, b.uv.y, c.uv.y});
            int u0 = int(std::floor(minU + 1e-4f)), u1 = std::max(u0, int(std::ceil(maxU - 1e-4f)) - 1);
            int v0 = int(std::floor(minV + 1e-4f)), v1 = std::max(v0, int(std::ceil(maxV - 1e-4f)) - 1);
            if (u1 - u0 > 256 || v1 - v0 > 256) continue;  // absurd tiling: skip rather than stall
            // Each cut splits what is left in two, so neighbouring pieces share their edges exactly.
            Polygon rest{a, b, c}, column, columnRest, cell, cellRest;
            int restCount = 3;
            for (int i = u0; i <= u1 && restCount >= 3; ++i) {
                int columnCount = restCount;
                if (i < u1) {
                    SplitPolygon(
                        rest, restCount, [&](const ClipVertex& v) { return v.uv.x - float(i + 1); }, column,
                        columnCount, columnRest, restCount);
                    rest = columnRest;
                } else {
                    column = rest;
                    restCount = 0;
                }
                for (int j = v0; j <= v1 && columnCount >= 3; ++j) {
                    int cellCount = columnCount;
                    if (j < v1) {
                        SplitPolygon(
                            column, columnCount, [&](const ClipVertex& v) { return v.uv.y - float(j + 1); },
                            cell, cellCount, cellRest, columnCount);
                        column = cellRest;
                    } else {
                        cell = column;
                        columnCount = 0;
                    }
                    if (cellCount < 3) continue;
                    for (int q = 0; q < cellCount; ++q) cell[size_t(q)].uv -= Vec2(float(i), float(j));
                    EmitPolygon(cell, cellCount, cull);
                }
            }
            continue;
        }
        if (!inFront) {
            Polygon polygon{a, b, c};
            EmitPolygon(polygon, 3, cull);
            continue;
        }
        Vec2 pa = ToScreen(a), pb = ToScreen(b), pc = ToScreen(c);
        float cross = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
        if (cross == 0) continue;
        if (cull && cross > 0) {  // front faces wind clockwise on screen
            ++_stats.backFaces;
            continue;
        }
        float depth = (a.w + b.w + c.w) * (1.0f / 3.0f);
        if (_flat.enabled && _flatColors[t / 3].spread <= _flat.uniformTolerance) {
            // One colour for the whole triangle: the software renderer's fast fill.
            Rgba8 flat = _flatColors[t / 3].color;
            int32_t first = int32_t(_vertices.size());
            _vertices.push_back({pa, flat, a.uv});
            _vertices.push_back({pb, flat, b.uv});
            _vertices.push_back({pc, flat, c.uv});
            _triangles.push_back({first, first + 1, first + 2, depth});
            continue;
        }
        int32_t& ea = _emitted[ia];
        if (ea < 0) ea = EmitVertex(a);
        int32_t& eb = _emitted[ib];
        if (eb < 0) eb = EmitVertex(b);
        int32_t& ec = _emitted[ic];
        if (ec < 0) ec = EmitVertex(c);
        _triangles.push_back({ea, eb, ec, depth});
    }
}

bool RenderContext::TryRectangle(const Vec2* screen, const ClipVertex* corners, float tolerance) {
    float minX = screen[0].x, maxX = minX, minY = screen[0].y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, screen[i].x), maxX = std::max(maxX, screen[i].x);
        minY = std::min(minY, screen[i].y), maxY = std::max(maxY, screen[i].y);
    }
    if (maxX - minX < 2 * tolerance + 1 || maxY - minY < 2 * tolerance + 1) return false;
    // Each point must sit at its own corner, and the texture must run along the rectangle's sides.
    int seen = 0;
    float u[2] = {-1, -1}, v[2] = {-1, -1};  // [left, right], [bottom, top]
    for (int i = 0; i < 4; ++i) {
        bool left = screen[i].x - minX <= tolerance, right = maxX - screen[i].x <= tolerance;
        bool bottom = screen[i].y - minY <= tolerance, top = maxY - screen[i].y <= tolerance;
        if (left == right || bottom == top) return false;
        int corner = (right ? 1 : 0) | (top ? 2 : 0);
        if (seen & (1 << corner)) return false;
        seen |= 1 << corner;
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
        if (ColorSpread(corners[0].color, corners[i].color, corners[i].color) > 2) return false;
    }
    if (u[0] >= u[1] || v[1] >= v[0]) return false;  // mirrored or upside down: leave it to triangles
    if (u[0] < -0.001f || u[1] > 1.001f || v[1] < -0.001f || v[0] > 1.001f) return false;
    // Whole pixels, so that neighbouring pieces meet without seams.
    float x0 = std::round(minX), x1 = std::round(maxX), y0 = std::round(minY), y1 = std::round(maxY);
    if (_itemTexture) {
        // Within a pixel of the texture's own size: copy it one to one, which needs no scaling.
        float w = float(_itemTexture->Width()) * (u[1] - u[0]),
              h = float(_itemTexture->Height()) * (v[0] - v[1]);
        if (std::abs((x1 - x0) - w) <= 1.01f && std::abs((y1 - y0) - h) <= 1.01f) {
            x1 = x0 + std::round(w);
            y1 = y0 + std::round(h);
        }
    }
    _rects.push_back({Rect(x0, y0, x1 - x0, y1 - y0), Rect(u[0], v[1], u[1] - u[0], v[0] - v[1]),
                      Rgba8::From(corners[0].color)});
    return true;
}

void RenderContext::EmitPolygon(Polygon& polygon, int count, bool cull) {
    Polygon clipped;
    int n = ClipPolygon(polygon, count, clipped, [&](const ClipVertex& v) { return v.w - _near; });
    if (n < 3) return;
    std::array<Vec2, 16> screen;
    float area = 0;
    for (int i = 0; i < n; ++i) screen[size_t(i)] = ToScreen(clipped[size_t(i)]);
    for (int i = 0; i < n; ++i) {
        Vec2 p = screen[size_t(i)], q = screen[size_t((i + 1) % n)];
        area += p.x * q.y - q.x * p.y;
    }
    if (area == 0) return;
    if (cull && area > 0) {
        ++_stats.backFaces;
        return;
    }
    bool flat = _flat.enabled;
    for (int i = 1; flat && i + 1 < n; ++i)
        flat = ColorSpread(clipped[0].color, clipped[size_t(i)].color, clipped[size_t(i + 1)].color) <=
               _flat.uniformTolerance;
    int32_t first = int32_t(_vertices.size());
    for (int i = 0; i < n; ++i) {
        const ClipVertex& v = clipped[size_t(i)];
        _vertices.push_back({screen[size_t(i)], Rgba8::From(flat ? clipped[0].color : v.color), v.uv});
    }
    for (int i = 1; i + 1 < n; ++i) {
        float depth = (clipped[0].w + clipped[size_t(i)].w + clipped[size_t(i + 1)].w) * (1.0f / 3.0f);
        _triangles.push_back({first, first + i, first + i + 1, depth});
    }
}

void RenderContext::DrawItems(size_t begin, size_t end) {
    TextureId batchTexture = kNoTexture;
    BlendMode batchBlend = BlendMode::Opaque;
    auto flushBatch = [&] {
        if (_batchIndices.empty()) return;
        _device->DrawGeometry(_batchVertices, _batchIndices, batchTexture, batchBlend);
        _stats.triangles += int(_batchIndices.size() / 3);
        ++_stats.drawCalls;
        _batchVertices.clear();
        _batchIndices.clear();
    };
    for (size_t k = begin; k < end; ++k) {
        const Item& item = _items[_order[k]];
        TextureId texture = item.texture ? item.texture->Handle(*_device) : kNoTexture;
        if (item.texture && texture == kNoTexture) continue;  // a texture the device refused: draw nothing
        if (item.triangleCount > 0) {
            if (texture != batchTexture || item.blend != batchBlend) {
                flushBatch();
                batchTexture = texture;
                batchBlend = item.blend;
            }
            int32_t offset = int32_t(_batchVertices.size()) - int32_t(item.firstVertex);
            _batchVertices.insert(_batchVertices.end(), _vertices.begin() + item.firstVertex,
                                  _vertices.begin() + item.firstVertex + item.vertexCount);
            for (uint32_t t = item.firstTriangle; t < item.firstTriangle + item.triangleCount; ++t) {
                const Triangle& tri = _triangles[t];
                _batchIndices.insert(_batchIndices.end(), {tri.a + offset, tri.b + offset, tri.c + offset});
            }
        }
        if (item.rectCount > 0) {
            flushBatch();
            for (uint32_t r = item.firstRect; r < item.firstRect + item.rectCount; ++r) {
                const RectPiece& piece = _rects[r];
                _device->DrawRect(piece.destination, texture, piece.source, piece.color, item.blend);
                ++_stats.rectangles;
                ++_stats.drawCalls;
            }
        }
    }
    flushBatch();
}

void RenderContext::DrawBackground() {
    Int2 size{int(_output.x), int(_output.y)};
    if (!_gradient || _gradient->Width() != size.x || _gradient->Height() != size.y ||
        _gradientTop != _backgroundTop || _gradientBottom != _backgroundBottom) {
        _gradient = std::make_unique<Texture>(GradientImage(size, _backgroundTop, _backgroundBottom), false,
                                              "Background");
        _gradientTop = _backgroundTop;
        _gradientBottom = _backgroundBottom;
    }
    TextureId id = _gradient->Handle(*_device);
    if (id == kNoTexture) {
        _device->Clear(_backgroundBottom);
        return;
    }
    _device->DrawRect(Rect(0, 0, _output.x, _output.y), id, Rect(0, 0, 1, 1), {255, 255, 255, 255},
                      BlendMode::Opaque);
    ++_stats.drawCalls;
}

uint64_t RenderContext::HashItems(size_t end) const {
    Hasher h;
    h.Value(_output);
    h.Value(_backgroundTop);
    h.Value(_backgroundBottom);
    for (size_t k = 0; k < end; ++k) {
        const Item& item = _items[_order[k]];
        h.Value(item.order);
        h.Value(item.blend);
        h.Value(item.texture);
        if (item.texture) h.Value(item.texture->Version());
        h.Bytes(_vertices.data() + item.firstVertex, item.vertexCount * sizeof(DeviceVertex));
        for (uint32_t t = item.firstTriangle; t < item.firstTriangle + item.triangleCount; ++t) {
            const Triangle& tri = _triangles[t];
            int32_t corners[3] = {tri.a - int32_t(item.firstVertex), tri.b - int32_t(item.firstVertex),
                                  tri.c - int32_t(item.firstVertex)};
            h.Value(corners);
        }
        h.Bytes(_rects.data() + item.firstRect, item.rectCount * sizeof(RectPiece));
    }
    return h.value;
}

void RenderContext::Flush() {
    _order.resize(_items.size());
    for (uint32_t i = 0; i < _order.size(); ++i) _order[i] = i;
    std::sort(_order.begin(), _order.end(), [&](uint32_t x, uint32_t y) {
        const Item &a = _items[x], &b = _items[y];
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
    // The base layer: the background and whatever lies under the shadows. It rarely changes, so
    // it is drawn into a picture once and copied while its triangles stay the same.
    size_t base = 0;
    while (base < _order.size() && _items[_order[base]].order < Renderer::kShadowOrder) ++base;
    Int2 size{int(_output.x), int(_output.y)};
    bool drawn = false;
    if (_cacheEnabled) {
        uint64_t hash = HashItems(base);
        if (_cache != kNoTexture && (_cacheSerial != _device->Serial() || _cacheSize != size)) {
            if (_cacheSerial == _device->Serial()) _device->DestroyTexture(_cache);
            _cache = kNoTexture;
            _cacheValid = false;
        }
        if (_cache == kNoTexture) {
            _cache = _device->CreateTarget(size);
            _cacheSerial = _device->Serial();
            _cacheSize = size;
            _cacheValid = false;
        }
        if (_cache != kNoTexture) {
            if (!_cacheValid || hash != _cacheHash) {
                if (_device->SetTarget(_cache)) {
                    DrawBackground();
                    DrawItems(0, base);
                    _device->SetTarget(kNoTexture);
                    _cacheHash = hash;
                    _cacheValid = true;
                }
            } else {
                _stats.baseLayerReused = true;
            }
            if (_cacheValid) {
                _device->DrawRect(Rect(0, 0, _output.x, _output.y), _cache, Rect(0, 0, 1, 1),
                                  {255, 255, 255, 255}, BlendMode::Opaque);
                ++_stats.drawCalls;
                drawn = true;
            }
        }
    }
    if (!drawn) {
        DrawBackground();
        DrawItems(0, base);
    }
    DrawItems(base, _order.size());
    _items.clear();
    _vertices.clear();
    _triangles.clear();
    _rects.clear();
}

}  // namespace cascade
