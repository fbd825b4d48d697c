/*
 * Holds the game's live settings and the palette choices behind them. Setters store the new value
 * first and raise the event afterwards, so a listener that reads the settings back sees the new
 * state. Palettes, colour sets and the death effects object are held by shared pointers, so
 * writing through one of them reaches every other holder. A palette may be null throughout; the
 * code tests for that before reading it.
 */
#include "game/levels/settings.h"

#include <algorithm>

namespace cascade {

// A plain range test is enough because the levels run without a gap from 0 to 2: -1 and 3 are
// refused.
bool IsFeatureLevel(int32_t value) {
    return value >= int32_t(Features::None) && value <= int32_t(Features::Full);
}

// A null death effects argument becomes a fresh object, because the effect accessors and SetEffect
// dereference it unchecked.
Settings::Settings(std::shared_ptr<cascade::Palette> initialPalette,
                   std::shared_ptr<DeathEffectsConfig> deathEffects, cascade::GameMode mode,
                   Features featureLevel, bool skipAllowed)
    : palette(std::move(initialPalette)),
      effects(deathEffects ? std::move(deathEffects) : std::make_shared<DeathEffectsConfig>()),
      gameMode(mode),
      features(featureLevel),
      allowSkip(skipAllowed) {}

// A null palette is stored too, but raises no event.
void Settings::SetPalette(std::shared_ptr<cascade::Palette> newPalette) {
    palette = std::move(newPalette);
    if (!palette) return;
    // Copies of the pointers: a listener may replace the palette while it is told.
    if (auto environment = palette->environment) EnvironmentChanged(*environment);
    if (auto block = palette->block) BlockColorsChanged(*block);
}

// Returns a reference, so the missing palette needs a static null pointer to refer to.
const std::shared_ptr<cascade::EnvironmentColors>& Settings::EnvironmentColors() const {
    static const std::shared_ptr<cascade::EnvironmentColors> none;
    return palette ? palette->environment : none;
}

// Writes into the current palette object, creating one if there is none. Null colours are stored
// silently.
void Settings::SetEnvironmentColors(std::shared_ptr<cascade::EnvironmentColors> colors) {
    RequirePalette();
    palette->environment = colors;
    if (colors) EnvironmentChanged(*colors);
}

const std::shared_ptr<cascade::BlockColors>& Settings::BlockColors() const {
    static const std::shared_ptr<cascade::BlockColors> none;
    return palette ? palette->block : none;
}

void Settings::SetBlockColors(std::shared_ptr<cascade::BlockColors> colors) {
    RequirePalette();
    palette->block = colors;
    if (colors) BlockColorsChanged(*colors);
}

void Settings::RequirePalette() {
    if (!palette) palette = std::make_shared<cascade::Palette>();
}

const std::vector<std::string>& Settings::Effects() const {
    return effects->effects;
}
const std::string& Settings::CurrentDeathEffect() const {
    return effects->currentEffect;
}

// The effects object is shared with clones, so they see the new name as well, but only this
// object's listeners are told.
void Settings::SetEffect(const std::string& effectName) {
    effects->currentEffect = effectName;
    std::string name = effectName;  // the argument may be the field a listener changes
    EffectChanged(name);
}

void Settings::SetGameMode(cascade::GameMode mode) {
    gameMode = mode;
    GameModeChanged(mode);
}

std::unique_ptr<Settings> Settings::Clone() const {
    return std::make_unique<Settings>(palette ? palette->Clone() : nullptr, effects, gameMode, features,
                                      allowSkip);
}

// Sets are compared by pointer: two separate sets with equal colours are both listed.
std::vector<std::shared_ptr<cascade::EnvironmentColors>> SettingsOptions::EnvironmentColors() const {
    std::vector<std::shared_ptr<cascade::EnvironmentColors>> sets;
    for (const auto& palette : palettes)
        if (palette && palette->environment &&
            std::find(sets.begin(), sets.end(), palette->environment) == sets.end())
            sets.push_back(palette->environment);
    return sets;
}

std::vector<std::shared_ptr<cascade::BlockColors>> SettingsOptions::BlockColors() const {
    std::vector<std::shared_ptr<cascade::BlockColors>> sets;
    for (const auto& palette : palettes)
        if (palette && palette->block && std::find(sets.begin(), sets.end(), palette->block) == sets.end())
            sets.push_back(palette->block);
    return sets;
}

std::shared_ptr<cascade::Palette> SettingsOptions::FindPalette(const std::string& name) const {
    for (const auto& palette : palettes)
        if (palette && palette->name == name) return palette;
    return nullptr;
}

// The default's pointers are shared, not copied, so a later edit of such a set shows in each
// palette using it. A set the default lacks as well stays null.
void SettingsOptions::FillMissingColorSets() {
    if (!defaultPalette) return;
    for (const auto& palette : palettes) {
        if (!palette) continue;
        if (!palette->block) palette->block = defaultPalette->block;
        if (!palette->environment) palette->environment = defaultPalette->environment;
    }
}

}  // namespace cascade
