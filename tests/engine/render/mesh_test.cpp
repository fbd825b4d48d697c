#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/showcase.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

// Culling keeps the triangles that wind clockwise seen from outside, so a primitive whose
// triangles disagree with its normals shows holes. Every face must agree with its vertices.
TEST(PrimitivesTest, ValidMeshesWhoseTrianglesFaceTheirNormals) {
    RoundedBoxShape block;
    block.size = {0.86f, 0.96f, 0.86f};
    block.radius = 0.2f;
    block.sideSegments = {1, 2};
    block.center = {0, 0.48f, 0};
    struct Case {
        const char* name;
        MeshPtr mesh;
        Vec3 size;  // of the bounds
    };
    const Case cases[] = {
        {"box", MakeBox({1, 2, 3}), {1, 2, 3}},          {"rounded box", MakeRoundedBox(block), block.size},
        {"plane", MakePlane({2, 3}, {4, 2}), {2, 0, 3}}, {"quad", MakeQuad({2, 1}), {2, 1, 0}},
        {"ring", MakeRing(0.4f, 0.5f), {1, 0, 1}},       {"cylinder", MakeCylinder(0.5f, 2), {1, 2, 1}},
        {"sphere", MakeSphere(0.5f), {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        std::string error;
        ASSERT_TRUE(m.Validate(&error)) << c.name << ": " << error;
        ASSERT_EQ(m.normals.size(), m.VertexCount()) << c.name;
        EXPECT_NEAR(m.GetBounds().Size().x, c.size.x, 1e-3f) << c.name;
        EXPECT_NEAR(m.GetBounds().Size().y, c.size.y, 1e-3f) << c.name;
        EXPECT_NEAR(m.GetBounds().Size().z, c.size.z, 1e-3f) << c.name;
        int wrong = 0;
        for (size_t t = 0; t < m.TriangleCount(); ++t) {
            Vec3 a = m.positions[m.indices[3 * t]], b = m.positions[m.indices[3 * t + 1]],
                 d = m.positions[m.indices[3 * t + 2]];
            Vec3 face = Vec3::Cross(b - a, d - a);
            if (face.SqrLength() < 1e-12f) continue;
            Vec3 normal = m.normals[m.indices[3 * t]] + m.normals[m.indices[3 * t + 1]] +
                          m.normals[m.indices[3 * t + 2]];
            if (Vec3::Dot(face, normal) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.name << ": triangles wound against their normals";
    }
    // A quad faces -z, towards a camera looking along +z.
    EXPECT_LT(MakeQuad({1, 1})->normals[0].z, -0.99f);
}

class SkinningTest : public testing::Test {
protected:
    Scene scene;
};

// A column of three vertices: the foot bound to the root bone, the head to the upper bone, the
// middle one half to each.
TEST_F(SkinningTest, RotatingABoneMovesTheVerticesBoundToItAndOnlyThose) {
    GameObject& model = scene.CreateObject("Model");
    model.GetTransform().SetPosition({5, 0, 0});
    GameObject& root = scene.CreateObject("Root", &model.GetTransform());
    GameObject& upper = scene.CreateObject("Upper", &root.GetTransform());
    upper.GetTransform().SetLocalPosition({0, 1, 0});

    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0.5f, 0, 0}};
    mesh->indices = {0, 1, 3, 1, 2, 3};
    mesh->boneWeights = {BoneWeight::One(0), BoneWeight::Blend(0, 1, 0.5f), BoneWeight::One(1),
                         BoneWeight::One(0)};
    mesh->MarkChanged();
    auto& renderer = model.AddComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(mesh);
    renderer.SetBones({&root.GetTransform(), &upper.GetTransform()});
    renderer.BindCurrentPose();

    std::vector<Vec3> rest;
    renderer.BakeWorldVertices(rest);
    ASSERT_EQ(rest.size(), 4u);
    for (size_t i = 0; i < rest.size(); ++i)
        EXPECT_LT(Vec3::Distance(rest[i], mesh->positions[i] + Vec3(5, 0, 0)), 1e-5f)
            << "bound pose is the rest shape";

    // Tip the upper bone 90° about z: the head swings from straight up to the -x side.
    upper.GetTransform().SetLocalEulerAngles({0, 0, 90});
    std::vector<Vec3> bent;
    renderer.BakeWorldVertices(bent);
    EXPECT_LT(Vec3::Distance(bent[0], rest[0]), 1e-6f) << "the foot stays";
    EXPECT_LT(Vec3::Distance(bent[3], rest[3]), 1e-6f) << "a vertex of the root bone stays";
    EXPECT_LT(Vec3::Distance(bent[2], {4, 1, 0}), 1e-5f) << "the head turns about the bone's pivot";
    EXPECT_LT(Vec3::Distance(bent[1], rest[1]), 1e-5f) << "the pivot itself does not move";

    // Moving the whole rig moves everything alike; moving only the upper bone moves only its part.
    upper.GetTransform().SetLocalEulerAngles({});
    upper.GetTransform().SetLocalPosition({0, 1.5f, 0});
    renderer.BakeWorldVertices(bent);
    EXPECT_LT(Vec3::Distance(bent[0], rest[0]), 1e-6f);
    EXPECT_NEAR(bent[1].y - rest[1].y, 0.25f, 1e-5f) << "half bound, half moved";
    EXPECT_NEAR(bent[2].y - rest[2].y, 0.5f, 1e-5f);
    root.GetTransform().SetLocalPosition({0, 0, 1});
    renderer.BakeWorldVertices(bent);
    EXPECT_NEAR(bent[0].z - rest[0].z, 1, 1e-5f);
    EXPECT_NEAR(bent[3].z - rest[3].z, 1, 1e-5f);

    // A destroyed bone leaves its vertices with the renderer's object instead of a dangling pose.
    Destroy(&upper);
    scene.DestroyPending();
    renderer.BakeWorldVertices(bent);
    EXPECT_EQ(renderer.Bone(1), nullptr);
    EXPECT_LT(Vec3::Distance(bent[2], rest[2]), 1e-5f) << "back in the renderer's space";
    EXPECT_LT(Vec3::Distance(bent[1], rest[1] + Vec3(0, 0, 0.5f)), 1e-5f) << "half with the moved root";
}

TEST_F(SkinningTest, ABlockBendsAboveItsFootAndKeepsItsFoot) {
    showcase::Block& block = showcase::CreateBlock(3);
    const Mesh& mesh = *block.Renderer().GetMesh();
    std::vector<Vec3> rest, bent;
    block.Renderer().BakeWorldVertices(rest);
    block.SetBend(0, -20);  // lean towards +x
    block.Renderer().BakeWorldVertices(bent);
    ASSERT_EQ(rest.size(), mesh.VertexCount());
    float footMoved = 0, topShift = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        float y = mesh.positions[i].y;
        float moved = Vec3::Distance(rest[i], bent[i]);
        if (y < 0.05f) footMoved = std::max(footMoved, moved);
        if (y > showcase::kBlockHeight - 0.01f) topShift = std::max(topShift, bent[i].x - rest[i].x);
    }
    EXPECT_LT(footMoved, 1e-5f) << "the foot stands where it stood";
    EXPECT_GT(topShift, 0.15f) << "the top leans into the bend";
    // The number rides on the bend bone, so it stays on the top face.
    Vec3 label = block.Label().GetTransform().Position();
    EXPECT_GT(label.x, 0.15f);
}

// The coarse block takes fewer steps round its edges across than up: each face then meets its
// neighbours at the same points, so the box stays closed (every edge between two triangles).
TEST(PrimitivesTest, ARoundedBoxWithFewerStepsAcrossThanUpIsClosed) {
    RoundedBoxShape shape;
    shape.size = {0.84f, 0.94f, 0.84f};
    shape.radius = 0.2f;
    shape.bevelSegments = 2;
    shape.bevelSegmentsY = 3;
    shape.sideSegments = {1, 4};
    MeshPtr mesh = MakeRoundedBox(shape);
    auto key = [&](uint32_t i) {
        Vec3 p = mesh->positions[i];
        return std::to_string(std::lround(p.x * 1e4f)) + "," + std::to_string(std::lround(p.y * 1e4f)) + "," +
               std::to_string(std::lround(p.z * 1e4f));
    };
    std::map<std::pair<std::string, std::string>, int> edges;
    for (size_t t = 0; t < mesh->TriangleCount(); ++t)
        for (int e = 0; e < 3; ++e) {
            std::string a = key(mesh->indices[3 * t + e]), b = key(mesh->indices[3 * t + (e + 1) % 3]);
            if (a != b) ++edges[std::minmax(a, b)];
        }
    int open = 0;
    for (const auto& [edge, count] : edges) open += count != 2;
    EXPECT_EQ(open, 0) << "edges not shared by two triangles: a crack between faces";
    RoundedBoxShape fine = shape;
    fine.bevelSegments = 3;
    EXPECT_LT(mesh->TriangleCount(), MakeRoundedBox(fine)->TriangleCount());
}

// A block draws its coarse mesh only where a step of its fine rounding spans under
// kSameLookBevelStepPixels: the blocks of an 8x8 board on a phone, not those of a 3x3 one.
TEST_F(SkinningTest, ABlockDrawsItsCoarseMeshOnlyWhenSmallOnScreen) {
    showcase::Block& block = showcase::CreateBlock(3);
    SkinnedMeshRenderer& renderer = block.Renderer();
    ASSERT_TRUE(renderer.CoarseMesh());
    EXPECT_LT(renderer.CoarseMesh()->TriangleCount(), renderer.GetMesh()->TriangleCount());
    RoundedBoxShape fine;
    fine.size = {showcase::kBlockWidth, showcase::kBlockHeight, showcase::kBlockWidth};
    fine.radius = 0.2f;
    float below = CoarseBevelBelow(fine);
    EXPECT_NEAR(BevelStepLength(fine) * below, kSameLookBevelStepPixels, 1e-3f);
    // Pixels per unit of a 540x1170 screen (focal length 1013 pixels) at the framed distances.
    struct Case {
        const char* name;
        float pixelsPerUnit;
        bool coarse;
    };
    const Case cases[] = {{"3x3 board", 1013 / 7.24f, false}, {"5x5 board", 1013 / 12.1f, false},
                          {"8x8 board", 1013 / 19.3f, true},  {"just above", below * 1.01f, false},
                          {"just below", below * 0.99f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(renderer.MeshAt(c.pixelsPerUnit) == renderer.CoarseMesh(), c.coarse) << c.name;
    // The coarse mesh bends on the same rig.
    std::vector<Vec3> bent;
    block.SetBend(0, -20);
    renderer.BakeWorldVertices(*renderer.CoarseMesh(), bent, nullptr);
    ASSERT_EQ(bent.size(), renderer.CoarseMesh()->VertexCount());
    float topShift = 0;
    for (size_t i = 0; i < bent.size(); ++i)
        if (renderer.CoarseMesh()->positions[i].y > showcase::kBlockHeight - 0.01f)
            topShift = std::max(topShift, bent[i].x - renderer.CoarseMesh()->positions[i].x);
    EXPECT_GT(topShift, 0.15f) << "the coarse top leans into the bend as the fine one does";
}

}  // namespace
}  // namespace cascade

namespace cascade {
namespace {

// Game code holds "a renderer" (a wall's, the platform's parts) and recolours or retiles it
// without knowing whether it is skinned.
TEST(RendererMaterialTest, AnyRendererSharesOrCopiesItsMaterial) {
    Scene scene;
    GameObject& platform = scene.CreateObject("platform");
    platform.AddComponent<MeshRenderer>(MakeBox({1, 1, 1}), MakeMaterial(Color::White()));
    scene.CreateObject("floor", &platform.GetTransform()).AddComponent<SkinnedMeshRenderer>();
    platform.AddComponent<TextMesh>();

    const MaterialPtr floorColor = MakeMaterial(Color(0.2f, 0.3f, 0.4f), "Floor");
    const std::vector<Renderer*> renderers = platform.GetComponentsInChildren<Renderer>();
    ASSERT_EQ(renderers.size(), 3u);
    for (Renderer* renderer : renderers) {
        SCOPED_TRACE(renderer->GetGameObject().Name());
        renderer->SetSharedMaterial(floorColor);
        EXPECT_EQ(renderer->SharedMaterial(), floorColor);

        Material& own = renderer->GetMaterial();
        own.mainTextureScale = {4, 6};
        EXPECT_NE(&own, floorColor.get()) << "a shared material is copied on first use";
        EXPECT_EQ(&renderer->GetMaterial(), &own) << "and the copy is kept";
        EXPECT_EQ(renderer->SharedMaterial().get(), &own);
        EXPECT_EQ(own.name, "Floor");

        renderer->SetSharedMaterial(floorColor);
        EXPECT_NE(&renderer->GetMaterial(), floorColor.get()) << "sharing again, then asking, copies again";
    }
    EXPECT_EQ(floorColor->mainTextureScale, Vec2(1, 1)) << "the shared material never changed";
}

}  // namespace
}  // namespace cascade
