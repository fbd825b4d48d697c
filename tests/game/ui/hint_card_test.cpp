/*
 * Checks the hint cards that introduce each kind of level: shown once per kind, remembered in the
 * store, dismissed by a swipe or tap, and placed low in the safe area. Each test builds a
 * FirstHints over the fixture's store, factory and input, asks it to show a level's hint, and
 * looks in the scene for the resulting card. Since the seen kinds are read from the store on
 * construction, tests about stored data write it before creating FirstHints.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/first_hints.h"
#include "game/levels/level.h"
#include "game/ui/hint_card.h"
#include "game/ui/safe_area.h"
#include "tests/game/ui/panel_world.h"

namespace cascade {
namespace {

using testing::PanelWorld;

// The level has a name and a type but no blocks or size; the tests vary the type alone.
Level OfType(LevelType type) {
    Level level;
    level.name = "Test";
    level.SetLevelType(type);
    return level;
}

class FirstHintsTest : public ::testing::Test {
protected:
    FirstHintsTest() { world.Start(); }

    // Finds the card still alive, or null. A card counts as gone as soon as it or its object is
    // marked destroyed, so the tests can check right after a hide or a tap without running a
    // frame.
    HintCard* Card() const {
        for (HintCard* card : world.scene.FindComponents<HintCard>(true))
            if (!card->Destroyed() && !card->GetGameObject().Destroyed()) return card;
        return nullptr;
    }

    PanelWorld world;
};

TEST_F(FirstHintsTest, EachKindIsToldOnceAndStaysToldAcrossRuns) {
    const LevelType kinds[] = {LevelType::Default,  LevelType::Magnet, LevelType::MovingWall, LevelType::Lock,
                               LevelType::MathGate, LevelType::Boss,   LevelType::Super};
    {
        // Lives only within this block, so `later` can know the told kinds only from the store
        // that both share.
        FirstHints hints(world.store, *world.factory, world.input);
        for (LevelType kind : kinds) {
            SCOPED_TRACE(std::string(LevelTypeName(kind)));
            ASSERT_FALSE(FirstHints::HintFor(kind).empty());
            ASSERT_TRUE(hints.ShowIfNew(OfType(kind)));
            ASSERT_TRUE(Card());
            EXPECT_EQ(Card()->Message(), FirstHints::HintFor(kind));
            // Asked while the first card is still open, so a kind counts as told from its showing,
            // not from its dismissal.
            EXPECT_FALSE(hints.ShowIfNew(OfType(kind))) << "the second level of a kind says nothing";
            hints.Hide();
            EXPECT_FALSE(Card());
        }
    }
    FirstHints later(world.store, *world.factory, world.input);
    for (LevelType kind : kinds) EXPECT_FALSE(later.ShowIfNew(OfType(kind))) << LevelTypeName(kind);
    EXPECT_FALSE(Card());
}

TEST_F(FirstHintsTest, TheFirstSwipeOrATapTakesTheCardAwayAndLeavesTheSwipeToTheBoard) {
    FirstHints hints(world.store, *world.factory, world.input);
    int boardHeard = 0;
    // Stands in for the board as a second listener on the same event; its count shows whether the
    // card lets the swipe through.
    Connection board = world.input.Swiped.Subscribe([&boardHeard](Int2) { ++boardHeard; });
    ASSERT_TRUE(hints.ShowIfNew(OfType(LevelType::Default)));
    EXPECT_TRUE(world.input.Restrictions().empty()) << "the card vetoes no swipe";
    world.input.Swiped(Int2::Right());
    EXPECT_FALSE(Card());
    EXPECT_FALSE(hints.OpenCard());
    EXPECT_EQ(boardHeard, 1);

    ASSERT_TRUE(hints.ShowIfNew(OfType(LevelType::Magnet)));
    HintCard* card = Card();
    ASSERT_TRUE(card);
    world.Tap(card->panel->GetRectTransform());
    EXPECT_FALSE(Card());
    EXPECT_FALSE(hints.OpenCard());
    world.input.Swiped(Int2::Up());  // nothing left to take away
    // One swipe before the tap and one after it make 2, so the tap itself reached the board as no
    // swipe.
    EXPECT_EQ(boardHeard, 2);
}

TEST_F(FirstHintsTest, TheCardSitsInTheSafeAreaBelowTheMiddle) {
    FirstHints hints(world.store, *world.factory, world.input);
    ASSERT_TRUE(hints.ShowIfNew(OfType(LevelType::Lock)));
    const Rect card = Card()->panel->GetRectTransform().WorldRect();
    const Rect safe = Card()->GetGameObject().GetComponentInChildren<SafeArea>(true)
                          ->GetGameObject()
                          .GetComponent<RectTransform>()
                          ->WorldRect();
    EXPECT_GE(card.Min().x, safe.Min().x);
    EXPECT_LE(card.Max().x, safe.Max().x);
    // World y grows upward: the card's bottom edge must lie above the safe area's bottom, and its
    // top edge below the safe area's centre.
    EXPECT_GT(card.Min().y, safe.Min().y);
    EXPECT_LT(card.Max().y, safe.Center().y) << "clear of the HUD and the board's middle";
}

// A text found under the store key and the number of warnings that reading it should log.
struct DamagedCase {
    const char* name;
    const char* stored;
    int warnings;
};

class DamagedSeenHints : public FirstHintsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSeenHints, ReadAsNoneSeenWithOneWarning) {
    world.store.SetString(FirstHints::kStoreKey, GetParam().stored);
    // Capturing starts before FirstHints is built and the count is taken before any hint is shown,
    // so the warnings belong to the reading in the constructor.
    LogCapture log(LogLevel::Warning);
    FirstHints hints(world.store, *world.factory, world.input);
    EXPECT_EQ(log.Count(LogLevel::Warning), GetParam().warnings);
    EXPECT_TRUE(hints.ShowIfNew(OfType(LevelType::Default)));
    // The list holds just the kind shown now, Default as 0; nothing of the damaged text survives
    // the write.
    EXPECT_EQ(world.store.GetString(FirstHints::kStoreKey), "{\"list\":[0]}") << "written whole again";
}

// The first text breaks off inside the array and fails to parse; the second parses, but its list
// is a string, so valid JSON alone is not enough.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedSeenHints,
                         ::testing::Values(DamagedCase{"NotJson", "{\"list\":[", 1},
                                           DamagedCase{"NotAList", "{\"list\":\"0\"}", 1},
                                           DamagedCase{"Absent", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the value has the wrong type in the store itself, rather than a text with the wrong
// content.
TEST_F(FirstHintsTest, AStoredIntegerUnderTheKeyReadsAsNoneSeen) {
    world.store.SetInt(FirstHints::kStoreKey, 7);
    FirstHints hints(world.store, *world.factory, world.input);
    EXPECT_TRUE(hints.ShowIfNew(OfType(LevelType::Boss)));
}

TEST(FirstHintsWithoutCards, AFactoryWithoutCardsKeepsNothingTold) {
    PanelWorld world;
    world.Start();
    // Forwards the getters to the real factory but overrides nothing that makes a hint card, so
    // the interface's own default answers for that. It keeps a reference, so `world` is declared
    // first and outlives it.
    class NoCards final : public IUIFactory {
    public:
        explicit NoCards(IUIFactory& real) : _real(real) {}
        void SpawnRoot() override {}
        ITutorialUI& GetTutorial(Int2 swipe) override { return _real.GetTutorial(swipe); }
        ILevelUI& GetLevelUI() override { return _real.GetLevelUI(); }
        IGameSettingsUI& GetSettings() override { return _real.GetSettings(); }
        IRateUsUI& GetRateUs() override { return _real.GetRateUs(); }
        IProgressBar& GetProgressBar() override { return _real.GetProgressBar(); }
        void GetDebugWindow() override {}
        ParticleSystem& GetWinParticles() override { return _real.GetWinParticles(); }
        IRewardButton& GetRewardButton() override { return _real.GetRewardButton(); }

    private:
        IUIFactory& _real;
    } noCards(*world.factory);
    FirstHints hints(world.store, noCards, world.input);
    EXPECT_FALSE(hints.ShowIfNew(OfType(LevelType::Magnet)));
    // A kind is marked only when its card was really shown. Were it marked here, the player would
    // never get that hint from a later factory that has cards; the store does not even gain the
    // key.
    EXPECT_FALSE(hints.Seen(LevelType::Magnet));
    EXPECT_FALSE(world.store.HasKey(FirstHints::kStoreKey));
}

}  // namespace
}  // namespace cascade
