/*
 * Turns rows of text into levels and sets up a board on which tests can run them frame by frame.
 * The level maker only fills a value, while the fixture holds the scene, pools, builder and
 * manager that work on a board. Members are constructed in the order they are declared and later
 * ones borrow from earlier ones, so moving a declaration can hand out something not yet built. The
 * manual clock moves when a test asks for frames.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/core/random.h"
#include "engine/di/container.h"
#include "engine/haptics/haptics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/board/block.h"
#include "game/board/entities_manager.h"
#include "game/board/entity_templates.h"
#include "game/construction/block_pool.h"
#include "game/construction/level_builder.h"
#include "game/construction/platform.h"
#include "game/construction/wall_pool.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effects.h"
#include "game/levels/level.h"
#include "support/test_input.h"

namespace cascade::test {

/// A level made of rows written top row first: "." empty, a number a block, "W" wall, "V" moving
/// wall, "K" key, "L" lock, "M" magnet, "G3" a gate of +3. A boss is added when `bossTarget` is set.
inline Level MakeLevel(const std::vector<std::string>& rows, int bossTarget = 0) {
    Level level;
    int height = int(rows.size());
    int width = 0;
    for (int r = 0; r < height; ++r) {
        std::istringstream in(rows[size_t(r)]);
        int x = 0;
        for (std::string t; in >> t; ++x) {
            // y grows upwards while rows are read downwards: with three rows, r = 0 gives y = 2
            // and r = 2 gives y = 0.
            Int2 cell{x, height - 1 - r};
            // The loop still advances x after this, so in "1 . W" the wall lands in column 2.
            if (t == ".") continue;
            // Starts as a block of value 0, and the token then changes the type or the value. "G3"
            // becomes a gate through the text after the letter, and anything unknown reaches
            // std::stoi, which throws if it is no number.
            Level::EntityDescription d{EntityTypes::Block, cell, 0};
            if (t == "W")
                d.type = EntityTypes::Wall;
            else if (t == "V")
                d.type = EntityTypes::MovingWall;
            else if (t == "K")
                d.type = EntityTypes::Key;
            else if (t == "L")
                d.type = EntityTypes::Lock;
            else if (t == "M")
                d.type = EntityTypes::Magnet;
            else if (t[0] == 'G')
                d = {EntityTypes::MathGate, cell, std::stoi(t.substr(1))};
            else
                d.extraValue = std::stoi(t);
            level.entities.push_back(d);
        }
        // The longest row sets the width, and shorter rows are simply empty on the right.
        width = std::max(width, x);
    }
    level.SetSize({width, height});
    // The boss stands in no cell, so it gets (-1, -1). A target of 0 leaves the level without one.
    if (bossTarget) {
        level.entities.push_back({EntityTypes::Boss, {-1, -1}, bossTarget});
        level.SetLevelType(LevelType::Boss);
    }
    return level;
}

/// The board as the game builds it: a scene on a manual clock, the real entity templates, pools,
/// platform, camera, builder and entities manager.
class LevelFixture : public ::testing::Test {
protected:
    // The pools and the builder already exist when this body runs. The fixed seed makes random
    // draws repeat from test to test.
    LevelFixture() {
        ManualFrames::ResetAll();
        Random::SetState(Random::StateFromSeed(5));
        levelsConfig.animateDelay = 0.25f;
        levelsConfig.timeOut = 0.4f;
        levelsConfig.timeIn = 0.45f;
        container.BindInstance(effectManager);
        camera.SetFieldOfView(60);
        camera.SetMain(true);
        GameObject& platform = Instantiate(*MakePlatformTemplate(), BuildContext(scene));
        builder.SetPlatform(*platform.GetComponent<Platform>());
    }
    // Runs before the members are destroyed, so the clock is reset while the scene is still alive.
    ~LevelFixture() override {
        ManualFrames::ResetAll();
        Resources::Clear();
    }

    static EntitiesConfig TestEntitiesConfig() {
        EntitiesConfig entitiesConfig;
        entitiesConfig.blockPrefab = "Test/Block";
        entitiesConfig.wallPrefab = "Test/Wall";
        entitiesConfig.magnetPrefab = "Test/Magnet";
        entitiesConfig.movingWallPrefab = "Test/MovingWall";
        entitiesConfig.lockPrefab = "Test/Lock";
        entitiesConfig.keyPrefab = "Test/Key";
        entitiesConfig.mathGatePrefab = "Test/MathGate";
        entitiesConfig.bossPrefab = "Test/Boss";
        entitiesConfig.timePerCell = 0.1f;
        entitiesConfig.maxMoveTime = 0.3f;
        entitiesConfig.trailTime = 0.25f;
        entitiesConfig.hideDuration = 0.35f;
        entitiesConfig.showDuration = 0.35f;
        entitiesConfig.showEase = Ease::OutBack;
        return entitiesConfig;
    }

    // Objects waiting to be destroyed go last, so they outlive both the update and the clock step
    // of their frame. Fifteen default frames make 0.25 s, the length of animateDelay.
    void Frame(double seconds = 1.0 / 60.0) {
        scene.RunStarts();
        scene.Update();
        ManualFrames::Step(seconds);
        scene.DestroyPending();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    /// Frames until the task has ended (at most `limit`).
    void RunUntil(const Task<>& task, int limit = 600) {
        // A finished task costs no frame. 600 frames are 10 s of game time, and reaching the limit
        // is not reported, so the test has to check the task itself.
        for (int i = 0; i < limit && !task.IsCompleted(); ++i) Frame();
    }
    std::vector<Entity*>& Entities() const { return *builder.Current().Entities; }
    std::vector<Block*>& Blocks() const { return *builder.Current().Blocks; }

    Scene scene;
    Effects& effects = scene.CreateObject("Effects").AddComponent<Effects>();
    EffectManager effectManager{effects};
    Container container{"scene 'Test'", nullptr, &scene};
    EntitiesConfig entitiesConfig = TestEntitiesConfig();
    LevelsConfig levelsConfig;
    Settings settings;
    RecordingHaptics haptics;
    testing_support::TestInput input;
    // The templates must be registered before the pools read them.
    bool registered = (RegisterBoardTemplates(entitiesConfig), true);
    // The pool gets the addresses of the container and the effect manager, which are declared
    // above and therefore outlive it.
    BlockPool blockPool{BuildContext(scene, &container), entitiesConfig, settings, &effectManager};
    WallPool wallPool{BuildContext(scene, &container), entitiesConfig, settings};
    Camera& camera = scene.CreateObject("Main Camera").AddComponent<Camera>();
    LevelBuilder builder{blockPool, wallPool, entitiesConfig, settings, levelsConfig, camera, &container};
    EntitiesManager manager{input, haptics, entitiesConfig, settings};
};

}  // namespace cascade::test
