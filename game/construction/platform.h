#pragma once

#include <memory>
#include <string>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace cascade {

class EffectConfigComponent;
class GameObject;
class Template;
class Transform;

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

/// The board's parts on the platform's object, held by reference so that whatever else stands
/// under it (a decoration, an effect) is never taken for one of them. Every entity of the board
/// but the boss is a child of its object, and the slides move it.
class Platform final : public Component {
public:
    /// The level plate, scaled to the level size; the floor, tiled one tile per cell and
    /// coloured by the palette.
    void SetParts(Transform& plate, Renderer& floor);
    void SetWinEffect(EffectConfigComponent& winEffect);

    Transform* Plate() const;
    Renderer* Floor() const { return _floor.Get(); }
    /// Played on the platform when a level is won; none until the game hands it one.
    EffectConfigComponent* WinEffect() const { return _winEffect.Get(); }

private:
    Ref<GameObject> _plate;
    Ref<Renderer> _floor;
    Ref<EffectConfigComponent> _winEffect;
};

/// The board's platform: its Platform component holding the level plate and the floor on it,
/// a wider foot under the plate (decoration), and a broad collider at floor height that the
/// board's slides aim with.
std::shared_ptr<Template> MakePlatformTemplate();
/// Registers the platform under the path the level configuration names ("Prefabs/Platform").
void RegisterPlatformTemplate(const std::string& path);

}  // namespace cascade
