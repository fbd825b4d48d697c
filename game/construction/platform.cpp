/*
 * Builds the board's platform from procedural meshes and keeps hold of the parts that other code
 * scales and recolours. The template puts a collider on the root, the plate under it, and the
 * floor and foot under the plate, so scaling the plate alone resizes all three. Plate and foot
 * draw through a renderer that compares its world scale at each draw with the one its mesh was
 * made for, and takes another mesh from a shared cache when they differ.
 */
#include "game/construction/platform.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/color.h"
#include "engine/render/collider.h"
#include "engine/render/primitives.h"
#include "engine/render/procedural_textures.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "game/effects/effect_config.h"

namespace cascade {
namespace {
// Far wider than any board and the screen beside it, so rays past the screen's edges still meet it.
constexpr float kColliderSide = 400;
constexpr Color kPlatformColor = Color::FromRgb(0x3B4A6B);
constexpr Color kFloorColor = Color::FromRgb(0x2E3A55);

// With the default margin and scaleX 5 the box is 5.46 wide; its edge at 2.73 is stored as 0.546,
// and the object's scale of 5 brings it back to 2.73. Both scales must be non-zero, since the
// positions are divided by them. Equal keys share one mesh, so a caller must not alter what it
// gets.
MeshPtr PlateMesh(const PlateRenderer::Shape& shape, float scaleX, float scaleZ) {
    using Key = std::tuple<float, float, float, float, float, float>;
    static std::map<Key, MeshPtr> cache;
    Key key{shape.margin, shape.top, shape.height, shape.radius, scaleX, scaleZ};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    RoundedBoxShape box;
    box.size = {scaleX + 2 * shape.margin, shape.height, scaleZ + 2 * shape.margin};
    box.radius = shape.radius;
    box.bevelSegments = 3;
    box.center = {0, shape.top - shape.height / 2, 0};
    MeshPtr mesh = MakeRoundedBox(box);
    // Built at its size in the world, then divided by the object's scale, which puts it back.
    for (Vec3& p : mesh->positions) p = {p.x / scaleX, p.y, p.z / scaleZ};
    // Normals scale inversely to positions: where x was divided by scaleX, the normal's x is
    // multiplied by it, then brought back to unit length.
    for (Vec3& n : mesh->normals) n = Vec3{n.x * scaleX, n.y, n.z * scaleZ}.Normalized();
    mesh->name = "LevelPlate";
    cache.emplace(key, mesh);
    return mesh;
}
}  // namespace

PlateRenderer::PlateRenderer(Shape shape, MaterialPtr material)
    : MeshRenderer(nullptr, std::move(material)), _shape(shape) {
    // Gives the renderer a mesh before its first draw, in place of the null handed to the base.
    Reshape(1, 1);
}

void PlateRenderer::Render(RenderContext& context) {
    Vec3 scale = GetTransform().LossyScale();
    // A zero or negative scale keeps the previous mesh, as no slab can be divided by it.
    if (scale.x > 0 && scale.z > 0 && (scale.x != _scaleX || scale.z != _scaleZ)) Reshape(scale.x, scale.z);
    MeshRenderer::Render(context);
}

void PlateRenderer::Reshape(float scaleX, float scaleZ) {
    _scaleX = scaleX;
    _scaleZ = scaleZ;
    SetMesh(PlateMesh(_shape, scaleX, scaleZ));
}

void Platform::SetParts(Transform& plate, Renderer& floor) {
    _plate = &plate.GetGameObject();
    _floor = &floor;
}

void Platform::SetWinEffect(EffectConfigComponent& winEffect) {
    _winEffect = &winEffect;
}

Transform* Platform::Plate() const {
    GameObject* plate = _plate.Get();
    return plate ? &plate->GetTransform() : nullptr;
}

std::shared_ptr<Template> MakePlatformTemplate() {
    return std::make_shared<FunctionTemplate>("Platform", [](GameObject& platform) {
        // Centred at -0.05 and 0.1 thick, the box has its top face exactly at height 0.
        platform.AddComponent<BoxCollider>(Vec3{kColliderSide, 0.1f, kColliderSide}, Vec3{0, -0.05f, 0});

        GameObject& plate = platform.GetScene().CreateObject("LevelPlate", &platform.GetTransform());
        auto plateMaterial = MakeMaterial(kPlatformColor, "Platform");
        plateMaterial->specular = 0.06f;
        plateMaterial->bottomShade = 0.6f;
        auto& plateRenderer = plate.AddComponent<PlateRenderer>(PlateRenderer::Shape{}, plateMaterial);
        plateRenderer.SetSortingOrder(Renderer::kPlatformOrder);

        // Children of the plate, so they take its scale: the floor covers exactly the cells.
        GameObject& floor = platform.GetScene().CreateObject("Floor", &plate.GetTransform());
        // Lifted slightly off the plate's top face, which is also at height 0; coplanar faces
        // would compete for the same depth.
        floor.GetTransform().SetLocalPosition({0, 0.002f, 0});
        auto floorMaterial = MakeMaterial(kFloorColor, "Floor");
        floorMaterial->mainTexture = FloorTileTexture();
        auto& floorRenderer = floor.AddComponent<MeshRenderer>(MakePlane({1, 1}), floorMaterial);
        floorRenderer.SetSortingOrder(Renderer::kFloorOrder);

        GameObject& foot = platform.GetScene().CreateObject("Foot", &plate.GetTransform());
        auto footMaterial = MakeMaterial(kPlatformColor, "PlatformFoot");
        footMaterial->bottomShade = 0.45f;
        // Spans heights -0.8 to -0.5, overlapping the plate's underside at -0.55, and reaches 0.17
        // further out than the plate on each side.
        PlateRenderer::Shape footShape{0.4f, -0.5f, 0.3f, 0.3f};
        auto& footRenderer = foot.AddComponent<PlateRenderer>(footShape, footMaterial);
        footRenderer.SetSortingOrder(Renderer::kPlatformOrder);

        platform.AddComponent<Platform>().SetParts(plate.GetTransform(), floorRenderer);
    });
}

void RegisterPlatformTemplate(const std::string& path) {
    Resources::Register(path, MakePlatformTemplate());
}

}  // namespace cascade
