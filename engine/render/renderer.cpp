#include "engine/render/renderer.h"

#include <algorithm>

namespace cascade {
namespace {
std::vector<Renderer*>& List() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
}  // namespace

const std::vector<Renderer*>& Renderer::AllEnabled() { return List(); }

void Renderer::OnEnable() {
    List().push_back(this);
    OnRendererEnabled();
}

void Renderer::OnDisable() {
    std::erase(List(), this);
    OnRendererDisabled();
}

}  // namespace cascade
