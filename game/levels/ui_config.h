#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cascade {

class JsonReader;

/// The templates of the interface panels that the UI factory instantiates, by resource path.
class UIConfig {
public:
    // Stored fields, in declaration order.
    std::string root;
    std::string tutorialUI;
    std::string levelUI;
    std::string gameSettingsUI;
    std::string debugGameSettingsUI;  ///< kept; nothing reads it
    std::string debugWindow;
    std::string rateUs;
    std::string progressBar;
    std::string rewardButton;
    std::string winParticles;  ///< a particle-system template

    const std::string& Root() const { return root; }
    const std::string& TutorialUI() const { return tutorialUI; }
    const std::string& LevelUI() const { return levelUI; }
    const std::string& GameSettingsUI() const { return gameSettingsUI; }
    const std::string& WinParticles() const { return winParticles; }
    const std::string& DebugWindowUI() const { return debugWindow; }
    const std::string& RewardButton() const { return rewardButton; }
    const std::string& RateUsUI() const { return rateUs; }
    const std::string& ProgressBar() const { return progressBar; }
    void SetProgressBar(std::string value) { progressBar = std::move(value); }
};

/// What the factory takes from the template at a configured path.
enum class UITemplateKind {
    Root,
    TutorialUI,
    LevelUI,
    GameSettingsUI,
    DebugWindow,
    RateUs,
    ProgressBar,
    RewardButton,
    WinParticles,
};

/// The interface templates the game provides, each under a path of its own; the configuration
/// picks among them, so the settings entry may name the slide-out, the pause window or the debug
/// slide-out.
namespace ui_paths {
inline constexpr const char* Root = "Prefabs/UI/Root";
inline constexpr const char* TutorialHand = "Prefabs/UI/TutorialHand";
inline constexpr const char* LevelHud = "Prefabs/UI/LevelHud";
inline constexpr const char* SettingsSlider = "Prefabs/UI/SettingsSlider";
inline constexpr const char* SettingsWindow = "Prefabs/UI/SettingsWindow";
inline constexpr const char* DebugSettings = "Prefabs/UI/DebugSettings";
inline constexpr const char* DebugWindow = "Prefabs/UI/DebugWindow";
inline constexpr const char* RateUs = "Prefabs/UI/RateUs";
inline constexpr const char* ProgressBar = "Prefabs/UI/ProgressBar";
inline constexpr const char* RewardButton = "Prefabs/UI/RewardButton";
inline constexpr const char* WinParticles = "Prefabs/UI/WinParticles";
}  // namespace ui_paths

struct UITemplateEntry {
    std::string_view path;
    UITemplateKind kind;
};

/// Every template of ui_paths with the kind it is.
std::span<const UITemplateEntry> BuiltInUITemplates();

/// Reports, at the entry's JSON pointer, every configured path that names no template of the
/// kind its entry needs. The entry nothing reads is not looked at.
void CheckUITemplatePaths(const UIConfig& config, JsonReader& reader);

}  // namespace cascade
