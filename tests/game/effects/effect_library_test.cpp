#include "game/effects/effect_library.h"

#include <gtest/gtest.h>

#include "game/effects/particle_player.h"
#include "game/levels/game_assets.h"
#include "tests/game/effects/effect_test_support.h"

namespace cascade {
namespace {

namespace lib = effect_library;

// The names the game plays come from the settings asset and the pool's entries: each must find a
// template that plays particles and can be tinted, and end by itself so the pool takes it back.
TEST(EffectLibraryTest, EveryEffectTheSettingsOrThePoolNameIsATintableEffectThatEnds) {
    std::vector<DataProblem> problems;
    auto settings = LoadSettingsFile(FindAssetsDirectory() / GameAssets::SettingsFile, problems);
    ASSERT_TRUE(settings) << (problems.empty() ? "" : problems[0].message);
    std::vector<std::string> names = settings->settings->Effects();
    ASSERT_FALSE(names.empty());
    names.push_back(settings->options.DefaultEffect());
    for (const EffectProperty& p : lib::PoolEntries()) names.push_back(p.EffectName());

    test::EffectsFixture fixture(lib::PoolEntries());
    for (const lib::Description& d : lib::Descriptions()) fixture.Register(lib::BuildTemplate(d));
    fixture.Start();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EffectPlayer* player = fixture.Manager().PlayEffect(name, nullptr, {});
        ASSERT_NE(dynamic_cast<ParticlePlayer*>(player), nullptr);
        EXPECT_FALSE(player->IsLooping());
        fixture.loop.RunFrames(1);
        int particles = 0;
        for (const auto& ps : static_cast<ParticlePlayer*>(player)->Particles())
            particles += ps->ParticleCount();
        EXPECT_GT(particles, 0);
        fixture.loop.RunFor(2.5);
        EXPECT_FALSE(player->GetGameObject().ActiveSelf()) << "taken back once over";
    }
    EXPECT_TRUE(fixture.Pool().ActiveEffects().empty());
}

}  // namespace
}  // namespace cascade
