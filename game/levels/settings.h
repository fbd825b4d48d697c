#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/levels/death_effects_config.h"
#include "game/levels/palette.h"

namespace cascade {

/// The rules of showing block values: as they are, or as powers of two.
enum class GameMode : int32_t { Default = 0, Like2048 = 1 };

/// The feature level: whether special levels come, and whether boss levels are among them.
enum class Features : int32_t { None = 0, NoBoss = 1, Full = 2 };
/// Whether a number is one of the feature levels: the settings file and a remote configuration
/// are held to the same three.
bool IsFeatureLevel(int32_t value);

/// The game's run-time settings: palette, death effect, game mode, feature level and whether a
/// level may be skipped. The running game works on a Clone() of the designers' asset; changes
/// are announced through the four events.
class Settings {
public:
    Event<const cascade::EnvironmentColors&> EnvironmentChanged;
    Event<const cascade::BlockColors&> BlockColorsChanged;
    Event<const std::string&> EffectChanged;
    Event<cascade::GameMode> GameModeChanged;

    Settings() = default;
    Settings(std::shared_ptr<cascade::Palette> initialPalette,
             std::shared_ptr<DeathEffectsConfig> deathEffects, cascade::GameMode mode, Features featureLevel,
             bool skipAllowed);
    Settings(const Settings&) = delete;  // events hold their listeners; Clone() makes a fresh copy
    Settings& operator=(const Settings&) = delete;

    const std::shared_ptr<cascade::Palette>& Palette() const { return palette; }
    /// Stores the palette, then raises EnvironmentChanged and BlockColorsChanged, in this order
    /// (a colour set the palette lacks is not announced).
    void SetPalette(std::shared_ptr<cascade::Palette> newPalette);

    const std::shared_ptr<cascade::EnvironmentColors>& EnvironmentColors() const;
    /// Replaces the current palette's environment and raises EnvironmentChanged.
    void SetEnvironmentColors(std::shared_ptr<cascade::EnvironmentColors> colors);
    const std::shared_ptr<cascade::BlockColors>& BlockColors() const;
    /// Replaces the current palette's block colours and raises BlockColorsChanged.
    void SetBlockColors(std::shared_ptr<cascade::BlockColors> colors);

    const std::vector<std::string>& Effects() const;
    const std::string& CurrentDeathEffect() const;
    /// Stores the name as the current death effect and raises EffectChanged; not validated here.
    void SetEffect(const std::string& effectName);
    const std::shared_ptr<DeathEffectsConfig>& DeathEffects() const { return effects; }

    cascade::GameMode GameMode() const { return gameMode; }
    /// Stores the mode and raises GameModeChanged, even when it is unchanged.
    void SetGameMode(cascade::GameMode mode);
    Features Feature() const { return features; }
    void SetFeature(Features featureLevel) { features = featureLevel; }
    bool AllowSkip() const { return allowSkip; }
    void SetAllowSkip(bool allow) { allowSkip = allow; }

    /// A new Settings with these values and no listeners; its palette is a Palette::Clone() and
    /// its death effects object is shared with this one.
    std::unique_ptr<Settings> Clone() const;

private:
    void RequirePalette();

    // Stored fields, in declaration order.
    std::shared_ptr<cascade::Palette> palette;
    std::shared_ptr<DeathEffectsConfig> effects = std::make_shared<DeathEffectsConfig>();
    cascade::GameMode gameMode = cascade::GameMode::Default;
    Features features = Features::None;
    bool allowSkip = false;
};

/// The palettes and death effect a player can choose from, with the defaults.
class SettingsOptions {
public:
    // Stored fields, in declaration order.
    std::string defaultEffect;
    std::shared_ptr<cascade::Palette> defaultPalette;
    std::vector<std::shared_ptr<cascade::Palette>> palettes;

    /// A new list of the palettes in order.
    std::vector<std::shared_ptr<cascade::Palette>> Palettes() const { return palettes; }
    const std::string& DefaultEffect() const { return defaultEffect; }
    const std::shared_ptr<cascade::Palette>& DefaultPalette() const { return defaultPalette; }
    /// The distinct environment sets of the palettes, in order of first occurrence.
    std::vector<std::shared_ptr<cascade::EnvironmentColors>> EnvironmentColors() const;
    /// The distinct block colour sets of the palettes, in order of first occurrence.
    std::vector<std::shared_ptr<cascade::BlockColors>> BlockColors() const;

    /// The first palette with the name, or nullptr.
    std::shared_ptr<cascade::Palette> FindPalette(const std::string& name) const;
    /// Gives every palette lacking a colour set the default palette's.
    void FillMissingColorSets();
};

}  // namespace cascade
