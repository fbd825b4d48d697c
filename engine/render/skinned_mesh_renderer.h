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

    /// A coarser mesh on the same rig (same bones, same bind poses), drawn instead of the mesh
    /// while one world unit at this renderer's depth covers fewer than `belowPixelsPerUnit`
    /// screen pixels: where the detail it lacks would be under about a pixel. Null: always the mesh.
    void SetCoarseMesh(MeshPtr mesh, float belowPixelsPerUnit);
    const MeshPtr& CoarseMesh() const { return _coarseMesh; }
    /// The mesh drawn where one world unit covers `pixelsPerUnit` screen pixels.
    const MeshPtr& MeshAt(float pixelsPerUnit) const;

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
    /// The same for another mesh on this renderer's rig (the coarse one).
    void BakeWorldVertices(const Mesh& mesh, std::vector<Vec3>& positions, std::vector<Vec3>* normals) const;

    void Render(RenderContext& context) override;

private:
    struct BoneRef {
        Transform* transform = nullptr;
        LifetimeWatch watch;
    };
    MeshPtr _mesh;
    MeshPtr _coarseMesh;
    float _coarseBelow = 0;  // pixels per world unit
    std::vector<BoneRef> _bones;
    mutable std::vector<Mat4> _skin;
    mutable std::vector<Mat4> _skinNormals;
    std::vector<Vec3> _positions;
    std::vector<Vec3> _normals;
};

}  // namespace cascade
