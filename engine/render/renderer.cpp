#include "engine/render/renderer.h"

#include <algorithm>

namespace cascade {
namespace {
// A disabled renderer leaves a hole, closed before the list is read: a board's worth of blocks
// going back to their pools would otherwise shift the whole list once per renderer.
struct EnabledList {
    std::vector<Renderer*> renderers;
    size_t holes = 0;
};
EnabledList& List() {
    static EnabledList list;
    return list;
}
}  // namespace

const std::vector<Renderer*>& Renderer::AllEnabled() {
    EnabledList& list = List();
    if (list.holes > 0) {
        std::erase(list.renderers, nullptr);  // keeps the order they were enabled in
        list.holes = 0;
        for (size_t i = 0; i < list.renderers.size(); ++i) list.renderers[i]->_enabledIndex = i;
    }
    return list.renderers;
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
    EnabledList& list = List();
    if (list.holes > list.renderers.size() / 2) AllEnabled();  // never mostly holes
    _enabledIndex = list.renderers.size();
    list.renderers.push_back(this);
    OnRendererEnabled();
}

void Renderer::OnDisable() {
    EnabledList& list = List();
    list.renderers[_enabledIndex] = nullptr;
    ++list.holes;
    OnRendererDisabled();
}

}  // namespace cascade
