/*
 * Plays swipes on small boards written as text rows and checks when the two swipe handlers end a
 * level, add blocks and hold back input. The fixture asks the provider for the handler that fits a
 * level, builds the board, gives both to the manager and then steps frames by hand. An ordinary
 * level ends when one block is left, a boss level when a block of the boss's value is built. The
 * tests read the outcome from the block and entity lists, the order of the manager's events and
 * the merge-target handler's state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/board/boss.h"
#include "game/board/default_swipe_handler.h"
#include "game/board/entity_templates.h"
#include "game/board/merge_target_swipe_handler.h"
#include "game/board/swipe_handler_provider.h"
#include "game/construction/level_fixture.h"
#include "game/effects/effect_library.h"

namespace cascade::test {
namespace {

class Handlers : public LevelFixture {
protected:
    // The instances are bound before the provider is made from the container, so whatever it
    // resolves there, now or later, is the fixture's own.
    Handlers() {
        container.BindInstance(manager);
        container.BindInstance(entitiesConfig);
        container.BindInstance(builder);
        providerOwner = std::make_unique<SwipeHandlerProvider>(container);
    }
    void Start(const Level& level) {
        current = level;
        // The lookup is more than a read: for a boss level it sets the merge-target handler's
        // target from the boss and puts its swipe count back to 0, so a repeated Start begins
        // afresh.
        EntitiesManager::SwipeHandler& handler = provider()[current];
        manager.StartLevel(builder.Build(current), handler);
        Frame();
    }
    /// Raises the swipe and runs frames until its events are over.
    void Swipe(Int2 direction) {
        // Subscribed before the raise, so a ReadyToMove that comes within the raise itself is seen
        // too. The limit of 600 frames ends the wait when none comes.
        bool ready = false;
        Connection c = manager.ReadyToMove.Subscribe([&] { ready = true; });
        input.Swiped.Raise(direction);
        for (int i = 0; i < 600 && !ready; ++i) Frame();
    }
    std::vector<Int2> BlockCells() const {
        std::vector<Int2> cells;
        for (Block* b : Blocks()) cells.push_back(b->PositionInGrid());
        return cells;
    }

    std::unique_ptr<SwipeHandlerProvider> providerOwner;
    SwipeHandlerProvider& provider() { return *providerOwner; }
    Level current;
    std::vector<std::string> log;
};

TEST_F(Handlers, TheProviderGivesBossLevelsTheMergeTargetHandlerWithTheBossTarget) {
    Level ordinary = MakeLevel({"1 1"});
    EXPECT_EQ(&provider()[ordinary], &provider().Default());
    Level boss = MakeLevel({"1 1"}, 7);
    // A stale target shows that the lookup overwrites it with the boss's value of 7. The second
    // lookup is made just for its effect on the target, which falls to 0 when the list holds no
    // boss.
    provider().MergeTarget().SetTarget(3);
    EXPECT_EQ(&provider()[boss], &provider().MergeTarget());
    EXPECT_EQ(provider().MergeTarget().Target(), 7);
    EXPECT_EQ(provider().MergeTarget().Swipes(), 0);
    boss.entities.pop_back();  // a boss level without its boss
    provider()[boss];
    EXPECT_EQ(provider().MergeTarget().Target(), 0);
}

TEST_F(Handlers, AnOrdinaryLevelEndsWithTheLastBlockBeforeMovementCompleted) {
    Start(MakeLevel({"1 1 ."}));
    Color won;
    Connection a = manager.LevelCompleted.Subscribe([&](Color c) { won = c, log.push_back("LevelCompleted"); });
    Connection b = manager.MovementCompleted.Subscribe([&] { log.push_back("MovementCompleted"); });
    Swipe(Int2::Right());
    EXPECT_EQ(log, (std::vector<std::string>{"LevelCompleted", "MovementCompleted"}));
    EXPECT_EQ(won, Blocks().front()->BlockColor());
    EXPECT_TRUE(provider().Default().IsSwiping()) << "swipes stop with the level";
}

TEST_F(Handlers, AnOrdinaryBoardWithoutBlocksIsWonByItsFirstMovementInWhite) {
    Start(MakeLevel({"K . L"}));
    std::vector<Color> won;
    Connection a = manager.LevelCompleted.Subscribe([&](Color c) { won.push_back(c); });
    Swipe(Int2::Right());
    EXPECT_EQ(won, std::vector<Color>{Color::White()});
}

TEST_F(Handlers, ASwipeThatMovesNothingNeverCompletesALevel) {
    Start(MakeLevel({". 1"}));
    int completed = 0;
    Connection a = manager.LevelCompleted.Subscribe([&](Color) { ++completed; });
    Swipe(Int2::Right());
    EXPECT_EQ(completed, 0);
    Swipe(Int2::Left());
    EXPECT_EQ(completed, 1) << "a level that starts with one block ends with its first movement";
}

// ---- merge-target levels ----

TEST_F(Handlers, CellIndicesRunAlongTheBottomRowFirst) {
    Start(MakeLevel({"1 . . .", ". . . .", ". . . ."}, 9));
    MergeTargetSwipeHandler& h = provider().MergeTarget();
    // An index is y * width + x. On this board, 4 wide, 5 is 1 * 4 + 1, so (1, 1), and (3, 2) is 2
    // * 4 + 3 = 11.
    EXPECT_EQ(h.IndexToPosition(0), Int2(0, 0));
    EXPECT_EQ(h.IndexToPosition(5), Int2(1, 1));
    EXPECT_EQ(h.PositionToIndex({3, 2}), 11);
}

TEST_F(Handlers, NewBlocksComeAfterEverySecondMovement) {
    // Blocks that cannot merge, so the count of blocks stays above one.
    Start(MakeLevel({"1 . . .", ". . . .", ". . . .", "3 . . 4"}, 9));
    Swipe(Int2::Right());
    EXPECT_EQ(Blocks().size(), 3u) << "first movement: no block";
    Swipe(Int2::Left());
    ASSERT_EQ(Blocks().size(), 4u) << "second movement: one block";
    EXPECT_TRUE(Blocks().back()->Value() == 1 || Blocks().back()->Value() == 2);
    Swipe(Int2::Up());
    EXPECT_EQ(Blocks().size(), 4u);
}

TEST_F(Handlers, AMovementLeavingOneBlockSpawnsAOneAndAOneOrTwoInDifferentCells) {
    for (int seed = 1; seed <= 20; ++seed) {
        // Seeding each round makes its random picks repeatable, and a failure names the seed. The
        // two 1s merge into a lone 2, so two blocks come after the first movement already, without
        // waiting for the second.
        Random::SetState(Random::StateFromSeed(seed));
        Start(MakeLevel({"1 1 .", ". . .", ". . ."}, 9));
        Swipe(Int2::Right());
        ASSERT_EQ(Blocks().size(), 3u) << seed;
        EXPECT_EQ(Blocks()[1]->Value(), 1) << seed;
        EXPECT_TRUE(Blocks()[2]->Value() == 1 || Blocks()[2]->Value() == 2) << seed;
        std::set<std::pair<int, int>> cells;
        for (Int2 c : BlockCells()) cells.insert({c.x, c.y});
        EXPECT_EQ(cells.size(), 3u) << seed;
    }
}

TEST_F(Handlers, WithTwoFreeCellsTheNewBlockGoesToTheLowerIndex) {
    // Eight entities with the boss on a 3 x 3 board: after the second movement the free cells
    // are (2, 0) and (2, 1), indices 2 and 5.
    for (int seed = 1; seed <= 20; ++seed) {
        Random::SetState(Random::StateFromSeed(seed));
        Start(MakeLevel({"W 4 5", "1 2 .", "6 3 ."}, 9));
        Swipe(Int2::Right());  // first movement: nothing spawns
        // Row y = 1 goes from 1 2 . to . 1 2 and back, row y = 0 likewise, so column 2 is free
        // again; with a width of 3 its cells have the indices 0 * 3 + 2 = 2 and 1 * 3 + 2 = 5.
        Swipe(Int2::Left());
        ASSERT_EQ(Blocks().size(), 7u) << seed;
        EXPECT_EQ(Blocks().back()->PositionInGrid(), Int2(2, 0)) << seed;
    }
}

TEST_F(Handlers, ABossBoardWithOneFreeCellGetsNoNewBlock) {
    Start(MakeLevel({"W 4 5", "1 2 6", ". 3 7"}, 9));
    Swipe(Int2::Left());
    Swipe(Int2::Right());
    // A block would be due after this second movement, so the count of 2 shows that the single
    // free cell, not the timing, held it back.
    EXPECT_EQ(provider().MergeTarget().Swipes(), 2);
    EXPECT_EQ(Blocks().size(), 7u);
    EXPECT_EQ(Entities().size(), 9u);
}

TEST_F(Handlers, AValuePastTheTargetDoesNotComplete) {
    // 3 and 3 make a 4, which is not the target of 2, and the lone block that is left does not end
    // a boss level as it would an ordinary one.
    Start(MakeLevel({"3 3 . ."}, 2));
    int completed = 0;
    Connection a = manager.LevelCompleted.Subscribe([&](Color) { ++completed; });
    Swipe(Int2::Right());
    EXPECT_EQ(completed, 0);
}

TEST_F(Handlers, TheBossCompletionPlaysItsSequenceBeforeTheEvents) {
    Start(MakeLevel({"2 2 . .", "1 . . 4"}, 3));
    // Taken before the swipe: this left 2 is the block that survives the merge as the 3 and ends
    // at (3, 1).
    Block* first = Blocks()[0];
    MergeTargetSwipeHandler& h = provider().MergeTarget();
    // The callbacks read frame while Frame() runs, and -1 stands for not seen yet. The swiping
    // state is sampled after each frame until the level completes, so it keeps the last value
    // before the end.
    int frame = 0, readyFrame = -1, completedFrame = -1, swipingAtCompletion = -1;
    Color won;
    Connection a = manager.LevelCompleted.Subscribe([&](Color c) {
        won = c;
        completedFrame = frame;
        log.push_back("LevelCompleted");
    });
    Connection b = manager.MovementCompleted.Subscribe([&] { log.push_back("MovementCompleted"); });
    Connection r = manager.ReadyToMove.Subscribe([&] {
        readyFrame = frame;
        log.push_back("ReadyToMove");
    });
    input.Swiped.Raise(Int2::Right());
    for (; frame < 300 && readyFrame < 0; ++frame) {
        Frame();
        if (completedFrame < 0) swipingAtCompletion = h.IsSwiping();
    }
    // With 2 step waits, for example, the bound on completedFrame below is 2 * 0.075 * 60 = 9
    // frames, plus 30 and 29, so 68.
    EXPECT_EQ(log, (std::vector<std::string>{"LevelCompleted", "ReadyToMove", "MovementCompleted"}));
    EXPECT_EQ(won, first->BlockColor());
    EXPECT_EQ(swipingAtCompletion, 1) << "no swipe is taken during the celebration";
    // After the steps, the sweep (disappearTime) and then half a second pass before the end.
    EXPECT_GE(completedFrame, int(float(h.StepWaits()) * 0.075f * 60) + 30 + 29);
    EXPECT_EQ(readyFrame, completedFrame);
    EXPECT_EQ(first->GetTransform().LocalScale(), Vec3::One()) << "the boss block stays";
    Frames(60);
    EXPECT_EQ(Blocks()[1]->GetTransform().LocalScale(), Vec3::Zero()) << "the rest is gone";
    // Swipes are dropped after the end.
    input.Swiped.Raise(Int2::Left());
    Frames(30);
    EXPECT_EQ(first->PositionInGrid(), Int2(3, 1));
}

TEST_F(Handlers, TheBeatenBossBurstsWithItsEffectAndIsGoneBeforeTheLevelEnds) {
    effects.SetEffectsProperties({EffectProperty(kBossDefeatEffect, 1)});
    Resources::Register(std::string("Prefabs/Effects/") + kBossDefeatEffect,
                        effect_library::BuildTemplate(*effect_library::Find(kBossDefeatEffect)));
    Start(MakeLevel({"2 2 . .", "1 . . 4"}, 3));
    auto* boss = dynamic_cast<Boss*>(Entities().back());
    ASSERT_NE(boss, nullptr);
    // Starts as true so that a level that does not complete fails the last check.
    bool bossShownAtEnd = true;
    Connection a = manager.LevelCompleted.Subscribe([&](Color) {
        bossShownAtEnd =
            boss->GetGameObject().ActiveInHierarchy() && boss->GetTransform().LocalScale() != Vec3::Zero();
    });
    Swipe(Int2::Up());  // only the 4 moves: no 3 yet, the boss stands
    EXPECT_FALSE(boss->Defeated());
    EXPECT_TRUE(boss->GetGameObject().ActiveSelf());
    EXPECT_EQ(effects.CreatedCount(kBossDefeatEffect), 0u);
    Swipe(Int2::Right());  // 2 2 → 3 in front of the 4
    ASSERT_TRUE(boss->Defeated()) << "the target was built";
    EXPECT_EQ(effects.CreatedCount(kBossDefeatEffect), 1u);
    EXPECT_FALSE(bossShownAtEnd) << "the boss is gone by the time the level ends";
}

TEST_F(Handlers, ABossStillStandingWhenTheBoardSlidesOutShrinksAwayWithIt) {
    Start(MakeLevel({"2 2 . .", "1 . . 4"}, 3));
    Entity* boss = Entities().back();
    const Vec3 scale = boss->GetTransform().LocalScale();
    ASSERT_NE(scale, Vec3::Zero());
    Task<> hide = builder.AnimateHide();  // a skipped level: no target was built
    Frames(10);
    EXPECT_EQ(boss->GetTransform().LocalScale(), scale) << "it waits for the board, as the slide does";
    RunUntil(hide);
    EXPECT_EQ(boss->GetTransform().LocalScale(), Vec3::Zero());
    EXPECT_EQ(builder.ObjectsParent()->Position().y, 0.0f);
}

TEST_F(Handlers, ASkipDuringTheBossCelebrationEndsTheLevelOnce) {
    Start(MakeLevel({"2 2 . .", "1 . . 4"}, 3));
    std::vector<Color> won;
    Connection a = manager.LevelCompleted.Subscribe([&](Color c) { won.push_back(c); });
    input.Swiped.Raise(Int2::Right());
    MergeTargetSwipeHandler& h = provider().MergeTarget();
    // Past the steps, into the celebration (the movement is over, swipes are held).
    Frames(20);
    // Twenty frames fall inside the celebration, which takes about a second, so the skip comes
    // while the handler still has its own end to raise. The 180 frames after the skip outlast that
    // moment.
    ASSERT_TRUE(h.IsSwiping());
    ASSERT_TRUE(won.empty());
    manager.EndLevel(Color::White());
    Frames(180);
    EXPECT_EQ(won, std::vector<Color>{Color::White()}) << "the skip's end, not a second one";
    EXPECT_TRUE(h.IsSwiping());
}

}  // namespace
}  // namespace cascade::test
