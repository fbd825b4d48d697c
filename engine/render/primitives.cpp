/*
 * Builds meshes for simple shapes from their dimensions. Each public mesh builder writes
 * positions, normals and texture coordinates through AddVertex, which hands back the index that
 * AddQuad or AddTriangle then joins into triangles. Those two helpers choose the winding by
 * comparing the triangle's cross product with an outward direction, so a builder may list corners
 * in either turning sense. Round shapes repeat their first column at the end, and every builder
 * calls MarkChanged once its arrays are filled. BevelStepLength and CoarseBevelBelow build
 * nothing; they measure the rounding that MakeRoundedBox produces.
 */
#include "engine/render/primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cascade {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Appends a quad a-b-c-d (in order around its edge), turned so that it faces `outward`.
void AddQuad(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
    Vec3 n = Vec3::Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    // When a, b and c are nearly in line or very close together, their cross product is too short
    // to trust, so the other half of the quad decides the facing.
    if (n.SqrLength() < 1e-14f) n = Vec3::Cross(mesh.positions[c] - mesh.positions[a], mesh.positions[d] - mesh.positions[a]);
    // Both orders split the quad along the diagonal a-c; only the turning sense differs.
    if (Vec3::Dot(n, outward) >= 0) mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
    else mesh.indices.insert(mesh.indices.end(), {a, c, b, a, d, c});
}

void AddTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    Vec3 n = Vec3::Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    if (Vec3::Dot(n, outward) >= 0) mesh.indices.insert(mesh.indices.end(), {a, b, c});
    else mesh.indices.insert(mesh.indices.end(), {a, c, b});
}

// The three arrays grow together, so the returned index is valid in each of them.
uint32_t AddVertex(Mesh& mesh, Vec3 p, Vec3 n, Vec2 uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
    return uint32_t(mesh.positions.size() - 1);
}

// The six faces of a box: outward normal and two tangents (u right, v up as seen from outside).
struct Face {
    // In every row v crossed with u gives the normal. Breaking that in one row would mirror the
    // texture on that face.
    Vec3 normal, u, v;
};
constexpr Face kFaces[6] = {
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // front (towards -z, the camera side)
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // back
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // right
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // left
};

// The axis only selects the component and its sign is ignored: {-1, 0, 0} yields v.x, so half
// sizes stay positive on the back and left faces.
float Component(Vec3 v, Vec3 axis) { return std::abs(axis.x) > 0 ? v.x : std::abs(axis.y) > 0 ? v.y : v.z; }

// Cut positions along one axis of a face: the rounded strip mapped so that the angle around the
// edge grows evenly, then the flat middle.
std::vector<float> Cuts(float half, float radius, int bevel, int flat) {
    // With half 0.5, radius 0.15, bevel 3 and flat 1, inner is 0.35 and the cuts are -0.5, -0.437,
    // -0.390, -0.35 and their mirror images: 2 * bevel + flat + 1 = 8 values. With radius 0 only
    // the flat + 1 cuts remain, running from -half to half.
    float inner = half - radius;
    std::vector<float> cuts;
    if (radius > 0)
        for (int j = bevel; j >= 1; --j) cuts.push_back(-inner - radius * std::tan(float(j) / float(bevel) * kPi / 4));
    for (int j = 0; j <= flat; ++j) cuts.push_back(-inner + 2 * inner * float(j) / float(flat));
    if (radius > 0)
        for (int j = 1; j <= bevel; ++j) cuts.push_back(inner + radius * std::tan(float(j) / float(bevel) * kPi / 4));
    return cuts;
}
}  // namespace

MeshPtr MakeBox(Vec3 size, Vec3 center) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Box";
    Vec3 h = size * 0.5f;
    for (const Face& f : kFaces) {
        Vec3 n = Vec3::Scale(f.normal, h), u = Vec3::Scale(f.u, h), v = Vec3::Scale(f.v, h);
        // Each face gets four vertices of its own, 24 in all, because a corner shared between
        // faces could hold only one normal.
        uint32_t a = AddVertex(*mesh, center + n - u - v, f.normal, {0, 1});
        uint32_t b = AddVertex(*mesh, center + n + u - v, f.normal, {1, 1});
        uint32_t c = AddVertex(*mesh, center + n + u + v, f.normal, {1, 0});
        uint32_t d = AddVertex(*mesh, center + n - u + v, f.normal, {0, 0});
        AddQuad(*mesh, a, b, c, d, f.normal);
    }
    mesh->MarkChanged();
    return mesh;
}

MeshPtr MakeRoundedBox(const RoundedBoxShape& shape) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "RoundedBox";
    Vec3 half = shape.size * 0.5f;
    // Stopping just short of half the smallest side keeps the inner box above zero size, so the
    // flat cuts never fall on one another.
    float r = std::clamp(shape.radius, 0.0f, std::min({half.x, half.y, half.z}) * 0.999f);
    int bevel = std::max(1, shape.bevelSegments);
    Vec3 inner = half - Vec3(r, r, r);
    int flatXZ = std::max(1, shape.sideSegments.x), flatY = std::max(1, shape.sideSegments.y);
    int bevelY = shape.bevelSegmentsY > 0 ? shape.bevelSegmentsY : bevel;
    auto flatFor = [&](Vec3 axis) { return std::abs(axis.y) > 0 ? flatY : flatXZ; };
    auto bevelFor = [&](Vec3 axis) { return std::abs(axis.y) > 0 ? bevelY : bevel; };

    for (const Face& f : kFaces) {
        float hu = Component(half, f.u), hv = Component(half, f.v), hn = Component(half, f.normal);
        std::vector<float> cu = Cuts(hu, r, bevelFor(f.u), flatFor(f.u));
        std::vector<float> cv = Cuts(hv, r, bevelFor(f.v), flatFor(f.v));
        // The faces append to the same arrays, so each grid's indices start from this offset.
        uint32_t first = uint32_t(mesh->positions.size());
        for (size_t j = 0; j < cv.size(); ++j)
            for (size_t i = 0; i < cu.size(); ++i) {
                // A point on the sharp box, pushed out from the inner box onto the rounded surface.
                Vec3 onBox = f.u * cu[i] + f.v * cv[j] + f.normal * hn;
                // Clamping changes only the components outside the inner box: one on the flat
                // middle, two along an edge, three at a corner. For a unit box with radius 0.15,
                // the cut at 0.390 leaves a difference of 0.040 along u and 0.15 along the normal,
                // a lean of 15 degrees.
                Vec3 clamped{std::clamp(onBox.x, -inner.x, inner.x), std::clamp(onBox.y, -inner.y, inner.y),
                             std::clamp(onBox.z, -inner.z, inner.z)};
                Vec3 dir = (onBox - clamped).Normalized();
                // A unit vector has squared length 1, so a value under 0.5 means there was no
                // usable difference to normalise.
                if (dir.SqrLength() < 0.5f) dir = f.normal;
                Vec3 p = r > 0 ? clamped + dir * r : onBox;
                Vec2 uv{(cu[i] + hu) / (2 * hu), 1 - (cv[j] + hv) / (2 * hv)};
                AddVertex(*mesh, shape.center + p, r > 0 ? dir : f.normal, uv);
            }
        uint32_t row = uint32_t(cu.size());
        for (uint32_t j = 0; j + 1 < cv.size(); ++j)
            for (uint32_t i = 0; i + 1 < row; ++i) {
                uint32_t a = first + j * row + i;
                // The surface leans at most about 55 degrees from the face normal, at the corners,
                // so that normal still tells outside from inside.
                AddQuad(*mesh, a, a + 1, a + 1 + row, a + row, f.normal);
            }
    }
    mesh->MarkChanged();
    return mesh;
}

float BevelStepLength(const RoundedBoxShape& shape) {
    Vec3 half = shape.size * 0.5f;
    // This must match the clamp in MakeRoundedBox, or the length would describe another mesh.
    float r = std::clamp(shape.radius, 0.0f, std::min({half.x, half.y, half.z}) * 0.999f);
    // The chord of an arc is 2r * sin(angle / 2), and one step turns by pi / 4 / bevelSegments.
    // Radius 0.15 with 3 steps gives 0.3 * sin(7.5 degrees), about 0.039. bevelSegmentsY plays no
    // part.
    return 2 * r * std::sin(kPi / 8 / float(std::max(1, shape.bevelSegments)));
}

float CoarseBevelBelow(const RoundedBoxShape& shape) {
    float step = BevelStepLength(shape);
    // A step of 0.039 gives about 77 pixels per unit. Without rounding the result is 0, which no
    // positive scale falls below.
    return step > 0 ? kSameLookBevelStepPixels / step : 0;
}

MeshPtr MakePlane(Vec2 size, Int2 segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Plane";
    int sx = std::max(1, segments.x), sz = std::max(1, segments.y);
    for (int j = 0; j <= sz; ++j)
        for (int i = 0; i <= sx; ++i) {
            float u = float(i) / float(sx), v = float(j) / float(sz);
            AddVertex(*mesh, {(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, Vec3::Up(), {u, 1 - v});
        }
    uint32_t row = uint32_t(sx + 1);
    for (uint32_t j = 0; j < uint32_t(sz); ++j)
        for (uint32_t i = 0; i < uint32_t(sx); ++i) {
            // Neighbouring cells share vertices. With 2 by 1 cells a row holds 3, so the second
            // cell joins 1, 2, 5 and 4.
            uint32_t a = j * row + i;
            AddQuad(*mesh, a, a + 1, a + 1 + row, a + row, Vec3::Up());
        }
    mesh->MarkChanged();
    return mesh;
}

MeshPtr MakeQuad(Vec2 size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Quad";
    Vec2 h = size * 0.5f;
    uint32_t a = AddVertex(*mesh, {-h.x, -h.y, 0}, Vec3::Back(), {0, 1});
    uint32_t b = AddVertex(*mesh, {h.x, -h.y, 0}, Vec3::Back(), {1, 1});
    uint32_t c = AddVertex(*mesh, {h.x, h.y, 0}, Vec3::Back(), {1, 0});
    uint32_t d = AddVertex(*mesh, {-h.x, h.y, 0}, Vec3::Back(), {0, 0});
    // These corners turn so that their cross product points to +z, so AddQuad reverses them to
    // face -z.
    AddQuad(*mesh, a, b, c, d, Vec3::Back());
    mesh->MarkChanged();
    return mesh;
}

MeshPtr MakeRing(float innerRadius, float outerRadius, int segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Ring";
    segments = std::max(3, segments);
    // The extra column lies on the first but has u = 1; reusing column 0 would run the whole
    // texture backwards across the last segment.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        Vec3 d{std::cos(a), 0, std::sin(a)};
        float u = float(i) / float(segments);
        AddVertex(*mesh, d * innerRadius, Vec3::Up(), {u, 1});
        AddVertex(*mesh, d * outerRadius, Vec3::Up(), {u, 0});
    }
    for (uint32_t i = 0; i < uint32_t(segments); ++i) {
        // Columns hold an inner vertex at the even index and an outer one at the odd index.
        uint32_t a = 2 * i;
        AddQuad(*mesh, a, a + 1, a + 3, a + 2, Vec3::Up());
    }
    mesh->MarkChanged();
    return mesh;
}

MeshPtr MakeCylinder(float radius, float height, int segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cylinder";
    segments = std::max(3, segments);
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        Vec3 d{std::cos(a), 0, std::sin(a)};
        float u = float(i) / float(segments);
        AddVertex(*mesh, d * radius, d, {u, 1});
        AddVertex(*mesh, d * radius + Vec3(0, height, 0), d, {u, 0});
    }
    for (uint32_t i = 0; i < uint32_t(segments); ++i) {
        uint32_t a = 2 * i;
        // The sum of two neighbouring side normals points out through the middle of the segment.
        // With at least 3 segments they are never opposite, so the sum cannot cancel out.
        Vec3 out = (mesh->normals[a] + mesh->normals[a + 2]).Normalized();
        AddQuad(*mesh, a, a + 2, a + 3, a + 1, out);
    }
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? height : 0;
        Vec3 n = cap ? Vec3::Up() : Vec3::Down();
        // The caps have their own rim vertices, since the side's normals point outwards and would
        // shade the edge as if it were round.
        uint32_t centre = AddVertex(*mesh, {0, y, 0}, n, {0.5f, 0.5f});
        uint32_t first = uint32_t(mesh->positions.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * float(i) / float(segments);
            AddVertex(*mesh, {std::cos(a) * radius, y, std::sin(a) * radius}, n,
                      {0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)});
        }
        for (uint32_t i = 0; i < uint32_t(segments); ++i) AddTriangle(*mesh, centre, first + i, first + i + 1, n);
    }
    mesh->MarkChanged();
    return mesh;
}

MeshPtr MakeSphere(float radius, int segments, int rings) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Sphere";
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    // The rows run from the top pole to the bottom one. Each pole is a full row of vertices at one
    // point, differing in u.
    for (int j = 0; j <= rings; ++j) {
        float polar = kPi * float(j) / float(rings);
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * float(i) / float(segments);
            Vec3 d{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
            AddVertex(*mesh, d * radius, d, {float(i) / float(segments), float(j) / float(rings)});
        }
    }
    uint32_t row = uint32_t(segments + 1);
    for (uint32_t j = 0; j < uint32_t(rings); ++j)
        for (uint32_t i = 0; i < uint32_t(segments); ++i) {
            uint32_t a = j * row + i;
            Vec3 out = (mesh->normals[a] + mesh->normals[a + row + 1]).Normalized();
            // Next to a pole two corners of the cell coincide, so a quad would include a triangle
            // without area. The top row drops a + 1, the bottom row a + row + 1.
            if (j == 0) AddTriangle(*mesh, a, a + row, a + row + 1, out);
            else if (j + 1 == uint32_t(rings)) AddTriangle(*mesh, a, a + row, a + 1, out);
            else AddQuad(*mesh, a, a + 1, a + 1 + row, a + row, out);
        }
    mesh->MarkChanged();
    return mesh;
}

}  // namespace cascade

