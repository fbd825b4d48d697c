#include "engine/render/render_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/scene/transform.h"

namespace cascade {
namespace {
template <typename Distance>
int ClipPolygon(const auto* in, int count, auto* out, Distance distance) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const auto& current = in[i];
        const auto& next = in[(i + 1) % count];
        float dc = distance(current), dn = distance(next);
        if (dc >= 0) out[n++] = current;
        if ((dc >= 0) != (dn >= 0)) {
            float t = dc / (dc - dn);
            auto v = current;
            v.x += (next.x - current.x) * t;
            v.y += (next.y - current.y) * t;
            v.z += (next.z - current.z) * t;
            v.w += (next.w - current.w) * t;
            v.color = Color::Lerp(current.color, next.color, t);
            v.uv = Vec2::Lerp(current.uv, next.uv, t);
            out[n++] = v;
        }
    }
    return n;
}

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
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
    _vertices.clear();
    _triangles.clear();
    _items.clear();
    _stats = {};
}

float RenderContext::Depth(Vec3 world) const { return Vec3::Dot(world - _cameraPosition, _cameraForward); }

float RenderContext::PixelsPerUnit(float depth) const { return _focal / std::max(depth, _near); }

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

void RenderContext::BeginItem() {
    _itemFirstVertex = uint32_t(_vertices.size());
    _itemFirstTriangle = uint32_t(_triangles.size());
}

void RenderContext::EndItem(int order, float depth, Texture* texture, BlendMode blend) {
    uint32_t triangleCount = uint32_t(_triangles.size()) - _itemFirstTriangle;
    if (triangleCount == 0) {
        _vertices.resize(_itemFirstVertex);
        return;
    }
    // Back to front inside the piece too: a bent or concave mesh overlaps itself.
    std::sort(_triangles.begin() + _itemFirstTriangle, _triangles.end(),
              [](const Triangle& x, const Triangle& y) { return x.depth > y.depth; });
    _items.push_back({order, depth, uint32_t(_items.size()), _itemFirstVertex,
                      uint32_t(_vertices.size()) - _itemFirstVertex, _itemFirstTriangle, triangleCount, texture, blend});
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
            Color lit{c.r * k * light.lightColor.r, c.g * k * light.lightColor.g, c.b * k * light.lightColor.b, c.a};
            if (m.specular > 0) {
                Vec3 half = (light.towardLight + (_cameraPosition - p).Normalized()).Normalized();
                float s = m.specular * std::pow(std::max(0.0f, Vec3::Dot(normal, half)), m.shininess);
                lit.r += s * light.specularColor.r, lit.g += s * light.specularColor.g, lit.b += s * light.specularColor.b;
            }
            c = lit;
        }
        c.r += m.emission.r * m.emission.a, c.g += m.emission.g * m.emission.a, c.b += m.emission.b * m.emission.a;
        ClipVertex& v = _source[i];
        float clip[4];
        _viewProjection.MultiplyPoint4(p, clip);
        v.x = clip[0], v.y = clip[1], v.z = clip[2], v.w = clip[3];
        v.color = c;
        v.uv = hasUvs ? Vec2::Scale(mesh.uvs[i], m.mainTextureScale) + m.mainTextureOffset : Vec2{};
    }
}

void RenderContext::DrawMesh(const Mesh& mesh, const Mat4& localToWorld, const Material& material, int sortingOrder,
                             float depthBias) {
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
        for (size_t i = 0; i < n; ++i) _worldNormals[i] = normalMatrix.MultiplyVector(mesh.normals[i]).Normalized();
    } else {
        _worldNormals.clear();
    }
    Shade(mesh, material);
    bool tiled = material.mainTexture && (material.mainTextureScale != Vec2{1, 1} || material.mainTextureOffset != Vec2{});
    BeginItem();
    EmitTriangles(mesh.indices, material.cullBackFaces, tiled);
    EndItem(sortingOrder, Depth(world.center) - depthBias, material.mainTexture.get(), material.blend);
}

void RenderContext::DrawMeshWorld(const Mesh& mesh, std::span<const Vec3> positions, std::span<const Vec3> normals,
                                  const Material& material, int sortingOrder, float depthBias) {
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
    if (normals.size() >= n) _worldNormals.assign(normals.begin(), normals.begin() + std::ptrdiff_t(n));
    else _worldNormals.clear();
    Shade(mesh, material);
    bool tiled = material.mainTexture && (material.mainTextureScale != Vec2{1, 1} || material.mainTextureOffset != Vec2{});
    BeginItem();
    EmitTriangles(mesh.indices, material.cullBackFaces, tiled);
    EndItem(sortingOrder, Depth(world.center) - depthBias, material.mainTexture.get(), material.blend);
}

void RenderContext::DrawTriangles(std::span<const WorldVertex> vertices, std::span<const uint32_t> indices,
                                  Texture* texture, BlendMode blend, int sortingOrder, float depthBias,
                                  bool cullBackFaces) {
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
    BeginItem();
    EmitTriangles(indices, cullBackFaces, false);
    EndItem(sortingOrder, Depth(world.center) - depthBias, texture, blend);
}

void RenderContext::EmitTriangles(std::span<const uint32_t> indices, bool cull, bool tiled) {
    _emitted.assign(_source.size(), -1);
    size_t n = _source.size();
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
            Polygon source{a, b, c}, column, cell;
            for (int i = u0; i <= u1; ++i) {
                int m = ClipPolygon(source.data(), 3, column.data(), [&](const ClipVertex& v) { return v.uv.x - float(i); });
                Polygon tmp;
                m = ClipPolygon(column.data(), m, tmp.data(), [&](const ClipVertex& v) { return float(i + 1) - v.uv.x; });
                if (m < 3) continue;
                for (int j = v0; j <= v1; ++j) {
                    Polygon tmp2;
                    int k = ClipPolygon(tmp.data(), m, tmp2.data(), [&](const ClipVertex& v) { return v.uv.y - float(j); });
                    k = ClipPolygon(tmp2.data(), k, cell.data(), [&](const ClipVertex& v) { return float(j + 1) - v.uv.y; });
                    if (k < 3) continue;
                    for (int q = 0; q < k; ++q) cell[size_t(q)].uv -= Vec2(float(i), float(j));
                    EmitPolygon(cell, k, cull);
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
        int32_t& ea = _emitted[ia];
        if (ea < 0) ea = EmitVertex(a);
        int32_t& eb = _emitted[ib];
        if (eb < 0) eb = EmitVertex(b);
        int32_t& ec = _emitted[ic];
        if (ec < 0) ec = EmitVertex(c);
        _triangles.push_back({ea, eb, ec, (a.w + b.w + c.w) * (1.0f / 3.0f)});
    }
}

void RenderContext::EmitPolygon(Polygon& polygon, int count, bool cull) {
    Polygon clipped;
    int n = ClipPolygon(polygon.data(), count, clipped.data(), [&](const ClipVertex& v) { return v.w - _near; });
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
    int32_t first = int32_t(_vertices.size());
    for (int i = 0; i < n; ++i) {
        const ClipVertex& v = clipped[size_t(i)];
        _vertices.push_back({screen[size_t(i)], Rgba8::From(v.color), v.uv});
    }
    for (int i = 1; i + 1 < n; ++i) {
        float depth = (clipped[0].w + clipped[size_t(i)].w + clipped[size_t(i + 1)].w) * (1.0f / 3.0f);
        _triangles.push_back({first, first + i, first + i + 1, depth});
    }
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
    for (uint32_t index : _order) {
        const Item& item = _items[index];
        TextureId texture = item.texture ? item.texture->Handle(*_device) : kNoTexture;
        if (item.texture && texture == kNoTexture) continue;  // a texture the device refused: draw nothing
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
    flushBatch();
    _items.clear();
    _vertices.clear();
    _triangles.clear();
}

}  // namespace cascade
