#include "engine/render/renderer.h"

#include <algorithm>

namespace cascade {
namespace {
std::vector<Renderer*>& List() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
}  // namespace

const std::vector<Renderer*>& Renderer::AllEnabled() {
    return List();
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    _material = std::move(material);
    _ownsMaterial = false;
}

Material& Renderer::GetMaterial() {
    if (!_material) {
        _material = std::make_shared<Material>();
        _ownsMaterial = true;
    } else if (!_ownsMaterial || _material.use_count() > 1) {
        _material = std::make_shared<Material>(*_material);
        _ownsMaterial = true;
    }
    return *_material;
}

void Renderer::OnEnable() {
    List().push_back(this);
    OnRendererEnabled();
}

void Renderer::OnDisable() {
    std::erase(List(), this);
    OnRendererDisabled();
}

}  // namespace cascade
