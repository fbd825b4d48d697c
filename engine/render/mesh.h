#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/bounds.h"

namespace cascade {

/// Up to four bones moving one vertex, weights summing to one.
struct BoneWeight {
    std::array<uint16_t, 4> bones{};
    std::array<float, 4> weights{1, 0, 0, 0};

    static BoneWeight One(uint16_t bone) { return {{bone, 0, 0, 0}, {1, 0, 0, 0}}; }
    static BoneWeight Blend(uint16_t a, uint16_t b, float weightOfB) {
        return {{a, b, 0, 0}, {1 - weightOfB, weightOfB, 0, 0}};
    }
};

/// Triangles in an object's local space. Front faces wind clockwise seen from outside: the cross
/// product of (b - a) and (c - a) points out of the surface. Meshes are shared between renderers;
/// whoever edits one calls MarkChanged() so that cached derived data is rebuilt.
class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;          ///< one per position, or empty (flat shading from faces)
    std::vector<Vec2> uvs;              ///< one per position, or empty
    std::vector<Color> colors;          ///< one per position, or empty (white)
    std::vector<uint32_t> indices;      ///< three per triangle
    std::vector<BoneWeight> boneWeights;  ///< one per position for skinned meshes
    /// Per bone: from the mesh's space into the bone's space in the pose the mesh was bound in.
    std::vector<Mat4> bindPoses;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    const Bounds& GetBounds() const { return _bounds; }
    uint64_t Version() const { return _version; }

    void RecalculateBounds();
    /// Smooth normals from the faces around each vertex.
    void RecalculateNormals();
    /// Bounds again and a new version; call after editing the arrays.
    void MarkChanged();
    /// Whether the arrays agree (sizes, indices in range, bone indices within bindPoses).
    bool Validate(std::string* error = nullptr) const;

private:
    Bounds _bounds;
    uint64_t _version = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace cascade
