#include "game/board/entity_templates.h"

#include <algorithm>

#include "engine/render/contact_shadow.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "game/board/bone_animator.h"
#include "game/levels/entities_config.h"

namespace cascade {
namespace {
// Proportions in cells.
constexpr float kBlockWidth = 0.84f;
constexpr float kBlockHeight = 0.94f;
constexpr float kWallHeight = 0.62f;
// The block's rig: a root at the foot and two bones up the body.
constexpr float kWaist = 0.26f;
constexpr float kChest = 0.58f;
// Steps round a block's edges: its mesh, and the coarse one drawn while it is small on screen.
constexpr int kBevelSteps = 3;
constexpr int kCoarseBevelSteps = 2;
// Frames a second of a waiting magnet's sparks: enough to glitter, few enough to rest.
constexpr float kIdleSparksFrameRate = 10;

const Color kGold = Color::FromRgb(0xF2C14E);
const Color kGoldDark = Color::FromRgb(0xC8922A);
const Color kSteel = Color::FromRgb(0xD9E1EA);
const Color kMagnetRed = Color::FromRgb(0xE5484D);
const Color kGateGlow = Color::FromRgb(0x3FE0A8);
const Color kGatePool = Color::FromRgb(0x155E5A, 0.85f);
const Color kStone = Color::FromRgb(0x5B6B8C);
const Color kSlideStone = Color::FromRgb(0x3A4C80);
const Color kSlideGroove = Color::FromRgb(0x1B2548);
const Color kSlideBand = Color::FromRgb(0x9FC3FF);

// Eases from 0 at `a` to 1 at `b`, flat at both ends, and holds those values outside the range.
// `a` and `b` must differ, as their gap is the divisor. With a = 0.05, b = 0.5 and x = 0.275, t is
// 0.5 and so is the result.
float Smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

MaterialPtr Surface(Color color, float specular, float bottomShade, const char* name) {
    auto m = MakeMaterial(color, name);
    m->specular = specular;
    m->shininess = 36;
    m->bottomShade = bottomShade;
    return m;
}

MaterialPtr Glow(Color color, float strength, const char* name) {
    auto m = MakeMaterial(color, name);
    m->lit = false;
    m->emission = color.WithAlpha(strength);
    return m;
}

GameObject& Child(GameObject& parent, const char* name, Vec3 position = {}) {
    GameObject& child = parent.GetScene().CreateObject(name, &parent.GetTransform());
    child.GetTransform().SetLocalPosition(position);
    return child;
}

MeshRenderer& Part(GameObject& parent, const char* name, MeshPtr mesh, MaterialPtr material,
                   Vec3 position = {}) {
    GameObject& part = Child(parent, name, position);
    return part.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

void Shadow(GameObject& object, float size, float opacity = 0.6f) {
    auto& shadow = object.AddComponent<ContactShadow>();
    shadow.SetSize({size, size});
    shadow.SetOffset({0.07f, -0.1f});  // the light is at the upper left
    shadow.SetOpacity(opacity);
}

TextMesh& Label(GameObject& parent, const char* name, Vec3 position, float tilt, float size, float maxWidth) {
    GameObject& label = Child(parent, name, position);
    label.GetTransform().SetLocalEulerAngles({tilt, 0, 0});
    auto& text = label.AddComponent<TextMesh>();
    text.SetCharacterSize(size);
    text.SetMaxWidth(maxWidth);
    text.SetColor(Color::White());
    text.SetOutline(Color::FromRgb(0x1E2640, 0.85f), 0.06f);
    text.SetDepthBias(0.05f);
    return text;
}

MeshPtr RoundedBox(Vec3 size, float radius, Int2 segments = {1, 1}, float lift = 0) {
    RoundedBoxShape shape;
    shape.size = size;
    shape.radius = radius;
    shape.bevelSegments = 3;
    shape.sideSegments = segments;
    // Half the height lifts the centre so that the base rests at `lift`: a box 0.94 high gets its
    // centre at 0.47 and spans 0 to 0.94, which keeps an entity's origin at its foot.
    shape.center = {0, size.y / 2 + lift, 0};
    return MakeRoundedBox(shape);
}

RoundedBoxShape BlockBodyShape(int bevelSegments) {
    RoundedBoxShape shape;
    shape.size = {kBlockWidth, kBlockHeight, kBlockWidth};
    shape.radius = 0.2f;
    shape.bevelSegments = bevelSegments;
    shape.bevelSegmentsY = kBevelSteps;
    shape.sideSegments = {1, 4};
    shape.center = {0, kBlockHeight / 2, 0};
    return shape;
}

// The block's body, weighted onto root, waist and chest so it bends smoothly up its height.
MeshPtr MakeBlockBody(int bevelSegments) {
    MeshPtr m = MakeRoundedBox(BlockBodyShape(bevelSegments));
    m->name = "BlockBody";
    m->boneWeights.resize(m->VertexCount());
    for (size_t i = 0; i < m->VertexCount(); ++i) {
        float y = m->positions[i].y;
        float waist = Smoothstep(0.04f, kWaist + 0.12f, y);
        float chest = Smoothstep(kWaist + 0.05f, kChest + 0.2f, y);
        BoneWeight w;
        w.bones = {0, 1, 2, 0};
        w.weights = {1 - waist, waist - chest, chest, 0};
        m->boneWeights[i] = w;
    }
    m->bindPoses = {Mat4::Identity(), Mat4::Translate({0, -kWaist, 0}), Mat4::Translate({0, -kChest, 0})};
    m->MarkChanged();
    return m;
}

MeshPtr BlockBodyMesh() {
    static MeshPtr mesh = MakeBlockBody(kBevelSteps);
    return mesh;
}

// Drawn while the blocks are small on screen (a board of many cells), where it looks the same.
MeshPtr CoarseBlockBodyMesh() {
    static MeshPtr mesh = MakeBlockBody(kCoarseBevelSteps);
    return mesh;
}

// A two-bone rig under `model`: the root at the foot and a bend bone at `pivot`.
std::pair<Transform*, Transform*> TwoBoneRig(GameObject& model, float pivot) {
    GameObject& root = Child(model, "Root");
    // The bend bone is a child of the root, so `pivot` is its resting height above the foot; a
    // mesh skinned to this rig needs the same height, negated, in its bind pose.
    GameObject& bend = Child(root, "Bend", {0, pivot, 0});
    return {&root.GetTransform(), &bend.GetTransform()};
}

BoneAnimator::Bone BendingBone(Transform* bone, float perCell, float max) {
    BoneAnimator::Bone b;
    b.bone = bone;
    b.anglePerCell = {perCell, 0, 0};
    b.maxAngle = {max, 0, 0};
    return b;
}

Block& BuildBlock(GameObject& object) {
    Shadow(object, kBlockWidth * 1.6f);
    GameObject& model = Child(object, "Model");
    GameObject& root = Child(model, "Root");
    GameObject& waist = Child(root, "Waist", {0, kWaist, 0});
    GameObject& chest = Child(waist, "Chest", {0, kChest - kWaist, 0});
    auto& renderer = model.AddComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(BlockBodyMesh());
    renderer.SetCoarseMesh(CoarseBlockBodyMesh(), CoarseBevelBelow(BlockBodyShape(kBevelSteps)));
    renderer.SetBones({&root.GetTransform(), &waist.GetTransform(), &chest.GetTransform()});
    renderer.SetSharedMaterial(Surface(Color::White(), 0.45f, 0.74f, "Block"));
    auto& animator = model.AddComponent<BoneAnimator>();
    animator.SetRenderer(&renderer);
    animator.bones = {BendingBone(&waist.GetTransform(), 5, 11), BendingBone(&chest.GetTransform(), 7, 16)};

    // The number rides on the top face and leans with the chest.
    TextMesh& text =
        Label(chest, "Label", {0, kBlockHeight - kChest + 0.004f, 0}, 90, 0.6f, kBlockWidth * 0.78f);

    GameObject& trailObject = Child(object, "Trail", {0, 0.12f, 0});
    auto& trail = trailObject.AddComponent<TrailRenderer>();
    trail.SetWidth(kBlockWidth * 0.7f, 0.05f);
    trail.SetMinVertexDistance(0.05f);
    trail.SetColorGradient(Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{0.55f, 0}, {0, 1}}));
    trail.SetSortingOrder(Renderer::kShadowOrder + 1);
    trailObject.SetActive(false);

    Block& block = object.AddComponent<Block>();
    block.trail = &trail;
    block.playerModel = &animator;
    block.text = &text;
    return block;
}

Wall& BuildWall(GameObject& object) {
    Shadow(object, 1.35f, 0.5f);
    auto& renderer = object.AddComponent<MeshRenderer>(RoundedBox({0.94f, kWallHeight, 0.94f}, 0.12f),
                                                       Surface(kStone, 0.12f, 0.62f, "Wall"));
    Wall& wall = object.AddComponent<Wall>();
    wall.wallRenderer = &renderer;
    return wall;
}

MovingWall& BuildMovingWall(GameObject& object) {
    Shadow(object, 1.35f, 0.55f);
    GameObject& model = Child(object, "Model");
    auto [root, bend] = TwoBoneRig(model, 0.22f);
    auto& renderer = model.AddComponent<SkinnedMeshRenderer>();
    MeshPtr body = RoundedBox({0.9f, kWallHeight, 0.9f}, 0.12f, {1, 3});
    body->boneWeights.resize(body->VertexCount());
    for (size_t i = 0; i < body->VertexCount(); ++i)
        body->boneWeights[i] = BoneWeight::Blend(0, 1, Smoothstep(0.05f, 0.5f, body->positions[i].y));
    body->bindPoses = {Mat4::Identity(), Mat4::Translate({0, -0.22f, 0})};
    body->MarkChanged();
    renderer.SetMesh(body);
    renderer.SetBones({root, bend});
    renderer.SetSharedMaterial(Surface(kSlideStone, 0.1f, 0.6f, "MovingWall"));
    // A wall that slides: a light band round its foot and four arrowheads cut into its top,
    // pointing every way.
    GameObject& top = bend->GetGameObject();
    auto band = Surface(kSlideBand, 0.35f, 1, "SlideBand");
    auto groove = Surface(kSlideGroove, 0, 1, "SlideGroove");
    // The band is a plinth a little wider than the body: the board draws far before near, so
    // the body covers all of it but the rim round its foot.
    Part(root->GetGameObject(), "Band", RoundedBox({0.95f, 0.12f, 0.95f}, 0.05f), band);
    const float onTop = kWallHeight - 0.22f + 0.004f;
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        GameObject& arrow = Child(top, "Arrow");
        arrow.GetTransform().SetLocalEulerAngles({0, angle, 0});
        // A three-sided prism is a triangle seen from above, its tip along the object's x.
        Part(arrow, "Head", MakeCylinder(0.1f, 0.02f, 3), groove, {0.26f, onTop, 0});
    }
    Part(top, "Hub", MakeCylinder(0.075f, 0.02f, 20), groove, {0, onTop, 0});
    auto& animator = model.AddComponent<BoneAnimator>();
    animator.SetRenderer(&renderer);
    animator.bones = {BendingBone(bend, 4, 9)};
    MovingWall& wall = object.AddComponent<MovingWall>();
    wall.boneAnimator = &animator;
    return wall;
}

Key& BuildKey(GameObject& object) {
    Shadow(object, 1.0f, 0.45f);
    GameObject& model = Child(object, "Model");
    auto [root, bend] = TwoBoneRig(model, 0.05f);
    // Rigid parts hung from the bend bone lean as one piece without skinning. Their heights count
    // from its pivot, so the shaft's 0.07 is 0.12 above the foot.
    GameObject& rig = bend->GetGameObject();
    auto gold = Surface(kGold, 0.7f, 0.8f, "Gold");
    auto goldDark = Surface(kGoldDark, 0.4f, 0.8f, "GoldDark");
    // A key lying flat: the bow to the left, the shaft and its teeth to the right.
    Part(rig, "Bow", MakeCylinder(0.2f, 0.1f, 28), gold, {-0.2f, 0.02f, 0});
    Part(rig, "Hole", MakeCylinder(0.08f, 0.02f, 20), Surface(Color::FromRgb(0x2E3A55), 0, 1, "Hole"),
         {-0.2f, 0.115f, 0});
    Part(rig, "Shaft", MakeBox({0.46f, 0.08f, 0.09f}), gold, {0.12f, 0.07f, 0});
    Part(rig, "Tooth", MakeBox({0.07f, 0.08f, 0.14f}), goldDark, {0.26f, 0.07f, -0.1f});
    Part(rig, "Tooth", MakeBox({0.07f, 0.08f, 0.1f}), goldDark, {0.13f, 0.07f, -0.08f});
    auto& animator = model.AddComponent<BoneAnimator>();
    animator.bones = {BendingBone(bend, 6, 12)};
    Key& key = object.AddComponent<Key>();
    key.boneAnimator = &animator;
    return key;
}

Lock& BuildLock(GameObject& object) {
    Shadow(object, 1.15f, 0.55f);
    auto gold = Surface(kGold, 0.7f, 0.72f, "Gold");
    auto steel = Surface(kSteel, 0.8f, 0.8f, "Steel");
    // A padlock in the key's gold: the body, the shackle over it, the keyhole on top.
    Part(object, "Body", RoundedBox({0.72f, 0.5f, 0.56f}, 0.12f), gold);
    Part(object, "ShackleLeft", MakeBox({0.09f, 0.3f, 0.09f}), steel, {-0.2f, 0.6f, 0.05f});
    Part(object, "ShackleRight", MakeBox({0.09f, 0.3f, 0.09f}), steel, {0.2f, 0.6f, 0.05f});
    // The 0.4 between the uprights plus one thickness of 0.09 makes 0.49, so the bar ends flush
    // with their outer sides.
    Part(object, "ShackleTop", MakeBox({0.49f, 0.09f, 0.09f}), steel, {0, 0.75f, 0.05f});
    Part(object, "Keyhole", MakeCylinder(0.07f, 0.02f, 18),
         Surface(Color::FromRgb(0x3A2A10), 0, 1, "Keyhole"), {0, 0.5f, -0.08f});
    Part(object, "KeySlot", MakeBox({0.05f, 0.02f, 0.12f}),
         Surface(Color::FromRgb(0x3A2A10), 0, 1, "Keyhole"), {0, 0.505f, -0.16f});
    Lock& lock = object.AddComponent<Lock>();
    lock.effect.SetEffectName(kLockOpenEffect);
    lock.effect.SetParent(&object.GetTransform());
    return lock;
}

ParticleSystem& Sparks(GameObject& parent, const char* name, bool idle) {
    GameObject& object = Child(parent, name, {0, 0.35f, 0});
    auto& p = object.AddComponent<ParticleSystem>();
    auto& main = p.Main();
    main.loop = idle;
    main.duration = idle ? 1.0f : 0.6f;
    main.playOnAwake = idle;
    main.startLifetime = MinMaxCurve::TwoConstants(0.35f, 0.7f);
    main.startSpeed = idle ? MinMaxCurve::TwoConstants(0.3f, 0.7f) : MinMaxCurve::TwoConstants(1.2f, 2.4f);
    main.startSize = idle ? MinMaxCurve::TwoConstants(0.05f, 0.1f) : MinMaxCurve::TwoConstants(0.07f, 0.14f);
    main.startColor = MinMaxGradient::TwoColors(Color::FromRgb(0xBFE8FF), Color::FromRgb(0xFFF3A0));
    main.simulationSpace = ParticleSystem::SimulationSpace::World;
    p.Emission().rateOverTime = idle ? 7.0f : 10.0f;
    if (!idle) p.Emission().bursts.push_back({0, 22});
    p.Shape().shapeType = ParticleSystem::ShapeType::Sphere;
    p.Shape().radius = idle ? 0.3f : 0.15f;
    p.SizeOverLifetime().enabled = true;
    p.SizeOverLifetime().size = MinMaxCurve::FromCurve(LinearCurve({{0, 1}, {1, 0}}));
    p.Renderer().blend = BlendMode::Additive;
    // The idle sparks play while the board waits: at a low rate, so a waiting board rests.
    if (idle) p.SetIdleFrameRate(kIdleSparksFrameRate);
    return p;
}

Magnet& BuildMagnet(GameObject& object) {
    GameObject& model = Child(object, "Model");
    // The shadow goes on the model, while the sparks below hang from the object: what is done to
    // `model` takes the shadow along and leaves the sparks alone.
    Shadow(model, 1.1f, 0.5f);
    auto red = Surface(kMagnetRed, 0.5f, 0.7f, "MagnetRed");
    auto steel = Surface(kSteel, 0.8f, 0.8f, "Steel");
    // A horseshoe lying flat, opening towards the top of the screen.
    Part(model, "Arch", RoundedBox({0.7f, 0.22f, 0.2f}, 0.08f), red, {0, 0, -0.24f});
    Part(model, "ArmLeft", RoundedBox({0.2f, 0.22f, 0.42f}, 0.08f), red, {-0.25f, 0, 0});
    Part(model, "ArmRight", RoundedBox({0.2f, 0.22f, 0.42f}, 0.08f), red, {0.25f, 0, 0});
    Part(model, "TipLeft", RoundedBox({0.2f, 0.22f, 0.16f}, 0.06f), steel, {-0.25f, 0, 0.27f});
    Part(model, "TipRight", RoundedBox({0.2f, 0.22f, 0.16f}, 0.06f), steel, {0.25f, 0, 0.27f});
    Magnet& magnet = object.AddComponent<Magnet>();
    magnet.model = &model;
    magnet.idleParticles = &Sparks(object, "IdleSparks", true);
    magnet.activeParticles = &Sparks(object, "ActiveSparks", false);
    return magnet;
}

MathGate& BuildMathGate(GameObject& object) {
    // Soft edges drawn as fainter rings either side of the bright one, so the rim does not step.
    struct Band {
        const char* name;
        float inner, outer, alpha, glow;
    };
    const Band bands[] = {{"Halo", 0.42f, 0.48f, 0.28f, 0.2f}, {"Ring", 0.31f, 0.42f, 1, 0.55f},
                          {"RingInside", 0.28f, 0.31f, 0.45f, 0.3f}};
    for (const Band& b : bands)
        Part(object, b.name, MakeRing(b.inner, b.outer, 64), Glow(kGateGlow.WithAlpha(b.alpha), b.glow, b.name),
             {0, 0.01f, 0})
            .SetSortingOrder(Renderer::kShadowOrder + 1);
    // A deep pool inside the ring, so the white number reads on it.
    Part(object, "Inner", MakeRing(0, 0.28f, 64), Glow(kGatePool, 0, "GateInner"), {0, 0.008f, 0})
        .SetSortingOrder(Renderer::kShadowOrder + 1);
    MathGate& gate = object.AddComponent<MathGate>();
    // Floating low over the pool and turned to the camera, a little towards the front so that it
    // shows over the ring's centre from the camera's pitch.
    gate.text = &Label(object, "Label", {0, 0.3f, -0.05f}, 80, 0.46f, 0.5f);
    return gate;
}

Boss& BuildBoss(GameObject& object) {
    // Stands off the grid, just past the top edge of a board up to five rows high; the camera's
    // framing makes room for it between the board and the HUD.
    object.GetTransform().SetLocalPosition({0, 0.9f, 3.8f});
    Shadow(object, 2.2f, 0.45f);
    auto skin = Surface(Color::FromRgb(0x8E6CEF), 0.5f, 0.7f, "Boss");
    auto white = Surface(Color::White(), 0.4f, 1, "Eye");
    auto dark = Surface(Color::FromRgb(0x1E2640), 0.2f, 1, "Pupil");
    Part(object, "Body", MakeSphere(0.9f, 28, 18), skin);
    Part(object, "EyeLeft", MakeSphere(0.2f), white, {-0.3f, 0.45f, -0.55f});
    Part(object, "EyeRight", MakeSphere(0.2f), white, {0.3f, 0.45f, -0.55f});
    Part(object, "PupilLeft", MakeSphere(0.09f), dark, {-0.28f, 0.52f, -0.72f});
    Part(object, "PupilRight", MakeSphere(0.09f), dark, {0.28f, 0.52f, -0.72f});
    Part(object, "Sign", RoundedBox({1.3f, 0.12f, 0.6f}, 0.05f),
         Surface(Color::FromRgb(0xFFF1D6), 0.2f, 1, "Sign"), {0, 0.95f, -0.1f});
    Boss& boss = object.AddComponent<Boss>();
    boss.text = &Label(object, "Target", {0, 1.08f, -0.1f}, 90, 0.5f, 1.2f);
    boss.text->SetColor(Color::FromRgb(0x2E3A55));
    boss.defeatEffect.SetEffectName(kBossDefeatEffect);
    boss.defeatEffect.SetParent(&object.GetTransform());
    return boss;
}

// `data` starts from the kind's defaults, and only movability is set here. The builder is stored,
// not called: it runs for each copy, and the settings are applied after it, so they win over a
// value the builder gave the same field.
template <typename T>
std::shared_ptr<EntityTemplate<T>> Make(const char* name, bool movable, T& (*build)(GameObject&)) {
    typename T::TemplateData data;
    data.isMovable = movable;
    return std::make_shared<EntityTemplate<T>>(name, std::move(data), build);
}
}  // namespace

BoardTemplates MakeBoardTemplates() {
    BoardTemplates t;
    t.block = Make<Block>("Block", true, BuildBlock);
    // Set on the template before a copy exists, since a copy takes the settings when it is built;
    // a later change reaches only later copies.
    t.block->GetData().bossEffect = kBossBlockEffect;
    t.wall = Make<Wall>("Wall", false, BuildWall);
    t.movingWall = Make<MovingWall>("MovingWall", true, BuildMovingWall);
    t.key = Make<Key>("Key", true, BuildKey);
    t.lock = Make<Lock>("Lock", false, BuildLock);
    t.magnet = Make<Magnet>("Magnet", false, BuildMagnet);
    t.mathGate = Make<MathGate>("MathGate", false, BuildMathGate);
    t.boss = Make<Boss>("Boss", false, BuildBoss);
    return t;
}

// The returned set holds the same template objects that are registered, so settings changed
// through it also reach copies made from the registered ones. Each call makes a fresh set.
BoardTemplates RegisterBoardTemplates(const EntitiesConfig& config) {
    BoardTemplates t = MakeBoardTemplates();
    Resources::Register(config.BlockPrefab(), t.block);
    Resources::Register(config.WallPrefab(), t.wall);
    Resources::Register(config.MovingWallPrefab(), t.movingWall);
    Resources::Register(config.KeyPrefab(), t.key);
    Resources::Register(config.LockPrefab(), t.lock);
    Resources::Register(config.MagnetPrefab(), t.magnet);
    Resources::Register(config.MathGatePrefab(), t.mathGate);
    Resources::Register(config.BossPrefab(), t.boss);
    return t;
}

}  // namespace cascade
