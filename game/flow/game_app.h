#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/vector.h"
#include "engine/publisher/velto_sdk.h"
#include "game/levels/game_assets.h"

namespace cascade {

class Container;
class FolderLock;
class GameObject;
class GameInstaller;
class IHaptics;
class IUrlOpener;
class KeyValueStore;
class LevelManager;
class Preferences;
class SceneManager;
struct BuildContext;

/// The whole game as an application: the designers' assets, the device's store, the publisher
/// SDK, the application-wide container with the effects, and the two scenes: "Loading" (build
/// index 0), which starts the SDK's wait, and "Game" (build index 1), whose installer composes
/// the services and runs the endless levels. The app and the end-to-end tests make it the same
/// way and drive it with a frame loop of their own.
class GameApp {
public:
    struct Options {
        std::filesystem::path assets;  ///< empty: FindAssetsDirectory()
        /// The store lives in dataFolder/store.sqlite; empty keeps it in memory.
        std::filesystem::path dataFolder;
        /// The data folder's lock, when the caller took it already (before its log file); none:
        /// the game takes it, waiting up to folderWait for a game that is closing.
        std::shared_ptr<FolderLock> folderLock;
        std::chrono::milliseconds folderWait{2000};
        std::string remoteConfig;  ///< a file or http(s) address, or empty
        std::optional<AdAvailability> ads;
        uint32_t adSeed = 0;  ///< of the random availability; 0 takes one from the clock
        /// Seconds between interstitials; none: the SDK's settings (60 without them).
        std::optional<float> adPacing;
        /// Makes the haptics controller of a game scene; none: haptics that only record.
        std::function<std::unique_ptr<IHaptics>()> makeHaptics;
        /// Opens store pages and web addresses; none: addresses are only remembered.
        std::function<std::unique_ptr<IUrlOpener>()> makeUrlOpener;
        /// Writes the screen to a PNG file for the store screenshots (F1); none: no screenshots.
        std::function<bool(const std::string& path)> capture;
        /// Adds the editor to the game scene's root in place of the endless levels; none: the game.
        std::function<void(GameObject& root)> editor;
        /// The development tools (the space key pauses game time, F1 takes store screenshots).
        bool development = true;
    };

    static constexpr const char* LoadingScene = "Loading";
    static constexpr const char* GameScene = "Game";
    static constexpr const char* StoreFile = "store.sqlite";

    /// Loads the assets (throws DataError naming every problem), takes the data folder (throws
    /// FolderInUseError while another game plays on it), opens the store, registers the
    /// templates and the scenes. Nothing runs before Start().
    explicit GameApp(Options options);
    ~GameApp();
    GameApp(const GameApp&) = delete;  // the scenes and services point into it
    GameApp& operator=(const GameApp&) = delete;

    /// How the store screenshots are written; set before Start().
    void SetCapture(std::function<bool(const std::string& path)> capture) {
        _options.capture = std::move(capture);
    }
    /// Starts the publisher SDK and loads the loading scene, which activates with the next frame.
    void Start();

    SceneManager& Scenes() const { return *_scenes; }
    KeyValueStore& Store() const { return *_store; }
    /// The player's sound and motion choices.
    Preferences& Choices() const { return *_preferences; }
    const GameAssets& Assets() const { return _assets; }
    VeltoSdk& Sdk() const { return *_sdk; }
    /// The running game scene's installer, or nullptr while it has not started.
    GameInstaller* Installer() const;
    /// The running game's level manager, or nullptr.
    LevelManager* Levels() const;
    /// The name of the level on the board while it takes swipes (not while it is being built,
    /// restarted or resolving a swipe), else empty.
    std::string LevelPlayed() const;
    /// Where to touch for the named button (NamedButtons), in screen pixels, if it is shown.
    std::optional<Vec2> FindButton(const std::string& name) const;

private:
    void BuildGameScene(const BuildContext& context);

    Options _options;
    GameAssets _assets;
    std::shared_ptr<FolderLock> _folderLock;  // let go of after the store is closed
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<SceneManager> _scenes;
    std::unique_ptr<Container> _application;
    VeltoSdk* _sdk = nullptr;
    std::unique_ptr<IVelto> _previousSdk;
};

}  // namespace cascade
