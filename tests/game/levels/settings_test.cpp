/*
 * Tests the events that Settings raises, what a clone shares with its source, and how
 * SettingsOptions gathers colour sets from its palettes. The fixture builds settings on a palette
 * and writes each event as a line of text into one list, so a single comparison covers both
 * content and order. The helpers build palettes and colour sets with names that the tests can
 * recognise.
 */
#include "game/levels/settings.h"

#include <gtest/gtest.h>

namespace cascade {
namespace {

// The palette keeps the pointers it is given, so two palettes can share one colour set; the test
// of the options depends on that.
std::shared_ptr<Palette> MakePalette(std::string name, std::shared_ptr<EnvironmentColors> environment,
                                     std::shared_ptr<BlockColors> block) {
    auto palette = std::make_shared<Palette>();
    palette->name = std::move(name);
    palette->environment = std::move(environment);
    palette->block = std::move(block);
    return palette;
}

std::shared_ptr<EnvironmentColors> Environment(std::string name, Color platform) {
    auto colors = std::make_shared<EnvironmentColors>();
    colors->name = std::move(name);
    colors->platformColor = platform;
    colors->floorColor = Color{0.1f, 0.1f, 0.1f, 1};
    return colors;
}

std::shared_ptr<BlockColors> Blocks(std::string name, std::vector<Color> materials) {
    auto colors = std::make_shared<BlockColors>();
    colors->name = std::move(name);
    colors->materials = std::move(materials);
    return colors;
}

// Subscribing happens after the settings are constructed, so the list holds only events raised by
// the calls a test makes.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        auto effects = std::make_shared<DeathEffectsConfig>();
        effects->effects = {"Pop", "Splash"};
        effects->currentEffect = "Pop";
        asset = MakePalette("Default", Environment("Env", {1, 0, 0, 1}),
                            Blocks("Blocks", {{0, 1, 0, 1}, {0, 0, 1, 1}}));
        settings = std::make_unique<Settings>(asset, effects, GameMode::Default, Features::Full, true);
        settings->EnvironmentChanged.SubscribeForever(
            [this](const EnvironmentColors& c) { events.push_back("environment " + c.name); });
        settings->BlockColorsChanged.SubscribeForever(
            [this](const BlockColors& c) { events.push_back("blocks " + c.name); });
        settings->EffectChanged.SubscribeForever(
            [this](const std::string& name) { events.push_back("effect " + name); });
        settings->GameModeChanged.SubscribeForever(
            [this](GameMode mode) { events.push_back("mode " + std::to_string(int(mode))); });
    }
    std::shared_ptr<Palette> asset;
    std::unique_ptr<Settings> settings;
    std::vector<std::string> events;
};

// Setting a palette raises two events, the environment before the blocks, and the next five calls
// raise one each, seven in total. Changing the feature or the skip permission raises none. An
// effect that is not in the configured list is still accepted and announced.
TEST_F(SettingsTest, EachChangeRaisesItsOwnEventsInOrder) {
    settings->SetPalette(MakePalette("Other", Environment("Env2", {}), Blocks("Blocks2", {{}})));
    settings->SetEnvironmentColors(Environment("Env3", {}));
    settings->SetBlockColors(Blocks("Blocks3", {{}}));
    settings->SetEffect("NotInTheList");
    settings->SetGameMode(GameMode::Default);  // unchanged, still announced
    settings->SetGameMode(GameMode::Like2048);
    settings->SetFeature(Features::NoBoss);
    settings->SetAllowSkip(false);
    EXPECT_EQ(events,
              (std::vector<std::string>{"environment Env2", "blocks Blocks2", "environment Env3",
                                        "blocks Blocks3", "effect NotInTheList", "mode 0", "mode 1"}));
    // Replacing single colour sets afterwards leaves the name of the current palette as it was.
    EXPECT_EQ(settings->Palette()->name, "Other");
    EXPECT_EQ(settings->EnvironmentColors()->name, "Env3");
    EXPECT_EQ(settings->BlockColors()->name, "Blocks3");
    EXPECT_EQ(settings->CurrentDeathEffect(), "NotInTheList");
    EXPECT_EQ(settings->Feature(), Features::NoBoss);
    EXPECT_FALSE(settings->AllowSkip());
}

TEST_F(SettingsTest, AClonesColoursAreItsOwnAndItsEventsStartEmpty) {
    std::unique_ptr<Settings> clone = settings->Clone();
    EXPECT_EQ(clone->Palette()->name, "Default");
    // Pointers are compared here: the clone has a palette object of its own under the same name.
    EXPECT_NE(clone->Palette(), asset);
    EXPECT_EQ(clone->BlockColors()->name, "Blocks");
    EXPECT_EQ(clone->EnvironmentColors()->name, "Env");
    EXPECT_EQ(clone->GameMode(), GameMode::Default);
    EXPECT_EQ(clone->Feature(), Features::Full);
    EXPECT_TRUE(clone->AllowSkip());

    // Writes into the cloned colours in place, which would turn the green of the original white if
    // the materials were shared. It has to come before SetBlockColors, after which the clone
    // refers to another set.
    clone->BlockColors()->materials[0] = Color{1, 1, 1, 1};
    clone->SetBlockColors(Blocks("Mine", {{}}));
    clone->SetGameMode(GameMode::Like2048);
    EXPECT_TRUE(events.empty()) << "the designers' settings hear nothing of the clone";
    EXPECT_EQ(asset->block->name, "Blocks");
    EXPECT_EQ(asset->block->materials[0], (Color{0, 1, 0, 1}));
    // The original settings use the very colour object of the palette they were given, not a copy,
    // so an edit to one is an edit to the other.
    EXPECT_EQ(settings->BlockColors(), asset->block);
    EXPECT_EQ(settings->GameMode(), GameMode::Default);

    // The exception to the separation: the current effect lives in an object that both settings
    // use, so a change through the clone shows in the original. The empty event list was checked
    // before this call, so nothing is claimed about events here.
    clone->SetEffect("Splash");
    EXPECT_EQ(settings->CurrentDeathEffect(), "Splash") << "the death effects are shared";

    // Settings built without a palette or effects must still accept these setters and be cloned,
    // and the clone must take an environment although its source never had one.
    Settings bare;
    bare.SetGameMode(GameMode::Like2048);
    bare.SetEffect("x");
    bare.SetBlockColors(Blocks("b", {}));
    std::unique_ptr<Settings> bareClone = bare.Clone();
    bareClone->SetEnvironmentColors(Environment("e", {}));
    EXPECT_EQ(bareClone->EnvironmentColors()->name, "e");
}

// Palettes One and Three use the same two sets, so three palettes give two block sets and two
// environments. Shared pointers compare by address, so the expected lists require the original
// objects, in the order in which the palettes first mention them.
TEST(SettingsOptionsTest, ColourSetsAreListedOnceInOrderOfFirstUse) {
    auto envA = Environment("A", {}), envB = Environment("B", {});
    auto shared = Blocks("Shared", {{}}), own = Blocks("Own", {{}});
    SettingsOptions options;
    options.palettes = {MakePalette("One", envA, shared), MakePalette("Two", envB, own),
                        MakePalette("Three", envA, shared)};
    auto blocks = options.BlockColors();
    EXPECT_EQ(blocks, (std::vector<std::shared_ptr<BlockColors>>{shared, own}));
    auto environments = options.EnvironmentColors();
    EXPECT_EQ(environments, (std::vector<std::shared_ptr<EnvironmentColors>>{envA, envB}));

    auto list = options.Palettes();
    list.clear();
    EXPECT_EQ(options.Palettes().size(), 3u) << "a new list each time";
}

}  // namespace
}  // namespace cascade
