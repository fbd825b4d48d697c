#pragma once

#include <memory>
#include <string>

#include "engine/render/mesh_renderer.h"

namespace cascade {

class Template;

/// A rounded slab that keeps its margin, height and corner radius in world units however its
/// object is scaled in x and z: the level plate is scaled to the level's size, and its edges
/// must not stretch with it.
class PlateRenderer final : public MeshRenderer {
public:
    struct Shape {
        float margin = 0.23f;  ///< beyond the scaled unit square, each side
        float top = 0;         ///< height of the top face
        float height = 0.55f;  ///< from the top face down
        float radius = 0.22f;
    };

    PlateRenderer(Shape shape, MaterialPtr material);

    const Shape& GetShape() const { return _shape; }

    void Render(RenderContext& context) override;

private:
    void Reshape(float scaleX, float scaleZ);

    Shape _shape;
    float _scaleX = 0, _scaleZ = 0;
};

/// The board's platform: the level plate (its first renderer, scaled to the level), the floor
/// on it tiled one tile per cell (the second), a wider foot under the plate (decoration), and a
/// broad collider at floor height that the board's slides aim with.
std::shared_ptr<Template> MakePlatformTemplate();
/// Registers the platform under the path the level configuration names ("Prefabs/Platform").
void RegisterPlatformTemplate(const std::string& path);

}  // namespace cascade
