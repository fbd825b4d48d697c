#pragma once

#include <vector>

#include "engine/core/lifetime.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace cascade {

class Transform;

/// Draws a mesh bent by bones. Each vertex follows the bones its weights name: rotating a bone
/// moves the part of the mesh bound to it, and a vertex bound to two bones moves in between.
/// The mesh's bind poses say where each bone was, relative to this renderer, when the mesh was
/// bound; BindCurrentPose() records them from the bones as they stand.
class SkinnedMeshRenderer : public Renderer {
public:
    const MeshPtr& GetMesh() const { return _mesh; }
    void SetMesh(MeshPtr mesh) { _mesh = std::move(mesh); }

    /// Bone i moves the vertices whose weights name index i.
    void SetBones(std::vector<Transform*> bones);
    size_t BoneCount() const { return _bones.size(); }
    /// The bone at an index, or nullptr when it has been destroyed.
    Transform* Bone(size_t index) const;

    /// Binds the mesh in the bones' current pose: writes the mesh's bind poses (shared with every
    /// renderer of the same mesh, whose rigs must be laid out alike).
    void BindCurrentPose();

    /// The vertices (and normals) in world space as they are drawn now. A bone that has been
    /// destroyed leaves its vertices where this renderer's object is.
    void BakeWorldVertices(std::vector<Vec3>& positions, std::vector<Vec3>* normals = nullptr) const;

    void Render(RenderContext& context) override;

private:
    struct BoneRef {
        Transform* transform = nullptr;
        LifetimeWatch watch;
    };
    MeshPtr _mesh;
    std::vector<BoneRef> _bones;
    mutable std::vector<Mat4> _skin;
    mutable std::vector<Mat4> _skinNormals;
    std::vector<Vec3> _positions;
    std::vector<Vec3> _normals;
};

}  // namespace cascade
