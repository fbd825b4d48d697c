/*
 * Checks the pools that lend out objects and take them back for reuse. The plain pool is tried
 * alone with ints, and the block and wall pools run on a fixture with a scene, registered
 * templates and settings. Blocks and walls can return to their pool by themselves, through Destroy
 * or Kill. A change of settings is expected to reach the template and the idle objects, while
 * those in use keep their look. Templates have to be registered before a pool is built, because
 * the pool looks them up by the names in the config.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/manual_frames.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/services.h"
#include "engine/scene/template.h"
#include "game/board/entity_templates.h"
#include "game/construction/block_pool.h"
#include "game/construction/pool.h"
#include "game/construction/wall_pool.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effects.h"

namespace cascade {
namespace {

// The second object goes back first and must come out first, which a last-in-first-out pool would
// get wrong.
TEST(PlainPool, HandsOutFirstInFirstOutAndMakesOneObjectWhenEmpty) {
    Pool<int> pool;
    int* first = pool.Get();
    EXPECT_EQ(pool.IdleCount(), 0u) << "exactly one made";
    int* second = pool.Get();
    EXPECT_NE(first, second);
    pool.Return(second);
    pool.Return(first);
    EXPECT_EQ(pool.Get(), second);
    EXPECT_EQ(pool.Get(), first);
}

// Three returns give two warnings: the first is accepted, the repeat and the null are refused.
TEST(PlainPool, AnObjectReturnedTwiceOrNoneIsRefusedWithAWarning) {
    Pool<int> pool;
    int* first = pool.Get();
    int* second = pool.Get();
    LogCapture log(LogLevel::Warning);
    pool.Return(first);
    pool.Return(first);
    pool.Return(nullptr);
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Pool::Return"), 2);
    EXPECT_EQ(pool.Get(), first);
    // The only idle object is out again, so this one has to be new. Had the repeated return been
    // queued, it would be `first` once more.
    int* third = pool.Get();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first) << "handed out twice";
    EXPECT_NE(third, second);
}

// Each test makes its pool as a local, so the pool is gone before the settings, effect manager and
// scene it was given.
class Pools : public ::testing::Test {
protected:
    Pools() {
        ManualFrames::ResetAll();
        config.blockPrefab = "Test/Block";
        config.wallPrefab = "Test/Wall";
        config.magnetPrefab = "Test/Magnet";
        config.movingWallPrefab = "Test/MovingWall";
        config.lockPrefab = "Test/Lock";
        config.keyPrefab = "Test/Key";
        config.mathGatePrefab = "Test/MathGate";
        config.bossPrefab = "Test/Boss";
        // Comes after the prefab names are filled in, since the templates are registered from this
        // config.
        templates = RegisterBoardTemplates(config);
        auto palette = std::make_shared<Palette>();
        palette->name = "P";
        palette->environment = std::make_shared<EnvironmentColors>(EnvironmentColors{"E", kPlatform, kFloor});
        // With two colours the values take turns: 1 gives the first, 2 the second, and 3 the first
        // again, as (3 - 1) % 2 = 0.
        palette->block = std::make_shared<BlockColors>(BlockColors{"B", {kRed, kGreen}});
        auto effectsConfig =
            std::make_shared<DeathEffectsConfig>(DeathEffectsConfig{{"Pop", "Sparkle"}, "Pop"});
        settings =
            std::make_unique<Settings>(palette, effectsConfig, GameMode::Default, Features::Full, true);
    }
    // Registered templates are shared beyond this object, so they are cleared for the next test.
    ~Pools() override {
        Resources::Clear();
        ManualFrames::ResetAll();
    }

    static constexpr Color kRed = Color::FromRgb(0xFF8A8A);
    static constexpr Color kGreen = Color::FromRgb(0x9BE3B0);
    static constexpr Color kBlue = Color::FromRgb(0x8BD3E6);
    static constexpr Color kPlatform = Color::FromRgb(0x3B4A6B);
    static constexpr Color kFloor = Color::FromRgb(0x2E3A55);

    Scene scene;
    Effects& effects = scene.CreateObject("Effects").AddComponent<Effects>();
    EffectManager effectManager{effects};
    EntitiesConfig config;
    BoardTemplates templates;
    std::unique_ptr<Settings> settings;
};

TEST_F(Pools, ABlockPoolStartsEmptyAndHandsOutReturnedBlocksInOrder) {
    BlockPool pool(BuildContext(scene), config, *settings, &effectManager);
    EXPECT_EQ(pool.GetHolder().Name(), "BlockPool");
    Block* a = pool.Get();
    EXPECT_EQ(pool.IdleCount(), 0u);
    Block* b = pool.Get();
    EXPECT_TRUE(a->GetGameObject().ActiveSelf());
    EXPECT_EQ(a->GetTransform().Parent(), &pool.GetHolder().GetTransform());
    b->Destroy();  // its own way back
    a->Destroy();
    // Destroy does not free the block here: the pointer stays readable, and the object is switched
    // off and counted as idle.
    EXPECT_FALSE(a->GetGameObject().ActiveSelf());
    EXPECT_EQ(pool.IdleCount(), 2u);
    EXPECT_EQ(pool.Get(), b);
    EXPECT_EQ(pool.Get(), a);
}

// Freezing must already be undone by the return, so it is checked while the block is idle. The
// active state and the scale are checked after the next Get, so the pool may restore them at
// either moment.
TEST_F(Pools, AReturnedBlockIsUnfrozenAndComesBackActiveAtScaleOne) {
    BlockPool pool(BuildContext(scene), config, *settings, &effectManager);
    Block* block = pool.Get();
    block->Freeze();
    // A scale left at zero would make the reused block invisible.
    block->GetTransform().SetLocalScale(Vec3::Zero());
    block->Destroy();
    EXPECT_FALSE(block->IsFrozen());
    Block* again = pool.Get();
    ASSERT_EQ(again, block);
    EXPECT_TRUE(again->GetGameObject().ActiveSelf());
    EXPECT_EQ(again->GetTransform().LocalScale(), Vec3::One());
    EXPECT_TRUE(again->IsMovable());
}

// If both returns counted, two later calls of Get would share one block, and moving it in one cell
// would move it in the other.
TEST_F(Pools, AnObjectReturnedTwiceIsHandedOutOnce) {
    BlockPool pool(BuildContext(scene), config, *settings, &effectManager);
    Block* block = pool.Get();
    pool.Return(block);
    pool.Return(block);
    EXPECT_EQ(pool.IdleCount(), 1u);
}

// Follows three blocks through one change of settings: one in use, one idle, and one made
// afterwards.
TEST_F(Pools, BlocksCarryTheSettingsAndFollowChangesWhileIdle) {
    BlockPool pool(BuildContext(scene), config, *settings, &effectManager);
    Block* onBoard = pool.Get();
    onBoard->SetValue(1);
    EXPECT_EQ(onBoard->BlockColor(), kRed);
    EXPECT_EQ(onBoard->currentEffect, "Pop");
    EXPECT_EQ(onBoard->GetEffectManager(), &effectManager);
    Block* idle = pool.Get();
    idle->SetValue(3);
    idle->Destroy();

    // The changes come after the idle block went back and before the last one is made, so each of
    // the three cases is met.
    settings->SetBlockColors(std::make_shared<BlockColors>(BlockColors{"C", {kBlue, kGreen}}));
    settings->SetEffect("Sparkle");
    settings->SetGameMode(GameMode::Like2048);

    EXPECT_EQ(onBoard->BlockColor(), kRed) << "a block on the board keeps its colours";
    EXPECT_EQ(onBoard->currentEffect, "Pop");
    // Read before any further Get, so the template itself must have followed the settings at once.
    EXPECT_EQ(pool.GetOriginal().GetData().materials, (std::vector<Color>{kBlue, kGreen}));
    EXPECT_EQ(pool.GetOriginal().GetData().currentEffect, "Sparkle");

    Block* back = pool.Get();
    ASSERT_EQ(back, idle);
    EXPECT_EQ(back->BlockColor(), kBlue);
    EXPECT_EQ(back->currentEffect, "Sparkle");
    // The value is still 3, but the new mode shows it as a power of two: 2 to the 3rd is 8. The
    // text changes without another SetValue.
    EXPECT_EQ(back->text->Text(), "8");

    Block* fresh = pool.Get();  // made now: inherits the template and the mode
    fresh->SetValue(2);
    EXPECT_EQ(fresh->BlockColor(), kGreen);
    EXPECT_EQ(fresh->currentEffect, "Sparkle");
    EXPECT_EQ(fresh->text->Text(), "4");
    EXPECT_EQ(fresh->GetEffectManager(), &effectManager);
}

TEST_F(Pools, WallsTakeThePlatformColourAndFollowItWhileIdle) {
    WallPool pool(BuildContext(scene), config, *settings);
    EXPECT_EQ(pool.GetHolder().Name(), "WallPoll");
    Wall* onBoard = pool.Get();
    Wall* idle = pool.Get();
    EXPECT_EQ(onBoard->wallRenderer->SharedMaterial()->color, kPlatform);
    idle->Kill();
    EXPECT_FALSE(idle->GetGameObject().ActiveSelf());
    settings->SetEnvironmentColors(
        std::make_shared<EnvironmentColors>(EnvironmentColors{"F", Color::FromRgb(0x5A3E36), kFloor}));
    EXPECT_EQ(onBoard->wallRenderer->SharedMaterial()->color, kPlatform);
    // Read while the wall is still in the pool, so the new colour has to arrive at the change and
    // not at the next Get.
    EXPECT_EQ(idle->wallRenderer->SharedMaterial()->color, Color::FromRgb(0x5A3E36));
    // Takes the idle wall out, so the next Get must make one from the recoloured template.
    pool.Get();
    Wall* fresh = pool.Get();
    EXPECT_EQ(fresh->wallRenderer->SharedMaterial()->color, Color::FromRgb(0x5A3E36));
}

TEST_F(Pools, AMissingTemplateIsNamedInTheError) {
    // Changed after registration, so no template exists under this name. The pool reads the name
    // when it is built and has to repeat it in the error.
    config.blockPrefab = "Nowhere/Block";
    try {
        BlockPool pool(BuildContext(scene), config, *settings, &effectManager);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("Nowhere/Block"), std::string::npos) << e.what();
    }
    // This template exists but holds a wall, so a name that can be found is not enough.
    config.blockPrefab = config.wallPrefab;
    EXPECT_THROW(BlockPool(BuildContext(scene), config, *settings, &effectManager), std::invalid_argument)
        << "a wall is no block";
}

}  // namespace
}  // namespace cascade
