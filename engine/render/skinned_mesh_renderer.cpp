#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/render/render_context.h"
#include "engine/scene/game_object.h"

namespace cascade {

void SkinnedMeshRenderer::SetBones(std::vector<Transform*> bones) {
    _bones.clear();
    for (Transform* bone : bones) _bones.push_back({bone, bone ? bone->GetGameObject().Watch() : LifetimeWatch{}});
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
        _mesh->bindPoses[i] = bone ? bone->WorldToLocalMatrix() * rendererToWorld : Mat4::Identity();
    }
}

void SkinnedMeshRenderer::BakeWorldVertices(std::vector<Vec3>& positions, std::vector<Vec3>* normals) const {
    positions.clear();
    if (normals) normals->clear();
    if (!_mesh) return;
    const Mesh& mesh = *_mesh;
    size_t n = mesh.VertexCount();
    Mat4 rendererToWorld = GetTransform().LocalToWorldMatrix();
    // Skin matrices: from the mesh's space, through the bone's bound space, to the bone now.
    _skin.resize(mesh.bindPoses.size());
    _skinNormals.resize(mesh.bindPoses.size());
    for (size_t i = 0; i < mesh.bindPoses.size(); ++i) {
        Transform* bone = Bone(i);
        _skin[i] = bone ? bone->LocalToWorldMatrix() * mesh.bindPoses[i] : rendererToWorld;
        _skinNormals[i] = _skin[i].Inverse().Transposed();
    }
    bool skinned = mesh.boneWeights.size() == n && !_skin.empty();
    bool wantNormals = normals && mesh.normals.size() == n;
    positions.resize(n);
    if (wantNormals) normals->resize(n);
    for (size_t v = 0; v < n; ++v) {
        Vec3 p = mesh.positions[v];
        if (!skinned) {
            positions[v] = rendererToWorld.MultiplyPoint3x4(p);
            if (wantNormals) (*normals)[v] = rendererToWorld.MultiplyVector(mesh.normals[v]).Normalized();
            continue;
        }
        const BoneWeight& w = mesh.boneWeights[v];
        Vec3 sum, normal;
        for (size_t k = 0; k < 4; ++k) {
            float weight = w.weights[k];
            if (weight <= 0 || w.bones[k] >= _skin.size()) continue;
            sum += _skin[w.bones[k]].MultiplyPoint3x4(p) * weight;
            if (wantNormals) normal += _skinNormals[w.bones[k]].MultiplyVector(mesh.normals[v]) * weight;
        }
        positions[v] = sum;
        if (wantNormals) (*normals)[v] = normal.Normalized();
    }
}

void SkinnedMeshRenderer::Render(RenderContext& context) {
    if (!_mesh || !_material) return;
    BakeWorldVertices(_positions, _material->lit ? &_normals : nullptr);
    if (!_material->lit) _normals.clear();
    context.DrawMeshWorld(*_mesh, _positions, _normals, *_material, SortingOrder(), DepthBias());
}

}  // namespace cascade
