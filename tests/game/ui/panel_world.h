/*
 * Gives the panel tests a world with services and templates in place, and a scripted publisher
 * SDK. PanelWorld's constructor fills in the panel paths and binds the services before a test
 * calls Start, so a test can still change the config in between. VeltoScope is separate and is
 * created only by tests that reach the SDK. The SDK facade and the audio mixer outlive a single
 * world, so the destructors put the former SDK back and unmute the mixer.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/haptics/haptics.h"
#include "engine/platform/url_opener.h"
#include "engine/publisher/velto.h"
#include "game/effects/preferences.h"
#include "game/ui/panel_templates.h"
#include "game/ui/ui_world.h"
#include "support/test_input.h"

namespace cascade::testing {

/// The publisher SDK as far as the panels ask it: rewarded availability, and its progress.
class FakeVelto final : public IVelto {
public:
    bool rewardedAvailable = false;
    bool rewardEarned = true;
    float progress = 0;
    int rewardedShown = 0;

    void init(const VeltoConfig&) override {}
    float initializedProgress() const override { return progress; }
    const VeltoGameConfig& gameConfig() const override { return _config; }
    bool isRewardedAvailable(std::string_view) override { return rewardedAvailable; }
    // Calls onClose before returning and whatever rewardedAvailable says. Unlike the interstitial
    // it does not test the callback, so onClose must hold a function.
    void showRewarded(std::string_view, std::function<void(bool)> onClose) override {
        ++rewardedShown;
        onClose(rewardEarned);
    }
    bool isInterstitialAvailable(std::string_view) override { return false; }
    void showInterstitial(std::string_view, std::function<void()> onClose) override {
        if (onClose) onClose();
    }
    void trackLevelStarted(std::string_view, int, int, std::string_view) override {}
    void trackLevelCompleted(std::string_view, int, int, std::string_view) override {}
    void showCustomRateAppPopup(int) override {}

private:
    VeltoGameConfig _config;
};

/// Puts a FakeVelto behind the facade for the test's length.
class VeltoScope {
public:
    VeltoScope() {
        auto sdk = std::make_unique<FakeVelto>();
        // The pointer is taken before the move hands ownership to the facade. It can be used only
        // while this scope's SDK is installed.
        fake = sdk.get();
        _previous = Velto::Replace(std::move(sdk));
    }
    // Scopes that overlap must end in reverse order, as locals in a block do, or an older SDK
    // would replace a newer one.
    ~VeltoScope() { Velto::Replace(std::move(_previous)); }
    FakeVelto* fake = nullptr;

private:
    std::unique_ptr<IVelto> _previous;
};

/// The interface world with the services the panels take and their templates registered.
class PanelWorld : public UiWorld {
public:
    PanelWorld() : UiWorld(1366, 2960) {
        uiConfig.tutorialUI = ui_paths::TutorialHand;
        uiConfig.gameSettingsUI = ui_paths::SettingsSlider;
        uiConfig.debugGameSettingsUI = ui_paths::DebugSettings;
        uiConfig.debugWindow = ui_paths::DebugWindow;
        uiConfig.rateUs = ui_paths::RateUs;
        uiConfig.rewardButton = ui_paths::RewardButton;
        panel_templates::Register();
        container.BindInstance<IHaptics>(haptics);
        container.BindInstance<IInput>(input);
        container.BindInstance<IUrlOpener>(opener);
        container.BindInstance(preferences);
    }
    ~PanelWorld() { AudioMixer::Instance().SetMuted(false); }

    RecordingHaptics haptics;
    // store comes from the UiWorld base, which is constructed before this member, so it is ready
    // to be passed here.
    Preferences preferences{store, AudioMixer::Instance()};
    testing_support::TestInput input;
    RecordingUrlOpener opener;
};

}  // namespace cascade::testing
