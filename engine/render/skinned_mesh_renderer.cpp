/*
 * Poses a mesh on the CPU and hands the result to the render context in world space. Each frame
 * Render picks the full or coarse mesh by its size on screen, then BakeWorldVertices combines the
 * bones' current matrices with the mesh's bind poses and moves every vertex. Bones are held with a
 * lifetime watch and looked up through Bone, so one destroyed between frames is noticed before its
 * transform is used.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <iterator>

#include "engine/core/log.h"
#include "engine/render/render_context.h"
#include "engine/scene/game_object.h"

namespace cascade {

// A null bone keeps its slot, because weights and bind poses refer to bones by index and dropping
// it would shift the rest.
void SkinnedMeshRenderer::SetBones(std::vector<Transform*> bones) {
    _bones.clear();
    for (Transform* bone : bones)
        _bones.push_back({bone, bone ? bone->GetGameObject().Watch() : LifetimeWatch{}});
}

Transform* SkinnedMeshRenderer::Bone(size_t index) const {
    if (index >= _bones.size() || !_bones[index].watch.Alive()) return nullptr;
    return _bones[index].transform;
}

void SkinnedMeshRenderer::BindCurrentPose() {
    if (!_mesh) return;
    Mat4 rendererToWorld = GetTransform().LocalToWorldMatrix();
    _mesh->bindPoses.resize(_bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        Transform* bone = Bone(i);
        // Maps renderer space to bone space, so that multiplying by the bone's present matrix
        // gives back the renderer's own and the mesh appears unbent in this pose. With the
        // renderer at x 5 and the bone at x 7, both unrotated, it is a shift of -2. Only _mesh is
        // written; a coarse mesh keeps the poses it has.
        _mesh->bindPoses[i] = bone ? bone->WorldToLocalMatrix() * rendererToWorld : Mat4::Identity();
    }
}

void SkinnedMeshRenderer::SetCoarseMesh(MeshPtr mesh, float belowPixelsPerUnit) {
    _coarseMesh = std::move(mesh);
    _coarseBelow = belowPixelsPerUnit;
}

// At exactly the threshold the full mesh is still used.
const MeshPtr& SkinnedMeshRenderer::MeshAt(float pixelsPerUnit) const {
    return _coarseMesh && pixelsPerUnit < _coarseBelow ? _coarseMesh : _mesh;
}

void SkinnedMeshRenderer::BakeWorldVertices(std::vector<Vec3>& positions, std::vector<Vec3>* normals) const {
    positions.clear();
    if (normals) normals->clear();
    if (_mesh) BakeWorldVertices(*_mesh, positions, normals);
}

void SkinnedMeshRenderer::BakeWorldVertices(const Mesh& mesh, std::vector<Vec3>& positions,
                                            std::vector<Vec3>* normals) const {
    positions.clear();
    if (normals) normals->clear();
    size_t n = mesh.VertexCount();
    Mat4 rendererToWorld = GetTransform().LocalToWorldMatrix();
    // Skin matrices: from the mesh's space, through the bone's bound space, to the bone now.
    _skin.resize(mesh.bindPoses.size());
    // Sized by the bind poses, not the bones, so a bone without a bind pose moves nothing. These
    // buffers are reused between calls even though the method is const, so bakes on one renderer
    // must not run at the same time.
    _skinNormals.resize(mesh.bindPoses.size());
    for (size_t i = 0; i < mesh.bindPoses.size(); ++i) {
        Transform* bone = Bone(i);
        _skin[i] = bone ? bone->LocalToWorldMatrix() * mesh.bindPoses[i] : rendererToWorld;
        // The inverse transpose keeps normals at right angles to the surface when the scale is
        // uneven.
        _skinNormals[i] = _skin[i].Inverse().Transposed();
    }
    bool skinned = mesh.boneWeights.size() == n && !_skin.empty();
    // A rig at rest moves every vertex alike: one matrix for all.
    bool rigid = skinned;
    // Compares floats exactly, so the slightest bend takes the slower path. Using the first matrix
    // for all relies on each vertex's weights adding up to 1.
    for (size_t i = 1; rigid && i < _skin.size(); ++i)
        rigid = std::equal(std::begin(_skin[i].m), std::end(_skin[i].m), std::begin(_skin[0].m));
    bool wantNormals = normals && mesh.normals.size() == n;
    positions.resize(n);
    if (wantNormals) normals->resize(n);
    if (!skinned || rigid) {
        const Mat4& m = rigid ? _skin[0] : rendererToWorld;
        Mat4 nm = rigid ? _skinNormals[0] : m.Inverse().Transposed();
        for (size_t v = 0; v < n; ++v) positions[v] = m.MultiplyPoint3x4(mesh.positions[v]);
        if (wantNormals)
            for (size_t v = 0; v < n; ++v) (*normals)[v] = nm.MultiplyVector(mesh.normals[v]).Normalized();
        return;
    }
    for (size_t v = 0; v < n; ++v) {
        // Linear blend: the weighted sum of the bone matrices, applied once. Normals go through the
        // same matrix, which is right for bones that rotate and scale evenly.
        const BoneWeight& w = mesh.boneWeights[v];
        // Three rows by four columns, stored by column; the bottom row is left out as it doesn't
        // affect positions. Height translation, for one, goes from m[13] to blended[10].
        float blended[12] = {};
        for (size_t k = 0; k < 4; ++k) {
            float weight = w.weights[k];
            // A skipped weight isn't shared out among the others, so weights should name bones
            // that have a bind pose.
            if (weight <= 0 || w.bones[k] >= _skin.size()) continue;
            const float* m = _skin[w.bones[k]].m;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r) blended[c * 3 + r] += m[c * 4 + r] * weight;
        }
        Vec3 p = mesh.positions[v];
        positions[v] = {blended[0] * p.x + blended[3] * p.y + blended[6] * p.z + blended[9],
                        blended[1] * p.x + blended[4] * p.y + blended[7] * p.z + blended[10],
                        blended[2] * p.x + blended[5] * p.y + blended[8] * p.z + blended[11]};
        if (wantNormals) {
            Vec3 q = mesh.normals[v];
            (*normals)[v] = Vec3(blended[0] * q.x + blended[3] * q.y + blended[6] * q.z,
                                 blended[1] * q.x + blended[4] * q.y + blended[7] * q.z,
                                 blended[2] * q.x + blended[5] * q.y + blended[8] * q.z)
                                .Normalized();
        }
    }
}

void SkinnedMeshRenderer::Render(RenderContext& context) {
    const MaterialPtr& material = SharedMaterial();
    if (!_mesh || !material) return;
    // Chosen every frame from the size on screen, so a board framed smaller draws the coarse mesh.
    const Mesh& mesh = *MeshAt(context.PixelsPerUnit(context.Depth(GetTransform().Position())));
    BakeWorldVertices(mesh, _positions, material->lit ? &_normals : nullptr);
    // Clears normals left from a frame when the material was lit, so stale ones are not passed on.
    if (!material->lit) _normals.clear();
    context.DrawMeshWorld(mesh, _positions, _normals, *material, SortingOrder(), DepthBias());
}

}  // namespace cascade
