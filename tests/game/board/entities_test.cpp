/*
 * Checks single board entities without any swipe: what they answer when another entity wants in or
 * has entered, how they shrink, hide and return to a pool, and how they show value and colour. The
 * fixtures stand entities on a small started level, call their methods directly and advance the
 * manual clock by hand, so timed effects can be read part way. Bone rigs are built bare from scene
 * objects to follow one angle, and the end checks how tinted materials are shared and released,
 * with no board at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "board_fixture.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/trail_renderer.h"
#include "game/board/board_materials.h"
#include "game/board/bone_animator.h"

namespace cascade::test {
namespace {

using PS = PenetrationStrategy;
using CS = CollisionStrategy;

// ---- the answers of every kind ----

class Answers : public BoardFixture {
protected:
    void SetUp() override {
        MakeGrid({3, 3});
        manager.StartLevel(level, handler);
    }
    // The centre cell lies at the world origin: with 3 cells MakeGrid puts the first at (1 - 3) /
    // 2 = -1 and the second at 0.
    Entity& Standing(const std::string& kind, int value = 1, bool frozen = false) {
        return Build(kind, value, frozen, {1, 1});
    }
    Entity* Mover(const std::string& kind, int value = 1) {
        return kind.empty() ? nullptr : &Build(kind, value, false, {0, 1});
    }
    // `value` counts for blocks and gates, `frozen` for blocks alone. A kind not listed falls
    // through to the boss, so a misspelt name builds a boss instead of failing.
    Entity& Build(const std::string& kind, int value, bool frozen, Int2 cell) {
        if (kind == "block") return MakeBlock(value, cell, frozen);
        if (kind == "wall") return Make(*templates.wall, cell);
        if (kind == "movingWall") return Make(*templates.movingWall, cell);
        if (kind == "key") return Make(*templates.key, cell);
        if (kind == "lock") {
            Lock& lock = Make(*templates.lock, cell);
            lock.Construct(effectManager);
            return lock;
        }
        if (kind == "magnet") return Make(*templates.magnet, cell);
        if (kind == "gate") {
            MathGate& gate = Make(*templates.mathGate, cell);
            gate.SetValue(value);
            return gate;
        }
        return Make(*templates.boss, cell);
    }
};

struct AnswerCase {
    const char* standing;
    int standingValue;
    bool frozen;
    const char* mover;  // "" for no entity
    int moverValue;
    CS blocking;
    PS penetrated;
};

// A standing entity that answers Stop has None as its second answer; one that lets the mover in
// says with combined flags what becomes of both. Blocks compare values: 2 on 2 merges and kills
// the standing one, 3 on 2 is stopped. A frozen block adds Freeze, so the block that moved in
// takes over the frozen state.
const AnswerCase kAnswers[] = {
    {"block", 2, false, "block", 2, CS::None, PS::Merge | PS::KillPenetrated},
    {"block", 2, true, "block", 2, CS::None, PS::Merge | PS::Freeze | PS::KillPenetrated},
    {"block", 2, false, "block", 3, CS::Stop, PS::None},
    {"block", 2, true, "block", 3, CS::Stop, PS::None},
    {"block", 2, false, "key", 0, CS::Stop, PS::None},
    {"block", 2, false, "", 0, CS::Stop, PS::None},
    {"wall", 0, false, "block", 1, CS::Stop, PS::None},
    {"wall", 0, false, "key", 0, CS::Stop, PS::None},
    {"movingWall", 0, false, "block", 1, CS::Stop, PS::None},
    {"movingWall", 0, false, "movingWall", 0, CS::Stop, PS::None},
    {"key", 0, false, "block", 1, CS::Stop, PS::None},
    {"key", 0, false, "key", 0, CS::Stop, PS::None},
    {"lock", 0, false, "key", 0, CS::None, PS::KillPenetrator | PS::KillPenetrated},
    {"lock", 0, false, "block", 1, CS::Stop, PS::None},
    {"lock", 0, false, "", 0, CS::Stop, PS::None},
    {"magnet", 0, false, "block", 1, CS::None, PS::Freeze | PS::KillPenetrated},
    {"magnet", 0, false, "movingWall", 0, CS::None, PS::Freeze | PS::KillPenetrated},
    {"gate", 3, false, "block", 2, CS::None, PS::KillPenetrated},
    {"gate", 3, false, "key", 0, CS::None, PS::None},
    {"boss", 0, false, "block", 1, CS::None, PS::None},
};

class EveryKind : public Answers, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(EveryKind, AnswersAsTheRulesOfPlaySay) {
    const AnswerCase& c = GetParam();
    Entity& standing = Standing(c.standing, c.standingValue, c.frozen);
    Entity* mover = Mover(c.mover, c.moverValue);
    // Blocking is asked first because OnPenetrated can have effects: a gate changes the value of
    // the block that entered.
    EXPECT_EQ(standing.OnBlocking(mover), c.blocking);
    EXPECT_EQ(standing.OnPenetrated(mover), c.penetrated);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryKind, ::testing::ValuesIn(kAnswers));

TEST_F(Answers, WhichKindsMoveIsTemplateData) {
    EXPECT_TRUE(Standing("block").IsMovable());
    EXPECT_TRUE(Standing("key").IsMovable());
    EXPECT_TRUE(Standing("movingWall").IsMovable());
    for (const char* kind : {"wall", "lock", "magnet", "gate", "boss"})
        EXPECT_FALSE(Standing(kind).IsMovable()) << kind;
}

TEST_F(Answers, SideEffectsOfTheAnswers) {
    auto& gate = static_cast<MathGate&>(Standing("gate", 3));
    auto* block = static_cast<Block*>(Mover("block", 2));
    // 2 + 3 = 5 is already in the block when this call returns, so a caller must not add the
    // gate's value again.
    gate.OnPenetrated(block);
    EXPECT_EQ(block->Value(), 5) << "the gate adds its value itself";
    EXPECT_EQ(gate.text->Text(), "+3");

    auto& magnet = static_cast<Magnet&>(Build("magnet", 0, false, {2, 2}));
    Frame();
    EXPECT_TRUE(magnet.idleParticles->IsPlaying());
    magnet.OnPenetrated(nullptr);
    EXPECT_FALSE(magnet.idleParticles->IsEmitting());
    EXPECT_TRUE(magnet.activeParticles->IsPlaying());
    magnet.Kill();
    EXPECT_FALSE(magnet.model->ActiveSelf());
    EXPECT_TRUE(magnet.GetGameObject().ActiveSelf()) << "the sparks play on";
}

TEST_F(Answers, KilledLocksAndGatesShrinkThenGoInactiveAndKeysGoAtOnce) {
    Entity& lock = Standing("lock");
    Entity& key = Build("key", 0, false, {2, 2});
    key.Kill();
    EXPECT_FALSE(key.GetGameObject().ActiveSelf());
    lock.Kill();
    // The shrink is sampled at 0.1 s, still running, and at 0.25 s, over. The key needs no frame
    // at all.
    Frame(0.1);
    EXPECT_TRUE(lock.GetGameObject().ActiveSelf());
    Frame(0.15);
    EXPECT_FALSE(lock.GetGameObject().ActiveSelf());
    EXPECT_EQ(lock.GetTransform().LocalScale(), Vec3::Zero());
}

TEST_F(Answers, WallsIgnoreHideAndShowAndGoBackToTheirPoolOnKillAndDestroy) {
    auto& wall = static_cast<Wall&>(Standing("wall"));
    int returned = 0;
    auto c = wall.ReturnToPool.Subscribe([&](Wall&) { ++returned; });
    wall.Hide(0.2f, Ease::Linear, 0);
    wall.Show(0.2f, Ease::Linear, 0);
    Frame(0.5);
    EXPECT_EQ(wall.GetTransform().LocalScale(), Vec3::One());
    wall.Kill();
    wall.Destroy();
    EXPECT_EQ(returned, 2);
}

TEST_F(Answers, AWallWithoutItsOwnRendererColoursTheFirstAmongItsChildren) {
    Wall& wall = scene.CreateObject("Wall").AddComponent<Wall>();
    GameObject& child = scene.CreateObject("Stone", &wall.GetTransform());
    auto& renderer = child.AddComponent<MeshRenderer>();
    // The wall's own object has no renderer, so SetColor has to search below it, and the child was
    // added after the wall was created.
    wall.SetColor(Color::FromRgb(0x3B4A6B));
    ASSERT_TRUE(renderer.SharedMaterial());
    EXPECT_EQ(renderer.SharedMaterial()->color, Color::FromRgb(0x3B4A6B));
}

// ---- blocks ----

class Blocks : public Answers {};

// In Like2048 mode a value v is shown as 2 to the power v, so 10 reads 1024. The result for 40
// does not fit in 32 bits.
TEST_F(Blocks, LabelsFollowTheGameMode) {
    struct Case {
        int value;
        const char* plain;
        const char* power;
    } cases[] = {{1, "1", "2"}, {3, "3", "8"}, {10, "10", "1024"}, {40, "40", "1099511627776"}};
    for (auto c : cases) {
        Block& block = MakeBlock(c.value, {2, 2});
        EXPECT_EQ(block.text->Text(), c.plain);
        block.ChangeGameMode(GameMode::Like2048);
        EXPECT_EQ(block.text->Text(), c.power);
        block.Merge(1);
        EXPECT_EQ(block.text->Text(), FormatBlockValue(c.value + 1, GameMode::Like2048))
            << "later merges too";
    }
}

// With four colours, value v takes entry (v - 1) modulo 4: 4 takes entry 3 and 5 is back at entry
// 0. Values below 1, here 0 and -3, take entry 0.
TEST_F(Blocks, ColoursWrapRoundThePaletteAndReachModelAndTrail) {
    Block& block = MakeBlock(1, {2, 2});
    const int values[] = {1, 2, 3, 4, 5, 0, -3};
    const int expected[] = {0, 1, 2, 3, 0, 0, 0};
    for (size_t i = 0; i < std::size(values); ++i) {
        block.SetValue(values[i]);
        EXPECT_EQ(block.BlockColor(), colors.materials[size_t(expected[i])]) << values[i];
    }
    block.SetValue(3);
    block.Merge(1);
    EXPECT_EQ(block.Value(), 4);
    EXPECT_EQ(block.playerModel->Renderer()->SharedMaterial()->color, colors.materials[3]);
    for (const auto& key : block.trail->ColorGradient().ColorKeys())
        EXPECT_EQ(key.color, colors.materials[3]);
    block.materials.clear();
    EXPECT_EQ(block.BlockColor(), Color::White()) << "no palette: no crash";
}

TEST_F(Blocks, AKilledBlockStopsItsTrailShrinksAndReturnsOnce) {
    Block& block = MakeBlock(2, {1, 1});
    int returned = 0;
    auto c = block.ReturnToPool.Subscribe([&](Block& b) {
        ++returned;
        b.GetGameObject().SetActive(false);  // as the pool does
    });
    block.UpdateTrailTime(0.3f);
    block.Kill();
    EXPECT_FALSE(block.trail->GetGameObject().ActiveSelf());
    // The pool event comes at the end of the shrink, not with Kill: nothing after 0.1 s, one event
    // by 0.25 s.
    Frame(0.1);
    EXPECT_EQ(returned, 0);
    Frame(0.15);
    EXPECT_EQ(returned, 1);
    // The listener has made the object inactive, which keeps Destroy from raising the event again
    // and handing one block to the pool twice.
    block.Destroy();
    EXPECT_EQ(returned, 1) << "an inactive block is not returned again";
}

TEST_F(Blocks, AFrozenBlockStaysInItsCellWhileItsModelAnswersTheStep) {
    Block& block = MakeBlock(2, {1, 1}, true);
    Frame();
    auto* animator = static_cast<BoneAnimator*>(block.playerModel);
    Vec3 before = block.GetTransform().Position();
    // The bend is noted in currentAngle within this call, but the bone turns only as frames pass,
    // so its rotation is checked 0.05 s into the 0.2 s step.
    block.Step((*level.Grid)[{2, 1}].Position, 0.2f);
    EXPECT_NE(animator->bones[0].currentAngle.x, animator->bones[0].defaultAngle.x) << "it bent";
    Frame(0.05);
    EXPECT_EQ(block.GetTransform().Position(), before);
    EXPECT_NE(animator->bones[0].bone->LocalRotation(), Quat::Euler(animator->bones[0].defaultAngle));
}

TEST_F(Blocks, HideAndShowDrawTheirOwnLengths) {
    Block& a = MakeBlock(1, {0, 0});
    a.Show(1.0f, Ease::Linear, 0);
    EXPECT_EQ(a.GetTransform().LocalScale(), Vec3::Zero());
    for (int i = 0; i < 21; ++i) Frame(0.1);
    EXPECT_EQ(a.GetTransform().LocalScale(), Vec3::One());
    // Two hides of the same duration: each draws its factor, so they end at different times.
    Block& b = MakeBlock(1, {1, 0});
    a.Hide(1.0f, Ease::Linear, 0);
    b.Hide(1.0f, Ease::Linear, 0);
    int aDone = -1, bDone = -1;
    // Notes the first frame at which each scale is zero. A hide not over after these 100 frames
    // keeps -1 and fails the checks below, so both lengths must lie between about 0.25 s and 1 s.
    // The fixture seeds Random with a constant, so the two draws repeat from run to run.
    for (int i = 1; i <= 100; ++i) {
        Frame(0.01);
        if (aDone < 0 && a.GetTransform().LocalScale() == Vec3::Zero()) aDone = i;
        if (bDone < 0 && b.GetTransform().LocalScale() == Vec3::Zero()) bDone = i;
    }
    EXPECT_GE(aDone, 25);
    EXPECT_GE(bDone, 25);
    EXPECT_NE(aDone, bDone);
    Destroy(&b.GetGameObject());
    b.Hide(1.0f, Ease::Linear, 0);  // its object is going: nothing happens, no crash
}

// ---- the bone animator ----

class Bones : public Answers {
protected:
    // Builds entity, model and bone as a chain, with the animator on the model. A cell adds 10
    // degrees about x, up to 25. The bone's rest angle must be set before the closing frame, in
    // which the animator records it.
    BoneAnimator& Rig(float restX = 0) {
        GameObject& entity = scene.CreateObject("Entity");
        GameObject& model = scene.CreateObject("Model", &entity.GetTransform());
        GameObject& bone = scene.CreateObject("Bone", &model.GetTransform());
        bone.GetTransform().SetLocalEulerAngles({restX, 0, 0});
        auto& animator = model.AddComponent<BoneAnimator>();
        BoneAnimator::Bone b;
        b.bone = &bone.GetTransform();
        b.anglePerCell = {10, 0, 0};
        b.maxAngle = {25, 0, 0};
        animator.bones = {b};
        Frame();
        return animator;
    }
    float Step(BoneAnimator& animator, Vec3 to) {
        animator.Animate(Sequence::Create(animator).AppendInterval(0.1f), to);
        return animator.bones[0].currentAngle.x;
    }
};

TEST_F(Bones, TheBendAccumulatesUpToTheMaximumUntilTheRigIsReset) {
    BoneAnimator& animator = Rig();
    Vec3 right{1, 0, 0};
    EXPECT_FLOAT_EQ(Step(animator, right), 10);
    EXPECT_FLOAT_EQ(Step(animator, right), 20);
    EXPECT_FLOAT_EQ(Step(animator, right), 25);
    EXPECT_FLOAT_EQ(Step(animator, right), 25);
    animator.ResetRig();
    EXPECT_EQ(animator.bones[0].bone->LocalEulerAngles(), animator.bones[0].defaultAngle);
    EXPECT_FLOAT_EQ(Step(animator, right), 10);
}

TEST_F(Bones, ClampAbsKeepsTheSignOfTheAngle) {
    EXPECT_FLOAT_EQ(BoneAnimator::ClampAbs(30, 25), 25);
    EXPECT_FLOAT_EQ(BoneAnimator::ClampAbs(-30, 25), -25);
    EXPECT_FLOAT_EQ(BoneAnimator::ClampAbs(-20, 25), -20);
    // With a negative limit the limit itself comes back, even for a positive angle.
    EXPECT_FLOAT_EQ(BoneAnimator::ClampAbs(30, -25), -25);
}

TEST_F(Bones, AMoveAlongXBendsAboutZThenRecoilsAndReturns) {
    BoneAnimator& animator = Rig();
    Transform& bone = *animator.bones[0].bone;
    Sequence seq = Sequence::Create(animator).AppendInterval(0.2f);
    animator.Animate(seq, {1, 0, 0});
    // The 0.2 s interval is the step itself. The next 0.1 s reaches a recoil of about 3 to 5
    // degrees past rest, and the half second after that ends at rest.
    Frame(0.2);
    Vec3 bent = bone.LocalEulerAngles();
    EXPECT_NEAR(bent.z, 10, 0.5f) << "bent about z by the step's angle";
    EXPECT_NEAR(bent.x, 0, 0.5f);
    Frame(0.1);
    // Euler angles here read from 0 to 360: a recoil of -4 reads as 356, and taking off 360
    // restores the sign.
    float recoil = bone.LocalEulerAngles().z - 360;
    EXPECT_LE(recoil, -2.9f);
    EXPECT_GE(recoil, -5.1f);
    Frame(0.5);
    // Close to rest an angle may read just under 360, which the comparison with zero would refuse;
    // the angle between the two rotations accepts it.
    EXPECT_TRUE(Approximately(bone.LocalEulerAngles(), Vec3::Zero(), 0.01f) ||
                Quat::Angle(bone.LocalRotation(), Quat::Identity()) < 0.05f);
}

TEST_F(Bones, AZeroDirectionStillCountsTheBendButRotatesToRest) {
    BoneAnimator& animator = Rig();
    // The target is the entity's own position, which leaves the step no direction to bend towards.
    Vec3 here = animator.GetTransform().Parent()->Position();
    EXPECT_FLOAT_EQ(Step(animator, here), 10);
    Frame(0.5);
    EXPECT_LT(Quat::Angle(animator.bones[0].bone->LocalRotation(), Quat::Identity()), 0.05f);
}

TEST_F(Bones, ARestAngleFarFromZeroBendsFullyFromTheFirstStep) {
    BoneAnimator& animator = Rig(40);
    // The count begins at the rest angle and the limit applies to the sum: 40 + 10 = 50 is cut to
    // 25. Counting from zero would give 10.
    EXPECT_FLOAT_EQ(Step(animator, {1, 0, 0}), 25);
}

TEST_F(Bones, SetColorFindsARendererAddedAfterCreation) {
    BoneAnimator& animator = Rig();
    // SetColor has to look for the renderer again instead of relying on this empty result.
    EXPECT_EQ(animator.Renderer(), nullptr);
    auto& renderer = animator.GetGameObject().AddComponent<SkinnedMeshRenderer>();
    animator.SetColor(Color::FromRgb(0xFF8A8A));
    EXPECT_EQ(animator.Renderer(), &renderer);
    EXPECT_EQ(renderer.SharedMaterial()->color, Color::FromRgb(0xFF8A8A));
}

// Blocks are built with a look each, so a long run tints thousands of looks that then go.
TEST(BoardMaterials, ATintNoLongerUsedIsLetGoWithItsLookAndOneInUseIsKept) {
    // The specular value marks this look: a tint that carries it was made from the look, not from
    // a blank material. Both pointers are held to the end, so this pair must outlast the loop
    // below.
    MaterialPtr keptLook = MakeMaterial(Color::White(), "Kept");
    keptLook->specular = 0.3f;
    MaterialPtr kept = TintedMaterial(keptLook, Color::FromRgb(0xFF0000));
    std::weak_ptr<Material> goneLook, goneTint;
    {
        MaterialPtr look = MakeMaterial(Color::White(), "Gone");
        MaterialPtr tint = TintedMaterial(look, Color::FromRgb(0xFF0000));
        EXPECT_EQ(TintedMaterial(look, Color::FromRgb(0xFF0000)), tint);
        // Tinting a tint starts from its look.
        EXPECT_EQ(TintedMaterial(tint, Color::FromRgb(0x0000FF)), TintedMaterial(look, Color::FromRgb(0x0000FF)));
        goneLook = look;
        goneTint = tint;
    }
    // Each pass drops its look and tint at once, giving the store of tints many chances to let go
    // of unused entries. The strong pointers to the "Gone" pair ended with the scope above, so
    // only the store could still hold it.
    for (int i = 0; i < 5000; ++i) TintedMaterial(MakeMaterial(Color::White(), "Block"), Color::FromRgb(0x00FF00));

    EXPECT_TRUE(goneTint.expired());
    EXPECT_TRUE(goneLook.expired());
    EXPECT_EQ(TintedMaterial(keptLook, Color::FromRgb(0xFF0000)), kept);
    MaterialPtr again = TintedMaterial(kept, Color::FromRgb(0x0000FF));
    EXPECT_EQ(again->specular, 0.3f);
    EXPECT_EQ(again->color, Color::FromRgb(0x0000FF));
}

}  // namespace
}  // namespace cascade::test
