/*
 * Derives bounds and normals from a mesh's arrays, stamps changes with a version and checks that
 * the arrays fit together. MarkChanged refreshes the bounds but not the normals, so an edit that
 * bends the surface needs RecalculateNormals as well.
 */
#include "engine/render/mesh.h"

#include <atomic>

namespace cascade {
namespace {
// One counter for all meshes, so no two changes get the same number. It starts at 1, apart from
// the 0 of a mesh never marked.
std::atomic<uint64_t> gVersion{1};
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        _bounds = {};
        return;
    }
    Vec3 lo = positions[0], hi = positions[0];
    for (const Vec3& p : positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    _bounds = Bounds::MinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3{});
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Triangles with an index out of range are skipped, so this can run on a mesh that
        // Validate would reject.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Left at full length, which is twice the triangle's area, so larger faces pull the shared
        // normal more.
        Vec3 n = Vec3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n, normals[b] += n, normals[c] += n;
    }
    for (Vec3& n : normals) n = n.Normalized();
}

void Mesh::MarkChanged() {
    RecalculateBounds();
    _version = gVersion++;
}

// Stops at the first problem and writes `error` only then; on success the string keeps its old
// contents.
bool Mesh::Validate(std::string* error) const {
    auto fail = [&](std::string message) {
        if (error) *error = (name.empty() ? std::string("mesh") : "mesh " + name) + ": " + message;
        return false;
    };
    size_t n = positions.size();
    if (!normals.empty() && normals.size() != n) return fail("normals do not match the positions");
    if (!uvs.empty() && uvs.size() != n) return fail("uvs do not match the positions");
    if (!colors.empty() && colors.size() != n) return fail("colors do not match the positions");
    if (indices.size() % 3 != 0) return fail("index count is not a multiple of three");
    for (uint32_t i : indices)
        if (i >= n) return fail("index " + std::to_string(i) + " is out of range");
    if (!boneWeights.empty()) {
        if (boneWeights.size() != n) return fail("bone weights do not match the positions");
        // Only bones with a positive weight are checked, so unused slots may hold any index.
        for (const BoneWeight& w : boneWeights)
            for (int k = 0; k < 4; ++k)
                if (w.weights[size_t(k)] > 0 && w.bones[size_t(k)] >= bindPoses.size())
                    return fail("bone " + std::to_string(w.bones[size_t(k)]) + " has no bind pose");
    }
    return true;
}

}  // namespace cascade
