#pragma once

#include <string>

namespace cascade {

/// The templates of the interface panels that the UI factory instantiates, by resource path.
class UIConfig {
public:
    // Stored fields, in declaration order.
    std::string root;
    std::string tutorialUI;
    std::string levelUI;
    std::string gameSettingsUI;
    std::string debugGameSettingsUI;  ///< kept in the asset; nothing reads it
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

}  // namespace cascade
