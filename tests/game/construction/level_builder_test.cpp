/*
 * Builds boards from text rows with the level builder and checks the scene it leaves: the camera's
 * place, the entities under the platform, the slides and the row sweeps. A build fills entity and
 * block lists that the builder shares with the board it returns and with the manager, so blocks
 * spawned later show up there too. A rebuild first gives the old board back, while a restart keeps
 * the walls and the grid. Slides and sweeps return tasks, so the tests step frames until a task is
 * done and then compare positions, scales or recorded calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/scene/ref.h"
#include "engine/storage/memory_store.h"
#include "game/board/boss.h"
#include "game/board/key.h"
#include "game/board/lock.h"
#include "game/board/magnet.h"
#include "game/board/math_gate.h"
#include "game/board/wall.h"
#include "game/construction/level_fixture.h"
#include "game/construction/vector_utils.h"
#include "game/levels/preferences.h"
#include "game/tools/argument_error.h"

namespace cascade::test {
namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- camera framing ----

struct FramingCase {
    Int2 size;
    float angle;     // degrees
    float distance;  // the designers' rounded figure where there is one, else the exact value
    float tolerance;
};

class CameraFraming : public LevelFixture, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(CameraFraming, LooksDownAt80DegreesFromTheDistanceTheLongerSideNeeds) {
    const FramingCase& c = GetParam();
    Level level;
    level.SetSize(c.size);
    builder.Build(level);
    // The longer side over the tangent of the angle gives the distance: for 5 x 5 the angle is
    // about 22.54°, its tangent 0.415 and the distance 12.05, which meets the designers' 12 within
    // 0.1. The camera is then checked against this exact value, not the rounded one.
    const float d = float(std::max(c.size.x, c.size.y)) / std::tan(c.angle * kDegrees);
    EXPECT_NEAR(d, c.distance, c.tolerance);
    // Ten degrees off the vertical is the same as a pitch of 80° down: for d = 12.05 the camera
    // stands about 11.86 up and 2.09 back from the centre.
    Transform& t = camera.GetTransform();
    ExpectNear(t.Position(), {0, d * std::cos(10 * kDegrees), -d * std::sin(10 * kDegrees)}, 1e-3f);
    // Pitched 80° down, facing the board's centre.
    ExpectNear(t.Forward(), {0, -std::sin(80 * kDegrees), std::cos(80 * kDegrees)}, 1e-4f);
    Vec3 toOrigin = (Vec3::Zero() - t.Position()).Normalized();
    ExpectNear(t.Forward(), toOrigin, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CameraFraming,
    ::testing::Values(FramingCase{{5, 5}, 0.7f * 32.20423f, 12.0f, 0.1f},  // square: horizontal
                      FramingCase{{4, 6}, 0.45f * 60.0f, 11.8f, 0.05f},    // taller: vertical
                      FramingCase{{6, 4}, 0.7f * 32.20423f, 14.5f, 0.1f},  // wider: horizontal
                      FramingCase{{1, 1}, 0.7f * 32.20423f, 2.4089f, 1e-3f}));

// With a frame on the screen, the board's cells and the boss land inside it, centred; the distance
// only grows where the frame is too small, and a board after a boss level forgets the boss.
TEST_F(LevelFixture, AScreenFrameHoldsTheBoardAndTheBossCentredInIt) {
    Screen::Set(540, 1170);
    // Gives the screen rectangle, in pixels, around the board's floor and, on request, the boss.
    // lo and hi start inside out so that the first point sets both.
    auto picture = [this](bool withBoss) {
        Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        auto add = [&](Vec3 p) {
            Vec3 s = camera.WorldToScreenPoint(p);
            lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
            hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
        };
        const CellGrid& grid = *builder.Current().Grid;
        // Cell positions are centres one unit apart, so half a unit more on each side reaches the
        // board's edges.
        const Vec3 first = grid(0, 0).Position, last = grid(grid.Width() - 1, grid.Height() - 1).Position;
        for (float x : {first.x - 0.5f, last.x + 0.5f})
            for (float z : {first.z - 0.5f, last.z + 0.5f}) add({x, 0, z});
        if (withBoss)
            for (MeshRenderer* r :
                 Entities().back()->GetGameObject().GetComponentsInChildren<MeshRenderer>()) {
                // The mesh's box is taken into world space and its eight corners are projected, so
                // the check covers at least the whole mesh.
                Bounds b = r->GetMesh()->GetBounds().Transformed(r->GetTransform().LocalToWorldMatrix());
                for (float x : {b.Min().x, b.Max().x})
                    for (float y : {b.Min().y, b.Max().y})
                        for (float z : {b.Min().z, b.Max().z}) add({x, y, z});
            }
        return Rect::MinMax(lo, hi);
    };
    auto expectInside = [](Rect inner, Rect outer) {
        EXPECT_GE(inner.x, outer.x - 0.5f);
        EXPECT_GE(inner.y, outer.y - 0.5f);
        EXPECT_LE(inner.x + inner.width, outer.x + outer.width + 0.5f);
        EXPECT_LE(inner.y + inner.height, outer.y + outer.height + 0.5f);
    };
    struct Case {
        const char* what;
        Rect frame;
    };
    const Case cases[] = {{"a phone's frame", {20, 170, 500, 700}},
                          {"a frame low on the screen", {20, 40, 500, 520}},
                          {"a narrow frame", {200, 170, 140, 700}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the build, because the build places the camera from this callback; the frame
        // it returns is the one of the current case.
        builder.ScreenFrame = [&c] { return c.frame; };
        builder.Build(MakeLevel({"1 . 2 .", ". . . .", ". W . 1", "3 . . 2"}, 5));
        ASSERT_NE(dynamic_cast<Boss*>(Entities().back()), nullptr);
        Rect boss = picture(true);
        expectInside(boss, c.frame);
        EXPECT_NEAR(boss.Center().x, c.frame.Center().x, 1.5f);
        const Vec3 withBoss = camera.GetTransform().Position();

        builder.Build(MakeLevel({"1 . 2 .", ". . . .", ". W . 1", "3 . . 2"}));
        const Vec3 afterBoss = camera.GetTransform().Position();
        expectInside(picture(false), c.frame);
        EXPECT_NE(afterBoss, withBoss) << "room for the boss only while it stands";
        // A one-cell board in between shows that the framing is worked out afresh: the same board
        // gives the same camera place again.
        builder.Build(MakeLevel({"1"}));
        builder.Build(MakeLevel({"1 . 2 .", ". . . .", ". W . 1", "3 . . 2"}));
        ExpectNear(camera.GetTransform().Position(), afterBoss, 1e-3f);
    }
    // A frame far too small for the board backs the camera off well past the distance rule.
    builder.ScreenFrame = [] { return Rect{250, 500, 40, 40}; };
    builder.Build(MakeLevel({"1 . 2 .", ". . . .", ". W . 1", "3 . . 2"}));
    expectInside(picture(false), {250, 500, 40, 40});
    // By the distance rule a side of 4 needs 4 / 0.415, about 9.6 units; the tiny frame has to
    // push the camera's height above five times that, about 48.
    EXPECT_GT(camera.GetTransform().Position().y, 4 / std::tan(0.7f * 32.20423f * kDegrees) * 5);
    // An empty frame leaves the distance rule alone.
    builder.ScreenFrame = [] { return Rect{}; };
    builder.Build(MakeLevel({"1 . 2 .", ". . . .", ". W . 1", "3 . . 2"}));
    const float d = 4 / std::tan(0.7f * 32.20423f * kDegrees);
    ExpectNear(camera.GetTransform().Position(),
               {0, d * std::cos(10 * kDegrees), -d * std::sin(10 * kDegrees)}, 1e-3f);
}

// ---- building ----

TEST_F(LevelFixture, BuildPlacesEveryEntityInItsCellUnderThePlatform) {
    BuiltLevel built = builder.Build(MakeLevel({"1 . W", ". M .", "K L G3"}));
    // The dots are empty cells, so the nine cells give six entities, listed in reading order from
    // the top row; the gate, last in the text, is therefore last in the list.
    ASSERT_EQ(built.Entities->size(), 6u);
    EXPECT_EQ(built.Blocks->size(), 1u);
    EXPECT_EQ(built.Entities.get(), &Entities()) << "the builder's own list, shared";
    for (Entity* e : *built.Entities) {
        EXPECT_EQ(e->GetTransform().Parent(), builder.ObjectsParent());
        Vec3 expected = (*built.Grid)[e->PositionInGrid()].Position;
        ExpectNear(e->GetTransform().LocalPosition(), expected);
        EXPECT_EQ(expected.y, 0);
    }
    // A cell's position is its index less (size - 1) / 2 on each axis, which centres the board:
    // with size 3, (0, 0) goes to x = -1, z = -1 and (2, 1) to x = 1, z = 0. Grid y runs along
    // world z.
    EXPECT_EQ((*built.Grid)(0, 0).Position, Vec3(-1, 0, -1));
    EXPECT_EQ((*built.Grid)(2, 1).Position, Vec3(1, 0, 0));
    EXPECT_EQ((*built.Blocks)[0]->Value(), 1);
    EXPECT_EQ((*built.Blocks)[0]->PositionInGrid(), Int2(0, 2));
    auto* gate = dynamic_cast<MathGate*>(built.Entities->back());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->Value(), 3);
    // The plate keeps its height and takes the level's size; the floor one tile per cell.
    ExpectNear(builder.LevelTransform()->LocalScale(), {3, 1, 3});
    EXPECT_EQ(builder.FloorRenderer()->SharedMaterial()->mainTextureScale, Vec2(3, 3));
}

TEST_F(LevelFixture, ASingleCellLevelHasItsCellAtTheOrigin) {
    BuiltLevel built = builder.Build(MakeLevel({"4"}));
    EXPECT_EQ((*built.Grid)(0, 0).Position, Vec3::Zero());
    EXPECT_EQ(built.Grid->Size(), Int2(1, 1));
}

TEST_F(LevelFixture, TheBossStandsOffTheGridWhereItsTemplatePutIt) {
    BuiltLevel built = builder.Build(MakeLevel({"1 2"}, 5));
    // The boss closes the entity list but is no block, has no cell, which (-1, -1) stands for, and
    // does not hang under the platform, so moving the platform does not carry it along.
    Entity* boss = built.Entities->back();
    ASSERT_NE(dynamic_cast<Boss*>(boss), nullptr);
    EXPECT_EQ(boss->PositionInGrid(), Int2(-1, -1));
    EXPECT_EQ(boss->GetTransform().Parent(), nullptr);
    EXPECT_EQ(built.Blocks->size(), 2u);
    // Its sign shows the target in the numbers the blocks show.
    ASSERT_NE(static_cast<Boss*>(boss)->text, nullptr);
    EXPECT_EQ(static_cast<Boss*>(boss)->text->Text(), "5");
    // In this mode a value is shown as a power of two, so the target 5 reads 2^5 = 32. The mode is
    // set before the second build, and the sign is read from the boss of that build.
    settings.SetGameMode(GameMode::Like2048);
    Boss* again = static_cast<Boss*>(builder.Build(MakeLevel({"1 2"}, 5)).Entities->back());
    EXPECT_EQ(again->text->Text(), "32");
}

TEST_F(LevelFixture, ABuildWhileThePlatformIsOffScreenCreatesTheEntitiesWhereItIs) {
    builder.ObjectsParent()->SetPosition({-9, 0, 0});
    BuiltLevel built = builder.Build(MakeLevel({"1 . 2"}));
    for (Entity* e : *built.Entities) {
        ExpectNear(e->GetTransform().Position(),
                   Vec3(-9, 0, 0) + (*built.Grid)[e->PositionInGrid()].Position);
        EXPECT_EQ(e->GetTransform().LocalPosition().y, 0);
    }
}

TEST_F(LevelFixture, AnUnknownEntityTypeStopsTheBuildAndKeepsWhatCameBefore) {
    Level level = MakeLevel({"1 2"});
    // Put between the two blocks, so the build has made just the first one when it meets the bad
    // type.
    level.entities.insert(level.entities.begin() + 1, {EntityTypes::None, {1, 0}, 0});
    try {
        builder.Build(level);
        FAIL() << "expected an out-of-range error";
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_EQ(e.ParamName(), "type");
    }
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Blocks().size(), 1u);
    level.entities[1].type = EntityTypes(8);  // the number the key does not have
    EXPECT_THROW(builder.Build(level), ArgumentOutOfRangeError);
}

TEST_F(LevelFixture, AnEntityOutsideTheGridIsNamedAndLeavesNoStrayObject) {
    struct Case {
        EntityTypes type;
        const char* what;
    };
    const Case cases[] = {
        {EntityTypes::Block, "block"}, {EntityTypes::Wall, "wall"}, {EntityTypes::Key, "key"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This board uses two blocks and two walls, so the failing build starts by handing those
        // back and takes one block for the 1. That leaves one block and two walls idle; a refused
        // block or wall taken from its pool would lower a count.
        builder.Build(MakeLevel({"1 W", "W 2"}));
        Level level = MakeLevel({"1 ."});
        level.entities.push_back({c.type, {4, 0}, 2});
        try {
            builder.Build(level);
            FAIL() << "expected an out-of-range error";
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "position");
            EXPECT_NE(std::string(e.what()).find("(4, 0)"), std::string::npos) << e.what();
        }
        EXPECT_EQ(Entities().size(), 1u) << "what came before stays";
        // Nothing was taken for the refused entity: the pools hold the rest of the old board.
        EXPECT_EQ(blockPool.IdleCount(), 1u);
        EXPECT_EQ(wallPool.IdleCount(), 2u);
        Frames(1);
        EXPECT_TRUE(scene.FindComponents<Key>().empty());
    }
}

TEST_F(LevelFixture, ANewBuildReturnsEveryOldEntityBeforeMakingTheFirstNewOne) {
    builder.Build(MakeLevel({"1 W", "W 2"}));
    std::vector<Entity*> old = Entities();
    ASSERT_EQ(blockPool.IdleCount() + wallPool.IdleCount(), 0u);
    // The new board needs the same two blocks and two walls in other cells. If one were asked for
    // before the old board was back, its pool would be empty and would have to make a new object,
    // which is not in old.
    builder.Build(MakeLevel({"W 3", "1 W"}));
    // Every new block and wall is an old object: the old board went back before the first Get.
    for (Entity* e : Entities()) EXPECT_NE(std::find(old.begin(), old.end(), e), old.end());
    EXPECT_EQ(blockPool.IdleCount() + wallPool.IdleCount(), 0u);
}

TEST_F(LevelFixture, ARestartKeepsTheWallObjectsAndPutsThemLast) {
    Level level = MakeLevel({"1 W K", "W 2 L"});
    BuiltLevel built = builder.Build(level);
    std::vector<Entity*> walls, others;
    for (Entity* e : *built.Entities) (dynamic_cast<Wall*>(e) ? walls : others).push_back(e);
    ASSERT_EQ(walls.size(), 2u);
    Vec3 wallPosition = walls[0]->GetTransform().LocalPosition();
    builder.ObjectsParent()->SetPosition(Vec3::Zero());
    // The restart takes the board it replaces: the walls are carried over with their places, the
    // other four entities are listed before them, and the grid object stays the same.
    BuiltLevel respawned = builder.Respawn(level, built);
    ASSERT_EQ(respawned.Entities->size(), 6u);
    EXPECT_EQ((*respawned.Entities)[4], walls[0]);
    EXPECT_EQ((*respawned.Entities)[5], walls[1]);
    EXPECT_EQ(walls[0]->GetTransform().LocalPosition(), wallPosition);
    EXPECT_EQ(respawned.Grid, built.Grid);
    EXPECT_EQ(respawned.Blocks->size(), 2u);
    for (size_t i = 0; i < 4; ++i) {
        Entity* e = (*respawned.Entities)[i];
        EXPECT_FALSE(dynamic_cast<Wall*>(e));
        ExpectNear(e->GetTransform().LocalPosition(), (*respawned.Grid)[e->PositionInGrid()].Position);
    }
    // The key and the lock are new copies; the old ones are gone at the frame's end.
    EXPECT_TRUE(others[1]->GetGameObject().Destroyed());
    EXPECT_EQ(std::find(respawned.Entities->begin(), respawned.Entities->end(), others[1]),
              respawned.Entities->end());
}

// Entities killed in play leave the board's lists at once but their objects stay for their death
// animation (a magnet's sparks play on where it caught a block); the next restart or build must
// take them away with the rest of the board.
TEST_F(LevelFixture, KilledEntitiesGoWithTheBoardOnARestartOrANewBuild) {
    class NoRules final : public EntitiesManager::SwipeHandler {
    public:
        using SwipeHandler::SwipeHandler;
    } handler{manager, entitiesConfig};
    // One swipe right opens the lock, uses up the gate and the magnet.
    const Level level = MakeLevel({"K L . .", "1 G3 . .", "2 M . .", "W . . W"});
    // Row by row the swipe takes the key into the lock, the 1 through the gate and the 2 to the
    // magnet, so of eight entities four leave the lists.
    auto play = [&](const BuiltLevel& built) {
        manager.StartLevel(built, handler);
        Frame();
        input.Swiped.Raise(Int2::Right());
        for (int i = 0; i < 300 && handler.IsSwiping(); ++i) Frame();
        Frames(60);  // the shrinks and the effects end
    };
    // Puts the four counts side by side as digits: 1111 is one of each, and a copy left over from
    // the old board would turn its digit into a 2.
    auto kinds = [this] {
        return std::to_string(scene.FindComponents<Key>(true).size()) +
               std::to_string(scene.FindComponents<Lock>(true).size()) +
               std::to_string(scene.FindComponents<MathGate>(true).size()) +
               std::to_string(scene.FindComponents<Magnet>(true).size());
    };
    builder.ObjectsParent()->SetPosition(Vec3::Zero());
    BuiltLevel built = builder.Build(level);
    play(built);
    ASSERT_EQ(Entities().size(), 4u) << "the two blocks and the walls are left";
    Magnet* magnet = scene.FindComponents<Magnet>(true).at(0);
    EXPECT_TRUE(magnet->GetGameObject().ActiveSelf()) << "killed in play, its sparks still play";
    // A Ref can be tested after its object is destroyed, where the plain pointer would dangle.
    const Ref<Magnet> killed = magnet;

    built = builder.Respawn(level, built);
    Frame();
    EXPECT_FALSE(killed) << "the killed magnet went with the restart";
    EXPECT_EQ(kinds(), "1111") << "keys, locks, gates, magnets";
    // Taken after the first restart as the level's full count. Equal counts after another restart
    // and after a new build mean that nothing piles up from round to round.
    const size_t objects = scene.ObjectCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "restart" : "new build");
        play(built);
        built = round == 0 ? builder.Respawn(level, built) : builder.Build(level);
        Frame();
        EXPECT_EQ(kinds(), "1111");
        EXPECT_EQ(scene.ObjectCount(), objects);
    }
}

TEST_F(LevelFixture, ASpawnedBlockJoinsTheListsTheManagerHolds) {
    BuiltLevel built = builder.Build(MakeLevel({". .", "1 ."}));
    class NoRules final : public EntitiesManager::SwipeHandler {
    public:
        using SwipeHandler::SwipeHandler;
    } handler{manager, entitiesConfig};
    // The lists are handed over here, before the block is spawned, so finding it through the
    // manager shows that they are shared and not copied.
    manager.StartLevel(built, handler);
    Block* block = builder.SpawnBlock({1, 1}, 2);
    EXPECT_EQ(manager.Blocks().back(), block);
    EXPECT_EQ(manager.Entities().back(), block);
    EXPECT_EQ(block->Value(), 2);
    EXPECT_EQ(block->PositionInGrid(), Int2(1, 1));
    ExpectNear(block->GetTransform().LocalPosition(), (*built.Grid)(1, 1).Position);
    // It grows in from nothing.
    EXPECT_EQ(block->GetTransform().LocalScale(), Vec3::Zero());
    Frames(60);
    ExpectNear(block->GetTransform().LocalScale(), Vec3::One());
}

TEST_F(LevelFixture, TheEnvironmentColoursReachTheFloorAndTheWallsOnTheBoard) {
    builder.Build(MakeLevel({"W . .", "1 . W"}));
    EnvironmentColors colors;
    colors.platformColor = Color::FromRgb(0x112233);
    colors.floorColor = Color::FromRgb(0x445566);
    // Keeps the first material, so its texture can still be compared if the floor gets another
    // one.
    MaterialPtr before = builder.FloorRenderer()->SharedMaterial();
    settings.EnvironmentChanged.Raise(colors);
    const MaterialPtr& floor = builder.FloorRenderer()->SharedMaterial();
    EXPECT_EQ(floor->color, colors.floorColor);
    EXPECT_EQ(floor->mainTextureScale, Vec2(3, 2));
    EXPECT_EQ(floor->mainTexture, before->mainTexture) << "the floor keeps its tiles";
    for (Entity* e : Entities()) {
        if (auto* wall = dynamic_cast<Wall*>(e)) {
            EXPECT_EQ(wall->wallRenderer->SharedMaterial()->color, colors.platformColor);
        }
    }
}

// ---- slides ----

TEST_F(LevelFixture, TheSlidesAimAtTheScreenEdgesWhereTheRaysMeetThePlatform) {
    builder.Build(MakeLevel({"1 . .", ". . 2"}));
    // Where the rays past the screen's sides meet the floor plane.
    auto floorX = [this](Vec2 viewport) {
        // The ray meets the floor where origin.y + t * direction.y = 0, so t = -origin.y /
        // direction.y.
        Ray ray = camera.ViewportPointToRay(viewport);
        return ray.GetPoint(-ray.origin.y / ray.direction.y).x;
    };
    // Measured after the build, since that places the camera. The -0.1 is a tenth of the screen
    // beyond the left edge, and the platform stops half its width of 3 further out, at leftEdge -
    // 1.5.
    const float leftEdge = floorX({-0.1f, 0.5f});
    Task<> hide = builder.AnimateHide();
    Frames(10);
    EXPECT_EQ(builder.ObjectsParent()->Position(), Vec3::Zero()) << "the slide waits animateDelay";
    RunUntil(hide);
    ASSERT_TRUE(hide.IsCompleted());
    ExpectNear(builder.ObjectsParent()->Position(), {leftEdge - 1.5f, 0, 0}, 1e-3f);

    builder.Build(MakeLevel({"1 . . 2"}));
    // The wider board has moved the camera, so the edge is measured again. The show puts the
    // platform at its start in the call itself, half the width of 4 past the right edge, before a
    // frame has run.
    const float rightEdge = floorX({1, 0.5f});
    Task<> show = builder.AnimateShow();
    ExpectNear(builder.ObjectsParent()->Position(), {rightEdge + 2, 0, 0}, 1e-3f);
    RunUntil(show);
    ASSERT_TRUE(show.IsCompleted());
    ExpectNear(builder.ObjectsParent()->Position(), Vec3::Zero());
}

TEST_F(LevelFixture, WithoutAColliderBothSlidesGoFiftyUnitsToTheRight) {
    // With the collider off the rays have nothing to meet, so the slides fall back on a fixed
    // offset of 50 along x: the hide ends there and the show starts there.
    builder.ObjectsParent()->GetGameObject().GetComponent<BoxCollider>()->SetEnabled(false);
    builder.Build(MakeLevel({"1 2"}));
    Task<> hide = builder.AnimateHide();
    RunUntil(hide);
    ExpectNear(builder.ObjectsParent()->Position(), {50, 0, 0});
    Task<> show = builder.AnimateShow();
    ExpectNear(builder.ObjectsParent()->Position(), {50, 0, 0});
    RunUntil(show);
    ExpectNear(builder.ObjectsParent()->Position(), Vec3::Zero());
}

TEST_F(LevelFixture, WithReducedMotionBothSlidesTakeTheirShareOfTheirTimeAndEndWhereTheyDid) {
    MemoryStore store;
    Preferences preferences(store, AudioMixer::Instance());
    container.BindInstance(preferences);
    builder.Build(MakeLevel({"1 . 2"}));
    // Frames until each slide has ended, and where it left the platform.
    auto slides = [this] {
        builder.ObjectsParent()->SetPosition(Vec3::Zero());
        int frames[2] = {0, 0};
        Vec3 ends[2];
        Task<> hide = builder.AnimateHide();
        for (; !hide.IsCompleted() && frames[0] < 600; ++frames[0]) Frame();
        ends[0] = builder.ObjectsParent()->Position();
        Task<> show = builder.AnimateShow();
        for (; !show.IsCompleted() && frames[1] < 600; ++frames[1]) Frame();
        ends[1] = builder.ObjectsParent()->Position();
        return std::tuple{frames[0], frames[1], ends[0], ends[1]};
    };
    auto [fullHide, fullShow, fullOut, fullIn] = slides();
    preferences.SetReducedMotion(true);
    auto [hide, show, out, in] = slides();
    // The hide keeps its delay of 0.25 s: 0.25 + 0.4 s against 0.25 + 0.14 s; the show 0.45 s against 0.16 s.
    EXPECT_NEAR(fullHide, 39, 1);
    // At 60 frames a second 0.65 s is 39 frames, 0.39 s is 23.4 and so 24, 0.45 s is 27, and 0.16
    // s is 9.6 and so 10. The travel takes about 35 % of its full time, while the delay is not
    // shortened.
    EXPECT_NEAR(hide, 24, 1);
    EXPECT_NEAR(fullShow, 27, 1);
    EXPECT_NEAR(show, 10, 1);
    ExpectNear(out, fullOut, 1e-3f);
    ExpectNear(in, Vec3::Zero());
    preferences.SetReducedMotion(false);
    EXPECT_NEAR(std::get<0>(slides()), 39, 1) << "full motion again with the next slide";
}

// ---- row sweeps ----

/// Notes the frame and the arguments of every hide and show.
class SweepProbe final : public Entity {
public:
    struct Call {
        int frame;
        float duration;
        Ease ease;
        float delay;
    };
    std::vector<Call> hides, shows;
    // Shared by the probes, since the frame is one for the whole sweep; Run sets it to 0 and
    // counts it up.
    static inline int frame = 0;

    // Recording without animating leaves the probe's scale as it was and lets a second call show
    // up as a second entry.
    void Hide(float duration, Ease ease, float delay) override {
        hides.push_back({frame, duration, ease, delay});
    }
    void Show(float duration, Ease ease, float delay) override {
        shows.push_back({frame, duration, ease, delay});
    }
    CollisionStrategy OnBlocking(Entity*) override { return CollisionStrategy::Stop; }
    PenetrationStrategy OnPenetrated(Entity*) override { return PenetrationStrategy::None; }
};

class Sweeps : public LevelFixture {
protected:
    /// One probe per row of column 0 of the built board, added to the board's list.
    std::vector<SweepProbe*> AddProbes() {
        std::vector<SweepProbe*> probes;
        for (int y = 0; y < builder.LevelSize().y; ++y) {
            GameObject& object = scene.CreateObject("Probe", builder.ObjectsParent());
            auto& probe = object.AddComponent<SweepProbe>();
            // The cell and the transform are set to match, as a build does, and the probe joins
            // the entity list that the sweeps go through.
            probe.SetPositionInGrid({0, y});
            object.GetTransform().SetLocalPosition(builder.Current().Grid->operator()(0, y).Position);
            Entities().push_back(&probe);
            probes.push_back(&probe);
        }
        return probes;
    }
    void Run(Task<>& task) {
        // A call made inside the first Frame() is noted as frame 0, and after the loop the counter
        // is the number of frames the task took. The limit of 600 ends the wait for a task that
        // does not finish.
        for (SweepProbe::frame = 0; SweepProbe::frame < 600 && !task.IsCompleted(); ++SweepProbe::frame)
            Frame();
    }
};

TEST_F(Sweeps, DisappearGoesFrontRowFirstAndLeavesWallsAndTheKeptBlock) {
    builder.Build(MakeLevel({"W", ".", ".", ".", "."}));
    std::vector<SweepProbe*> probes = AddProbes();
    Entity* wall = Entities()[0];
    // Spawned into the middle row and given a second to grow to full size; otherwise a scale of
    // one at the end would not show that the sweep left it alone.
    Block* kept = builder.SpawnBlock({0, 2}, 3);
    Frames(60);
    Task<> sweep = builder.AnimateDisappear({kept});
    // The front row goes in the call itself, before the first frame.
    ASSERT_EQ(probes[0]->hides.size(), 1u);
    EXPECT_EQ(probes[0]->hides[0].frame, 0);
    Run(sweep);
    ASSERT_TRUE(sweep.IsCompleted());
    int last = -1;
    for (SweepProbe* probe : probes) {
        ASSERT_EQ(probe->hides.size(), 1u);
        const SweepProbe::Call& call = probe->hides[0];
        // Rows may share a frame, so equal frames pass; the check after the loop makes sure that
        // the last row goes later than the first.
        EXPECT_GE(call.frame, last) << "rows go front to back";
        last = call.frame;
        EXPECT_EQ(call.duration, LevelBuilder::GetAnimationTime());
        EXPECT_EQ(call.ease, Ease::InBack);
        EXPECT_GE(call.delay, 0);
        EXPECT_LE(call.delay, 0.3f);
    }
    EXPECT_GT(probes.back()->hides[0].frame, probes.front()->hides[0].frame);
    // The sweep takes 0.5 s, which is 30 frames, with one to spare.
    EXPECT_LE(SweepProbe::frame, 31) << "the sweep lasts disappearTime";
    Frames(60);
    EXPECT_EQ(kept->GetTransform().LocalScale(), Vec3::One());
    EXPECT_EQ(wall->GetTransform().LocalScale(), Vec3::One());
}

TEST_F(Sweeps, DisappearHidesBlocksWithTheirEffectAfterTheirDelay) {
    builder.Build(MakeLevel({"1 2", "3 W"}));
    Task<> sweep = builder.AnimateDisappear({});
    Run(sweep);
    Frames(60);  // the last blocks finish up to 0.8 s after the sweep
    for (Block* block : Blocks()) ExpectNear(block->GetTransform().LocalScale(), Vec3::Zero());
    EXPECT_EQ(Entities()[3]->GetTransform().LocalScale(), Vec3::One());
}

TEST_F(Sweeps, BuildStartsAtZeroAndShowsRowsAsTheSweepPassesThem) {
    // Five rows have z from -2 to 2, so rows 0 to 2 are shown in the call itself, row 3 at z = 1
    // waits for the frames, and row 4 is passed as the one to leave out.
    builder.Build(MakeLevel({".", ".", ".", ".", "."}));
    std::vector<SweepProbe*> probes = AddProbes();
    Task<> sweep = builder.AnimateBuild({probes[4]});
    // Rows at z ≤ 0 in the first pass: the sweep starts at 0, not at the front row.
    for (int y = 0; y <= 2; ++y) ASSERT_EQ(probes[size_t(y)]->shows.size(), 1u) << y;
    EXPECT_TRUE(probes[3]->shows.empty());
    Run(sweep);
    EXPECT_EQ(probes[3]->shows.size(), 1u);
    EXPECT_EQ(probes[3]->shows[0].ease, Ease::OutBack);
    EXPECT_EQ(probes[3]->shows[0].duration, 0.5f);
    EXPECT_EQ(probes[3]->shows[0].delay, 0);
    EXPECT_TRUE(probes[4]->shows.empty()) << "notAnimate is left alone";
}

struct SweepTimeCase {
    const char* name;
    float time;
    int rows;
};

class SweepTimes : public Sweeps, public ::testing::WithParamInterface<SweepTimeCase> {};

TEST_P(SweepTimes, EveryRowIsReachedWhateverTheSweepTime) {
    const SweepTimeCase& c = GetParam();
    // Both times are set before the sweeps start. Exactly one call for a probe means that its row
    // is neither missed nor passed twice, even at a time of 0, where the sweep has no duration to
    // spread the rows over.
    levelsConfig.disappearTime = c.time;
    levelsConfig.buildTime = c.time;
    builder.Build(MakeLevel(std::vector<std::string>(size_t(c.rows), ".")));
    std::vector<SweepProbe*> probes = AddProbes();
    Task<> disappear = builder.AnimateDisappear({});
    Run(disappear);
    Task<> build = builder.AnimateBuild({});
    Run(build);
    for (SweepProbe* probe : probes) {
        EXPECT_EQ(probe->hides.size(), 1u);
        EXPECT_EQ(probe->shows.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, SweepTimes,
                         ::testing::Values(SweepTimeCase{"OneRow", 0.5f, 1},
                                           SweepTimeCase{"FiveRows", 0.5f, 5},
                                           // A remote text that leaves the times out sets them to 0.
                                           SweepTimeCase{"NoTime", 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name spells the result: a letter tells which component goes in that place, and 0 or 1 is put
// in as it stands, so Z0X of (1, 2, 3) is (3, 0, 1). For a pair, X0Y puts y on the z axis, as
// board cells lie on the floor.
TEST(VectorUtilsTest, SwizzlesDividesAndSizes) {
    Vec3 a{1, 2, 3};
    EXPECT_EQ(VectorUtils::XZY(a), Vec3(1, 3, 2));
    EXPECT_EQ(VectorUtils::XZ0(a), Vec3(1, 3, 0));
    EXPECT_EQ(VectorUtils::X0Z(a), Vec3(1, 0, 3));
    EXPECT_EQ(VectorUtils::Z0X(a), Vec3(3, 0, 1));
    EXPECT_EQ(VectorUtils::X0Y(Vec2{4, 5}), Vec3(4, 0, 5));
    EXPECT_EQ(VectorUtils::X0Y(Int2{-4, 5}), Vec3(-4, 0, 5));
    EXPECT_EQ(VectorUtils::Divide(Vec3{2, 6, 9}, Vec3{2, 3, 3}), Vec3(1, 2, 3));
    EXPECT_EQ(VectorUtils::Divide(Vec2{2, 6}, Vec2{4, 3}), Vec2(0.5f, 2));
    EXPECT_EQ(VectorUtils::GetSize(CellGrid(4, 6)), Int2(4, 6));
    EXPECT_EQ(VectorUtils::XY1(Int2{2, -3}), Vec3(2, -3, 1));
    EXPECT_EQ(VectorUtils::XY1(Vec2{0.5f, 2}), Vec3(0.5f, 2, 1));
}

}  // namespace
}  // namespace cascade::test
