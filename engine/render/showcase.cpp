/*
 * Builds a small scene of a camera, a platform and numbered blocks out of engine objects.
 * CreateBlock assembles the object tree and the two-bone rig, then hands the pieces to a Block
 * component, whose SetValue and SetBend change them later. Meshes and block materials are made on
 * first use and shared by the blocks, so a change to one shows on every block using it. The rig,
 * the vertex weights and the bind poses are set up in separate functions and must agree on bone
 * order and pivot height.
 */
#include "engine/render/showcase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/scene/game_object.h"

namespace cascade::showcase {
namespace {
constexpr std::array<uint32_t, 12> kPalette = {0x8BD3E6, 0x9BE3B0, 0xFFE08A, 0xFFB07C, 0xFF8A8A, 0xE5A0F0,
                                               0xA7A6FF, 0x6FD5C4, 0xF7C948, 0xFF7AA8, 0x7FB2FF, 0xC4E17F};
constexpr float kBendPivot = 0.22f;  // height of the bend bone above the block's foot
// Steps round the block's edges: the mesh, and the coarse one drawn while blocks are small.
constexpr int kBevelSteps = 3;
constexpr int kCoarseBevelSteps = 2;

// Eases from 0 at a to 1 at b with no slope at either end, so the bend starts and stops without a
// crease; a and b must differ.
float Smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

// Values wrap round the twelve colours: 1 and 13 both give the first. Zero and negative values
// leave a remainder of zero or less, which is raised to index 0.
Color BlockColor(int value) {
    int n = int(kPalette.size());
    int index = std::max(0, (value - 1) % n);
    return Color::FromRgb(kPalette[size_t(index)]);
}

// Cells are one unit wide and the board's middle is the origin: five cells across sit at x -2 to
// 2, four at -1.5 to 1.5.
Vec3 CellPosition(Int2 size, Int2 cell) {
    return {(1.0f - float(size.x)) / 2.0f + float(cell.x), 0, (1.0f - float(size.y)) / 2.0f + float(cell.y)};
}

void FrameCamera(Camera& camera, Int2 boardSize) {
    constexpr float kHorizontal = 0.7f, kVertical = 0.45f;
    // A square board counts as wide. For a longer side of 8 the camera stands about 19.3 units
    // away on a wide board and 15.7 on a tall one.
    bool tall = boardSize.x < boardSize.y;
    float n = float(tall ? boardSize.y : boardSize.x);
    float angle = tall ? kVertical * 60.0f : kHorizontal * 32.20423f;
    float distance = n / std::tan(angle * std::numbers::pi_v<float> / 180.0f);
    Transform& t = camera.GetTransform();
    t.SetRotation(Quat::Euler(80, 0, 0));
    // The 10 degrees is what the 80 degree pitch leaves of a right angle. It puts the camera
    // straight back along its own view line, so it looks at the origin; change both angles
    // together.
    float pitch = 10 * std::numbers::pi_v<float> / 180.0f;
    t.SetPosition({0, distance * std::cos(pitch), -distance * std::sin(pitch)});
}

Camera& CreateCamera(Int2 boardSize) {
    GameObject& object = GameObject::Create("Main Camera");
    Camera& camera = object.AddComponent<Camera>();
    camera.SetFieldOfView(60);
    FrameCamera(camera, boardSize);
    return camera;
}

GameObject& CreatePlatform(Int2 size) {
    GameObject& platform = GameObject::Create("Platform");
    float w = float(size.x), h = float(size.y);

    GameObject& slab = GameObject::Create("LevelPlate", &platform.GetTransform());
    auto slabMaterial = MakeMaterial(kPlatformColor, "Platform");
    slabMaterial->specular = 0.06f;
    slabMaterial->bottomShade = 0.6f;
    RoundedBoxShape shape;
    // The slab reaches 0.23 past the cells on every side. Its centre, half its thickness down,
    // puts the top at y 0, where the cells stand.
    shape.size = {w + 0.46f, 0.55f, h + 0.46f};
    shape.radius = 0.22f;
    shape.bevelSegments = 3;
    shape.center = {0, -0.275f, 0};
    auto& slabRenderer = slab.AddComponent<MeshRenderer>(MakeRoundedBox(shape), slabMaterial);
    slabRenderer.SetSortingOrder(Renderer::kPlatformOrder);

    GameObject& floor = GameObject::Create("Floor", &platform.GetTransform());
    // Lifted a hair so that the floor and the slab's top don't lie in the same plane.
    floor.GetTransform().SetLocalPosition({0, 0.002f, 0});
    floor.GetTransform().SetLocalScale({w, 1, h});
    auto floorMaterial = MakeMaterial(Color::FromRgb(0x34415F), "Floor");
    floorMaterial->mainTexture = FloorTileTexture();
    // The unit plane is stretched to the board, so the texture repeats once per cell. The scale
    // depends on the board's size, which is why each platform gets its own floor material.
    floorMaterial->mainTextureScale = {w, h};
    auto& floorRenderer = floor.AddComponent<MeshRenderer>(MakePlane({1, 1}), floorMaterial);
    floorRenderer.SetSortingOrder(Renderer::kFloorOrder);
    return platform;
}

namespace {
RoundedBoxShape BlockShape(int bevelSegments) {
    RoundedBoxShape shape;
    shape.size = {kBlockWidth, kBlockHeight, kBlockWidth};
    shape.radius = 0.2f;
    shape.bevelSegments = bevelSegments;
    // Stays at the full step count in the coarse mesh too; only bevelSegments differs between the
    // two.
    shape.bevelSegmentsY = kBevelSteps;
    shape.sideSegments = {1, 2};
    shape.center = {0, kBlockHeight / 2, 0};
    return shape;
}

MeshPtr MakeBlockMesh(int bevelSegments) {
    MeshPtr m = MakeRoundedBox(BlockShape(bevelSegments));
    m->name = "Block";
    // The foot stays with the root bone; the body blends into the bend bone going up.
    m->boneWeights.resize(m->VertexCount());
    // With a height of 0.96, vertices below about 0.077 follow the root alone and those above 0.72
    // the bend bone alone. At about 0.398 the two share equally.
    for (size_t i = 0; i < m->VertexCount(); ++i)
        m->boneWeights[i] = BoneWeight::Blend(0, 1, Smoothstep(0.08f, 0.75f, m->positions[i].y / kBlockHeight));
    // Bind poses of the rig CreateBlock builds: root at the foot, bend bone above it.
    m->bindPoses = {Mat4::Identity(), Mat4::Translate({0, -kBendPivot, 0})};
    m->MarkChanged();
    return m;
}
}  // namespace

MeshPtr BlockMesh() {
    static MeshPtr mesh = MakeBlockMesh(kBevelSteps);
    return mesh;
}

// Built by the same function as the full mesh, so weights and bind poses fit the same two bones,
// as SetCoarseMesh needs.
MeshPtr CoarseBlockMesh() {
    static MeshPtr mesh = MakeBlockMesh(kCoarseBevelSteps);
    return mesh;
}

// Keyed by colour, not value, so 1 and 13 share one material. Editing the result recolours every
// block that holds it; Renderer::GetMaterial gives a block its own copy. The index sum must match
// BlockColor's.
MaterialPtr BlockMaterial(int value) {
    static std::map<uint32_t, MaterialPtr> materials;
    int n = int(kPalette.size());
    uint32_t rgb = kPalette[size_t(std::max(0, (value - 1) % n))];
    MaterialPtr& material = materials[rgb];
    if (!material) {
        material = MakeMaterial(Color::FromRgb(rgb), "Block");
        material->specular = 0.45f;
        material->shininess = 42;
        material->bottomShade = 0.74f;
    }
    return material;
}

// Needs the pointers CreateBlock fills in. Setting the shared material also drops any copy this
// block's renderer had made for itself.
void Block::SetValue(int value) {
    _value = value;
    _renderer->SetSharedMaterial(BlockMaterial(value));
    _label->SetText(std::to_string(value));
}

// Sets the angles outright, so repeated calls don't add up and zeros stand the block straight
// again.
void Block::SetBend(float aboutX, float aboutZ) { _bend->SetLocalEulerAngles({aboutX, 0, aboutZ}); }

Block& CreateBlock(int value, Transform* parent) {
    GameObject& root = GameObject::Create("Block", parent);
    auto& shadow = root.AddComponent<ContactShadow>();
    shadow.SetSize({kBlockWidth * 1.6f, kBlockWidth * 1.6f});
    shadow.SetOffset({0.07f, -0.1f});  // the light is at the upper left
    shadow.SetOpacity(0.62f);

    GameObject& model = GameObject::Create("Model", &root.GetTransform());
    GameObject& rootBone = GameObject::Create("Root", &model.GetTransform());
    GameObject& bendBone = GameObject::Create("Bend", &rootBone.GetTransform());
    // The same height as in MakeBlockMesh's bind pose, so the two cancel at rest and an unbent
    // block keeps its modelled shape.
    bendBone.GetTransform().SetLocalPosition({0, kBendPivot, 0});

    auto& renderer = model.AddComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(BlockMesh());
    renderer.SetCoarseMesh(CoarseBlockMesh(), CoarseBevelBelow(BlockShape(kBevelSteps)));
    // The order is the bone index used by the weights: 0 is the root, 1 the bend bone.
    renderer.SetBones({&rootBone.GetTransform(), &bendBone.GetTransform()});

    GameObject& label = GameObject::Create("Label", &bendBone.GetTransform());
    // Relative to the bend bone: 0.22 + 0.744 = 0.964, just clear of the top face at 0.96.
    label.GetTransform().SetLocalPosition({0, kBlockHeight - kBendPivot + 0.004f, 0});
    label.GetTransform().SetLocalEulerAngles({90, 0, 0});
    auto& text = label.AddComponent<TextMesh>();
    text.SetCharacterSize(0.62f);
    text.SetMaxWidth(kBlockWidth * 0.78f);

    Block& block = root.AddComponent<Block>();
    // The pointers must be set before SetValue, which uses the renderer and the label at once.
    block._bend = &bendBone.GetTransform();
    block._renderer = &renderer;
    block._label = &text;
    block.SetValue(value);
    return block;
}

}  // namespace cascade::showcase
