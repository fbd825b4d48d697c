/*
 * Lights mesh vertices on the CPU and picks one fill colour per triangle. Shade turns world
 * positions and normals into coloured clip-space vertices, reading the world's light from
 * RenderSettings. The flat colour code works on vertices that already carry their colours:
 * PlanFlatColors walks a FlatColorPlanner over the whole index list, while other callers can step
 * through it themselves. The planner keeps its place between calls, so triangles must be asked for
 * in rising order.
 */
#include "engine/render/shading.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_settings.h"

namespace cascade::detail {
namespace {
float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
}  // namespace

void Shade(const Mesh& mesh, const Material& m, std::span<const Vec3> worldPositions,
           std::span<const Vec3> worldNormals, const Projection& projection, std::vector<ClipVertex>& out) {
    const Lighting& light = RenderSettings::Light();
    size_t n = mesh.VertexCount();
    out.resize(n);
    // Arrays of the wrong length are ignored rather than read in part: normals fall back to
    // straight up, colours to the material's alone, and UVs to a default Vec2 without scale or
    // offset.
    bool hasNormals = worldNormals.size() >= n;
    bool hasColors = mesh.colors.size() == n;
    bool hasUvs = mesh.uvs.size() == n;
    const Bounds& bounds = mesh.GetBounds();
    // The floor on the height keeps a flat mesh from dividing by zero. All its vertices then lie
    // at the bottom and take the full bottomShade.
    float bottom = bounds.Min().y, halfHeight = std::max(bounds.extents.y, 1e-6f);
    bool shadeFoot = m.lit && m.bottomShade != 1.0f;
    Vec3 cameraPosition = projection.CameraPosition();
    // Below this the highlight is under half a level: skip its power.
    float specularFrom =
        m.specular > 0 ? std::pow(0.5f / (255.0f * m.specular), 1.0f / std::max(m.shininess, 1.0f)) : 2;
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = worldPositions[i];
        Color c = hasColors ? m.color * mesh.colors[i] : m.color;
        if (m.lit) {
            Vec3 normal = hasNormals ? worldNormals[i] : Vec3::Up();
            float lambert = std::max(0.0f, Vec3::Dot(normal, light.towardLight));
            float k = light.ambient + light.diffuse * lambert;
            if (shadeFoot) {
                // Measured in the mesh's own space, so the dark foot stays with the mesh however
                // it is bent or turned. With bottomShade 0.74, a vertex half an extent above the
                // bottom has t 0.5 and keeps 0.87 of its light.
                float t = Clamp01((mesh.positions[i].y - bottom) / halfHeight);
                k *= m.bottomShade + (1 - m.bottomShade) * t;
            }
            Color lit{c.r * k * light.lightColor.r, c.g * k * light.lightColor.g,
                      c.b * k * light.lightColor.b, c.a};
            if (m.specular > 0) {
                Vec3 half = (light.towardLight + (cameraPosition - p).Normalized()).Normalized();
                float nh = Vec3::Dot(normal, half);
                // For specular 0.45 and shininess 42 the cut-off is about 0.879, so most vertices
                // facing away from the highlight never reach the second pow.
                if (nh > specularFrom) {
                    float s = m.specular * std::pow(nh, m.shininess);
                    lit.r += s * light.specularColor.r, lit.g += s * light.specularColor.g,
                        lit.b += s * light.specularColor.b;
                }
            }
            c = lit;
        }
        // Emission is added after lighting and to unlit materials too, so it glows at full
        // strength in shade. Its alpha is its strength and leaves the vertex's alpha alone.
        c.r += m.emission.r * m.emission.a, c.g += m.emission.g * m.emission.a,
            c.b += m.emission.b * m.emission.a;
        Vec2 uv = hasUvs ? Vec2::Scale(mesh.uvs[i], m.mainTextureScale) + m.mainTextureOffset : Vec2{};
        out[i] = projection.ToClip(p, c, uv);
    }
}

void PlanFlatColors(std::span<const ClipVertex> vertices, std::span<const uint32_t> indices,
                    std::vector<FlatColor>& out) {
    FlatColorPlanner planner(vertices, indices);
    out.resize(indices.size() / 3);
    for (size_t t = 0; t < out.size(); ++t) out[t] = planner.At(t);
}

// Pairing is greedy from the first triangle, so triangles nobody asks for must still be walked to
// find where later groups start. A smaller t than before would get the current group's colour, and
// t must be below the triangle count because the indices are read unchecked.
const FlatColor& FlatColorPlanner::At(size_t t) {
    // Triangles in pairs that share an edge are the two halves of a quad: they get one colour,
    // so the flat shading shows bands along the mesh's rows rather than shards.
    while (_groupEnd <= t) {
        size_t first = _groupEnd;
        _corners[0] = _indices[3 * first], _corners[1] = _indices[3 * first + 1], _corners[2] = _indices[3 * first + 2];
        _unique = 3;
        if (first + 1 < _count) {
            int shared = 0;
            uint32_t extra = 0;
            for (int k = 0; k < 3; ++k) {
                uint32_t v = _indices[3 * (first + 1) + size_t(k)];
                if (v == _corners[0] || v == _corners[1] || v == _corners[2])
                    ++shared;
                else
                    extra = v;
            }
            // Triangles 0 1 2 and 0 2 3 share corners 0 and 2, so 3 becomes the fourth corner and
            // the group covers both. Sharing one corner or all three leaves the first triangle on
            // its own.
            if (shared == 2) {
                _corners[3] = extra;
                _unique = 4;
            }
        }
        _groupEnd = first + (_unique == 4 ? 2 : 1);
        _known = false;
    }
    if (_known) return _color;
    size_t n = _vertices.size();
    bool valid = true;
    // An index past the vertices gives the whole group the default FlatColor instead of reading
    // out of bounds.
    for (int k = 0; k < _unique; ++k) valid = valid && _corners[k] < n;
    FlatColor flat{};
    if (valid) {
        Color sum(0, 0, 0, 0), lo(1e9f, 1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f, -1e9f);
        for (int k = 0; k < _unique; ++k) {
            const Color& c = _vertices[_corners[k]].color;
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
            lo = {std::min(lo.r, c.r), std::min(lo.g, c.g), std::min(lo.b, c.b), std::min(lo.a, c.a)};
            hi = {std::max(hi.r, c.r), std::max(hi.g, c.g), std::max(hi.b, c.b), std::max(hi.a, c.a)};
        }
        float k = 1.0f / float(_unique);
        flat.color = Rgba8::From(Color(sum.r * k, sum.g * k, sum.b * k, sum.a * k));
        flat.spread = int(std::max({hi.r - lo.r, hi.g - lo.g, hi.b - lo.b, hi.a - lo.a}) * 255.0f);
    }
    _color = flat;
    _known = true;
    return _color;
}

// Takes the gap channel by channel and truncates the widest: reds of 0.2, 0.5 and 0.4 with the
// other channels equal give 0.3 * 255 = 76.5, returned as 76.
int ColorSpread(const Color& a, const Color& b, const Color& c) {
    auto spread = [](float x, float y, float z) {
        return (std::max({x, y, z}) - std::min({x, y, z})) * 255.0f;
    };
    return int(std::max(
        {spread(a.r, b.r, c.r), spread(a.g, b.g, c.g), spread(a.b, b.b, c.b), spread(a.a, b.a, c.a)}));
}

}  // namespace cascade::detail
