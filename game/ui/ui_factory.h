#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/event.h"
#include "engine/core/int2.h"
#include "engine/core/lifetime.h"
#include "engine/scene/ref.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class Container;
class GameObject;
class IHintCard;
class ParticleSystem;
class Template;
class Transform;
class UIConfig;

/// Creates every panel of the interface. Most panels are single while open: asking again gives
/// the open one, and a panel is forgotten when it raises Closed.
class IUIFactory {
public:
    virtual ~IUIFactory() = default;
    /// Creates the interface root, once.
    virtual void SpawnRoot() = 0;
    /// The tutorial hand, showing `swipe` (also when it was open already).
    virtual ITutorialUI& GetTutorial(Int2 swipe) = 0;
    virtual ILevelUI& GetLevelUI() = 0;
    virtual IGameSettingsUI& GetSettings() = 0;
    /// A new rate panel on every call; the caller keeps it.
    virtual IRateUsUI& GetRateUs() = 0;
    virtual IProgressBar& GetProgressBar() = 0;
    /// A new debug window on every call.
    virtual void GetDebugWindow() = 0;
    /// The win burst under the safe area, made again only if its object was destroyed.
    virtual ParticleSystem& GetWinParticles() = 0;
    virtual IRewardButton& GetRewardButton() = 0;
    /// The one-line card of what is new, showing `text` (also when it was open already);
    /// nullptr from a factory that has no cards.
    virtual IHintCard* GetHintCard(const std::string& text) {
        (void)text;
        return nullptr;
    }
};

/// A configuration error of the interface: a template that is not registered, or that lacks the
/// component its panel needs. Names the panel and the resource path.
class UITemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The game's factory: instantiates the templates that UIConfig names, through the injection
/// container, so their components get their services before their first frame.
class UIFactory final : public IUIFactory {
public:
    /// Screen height the interface is laid out for: the canvas scale is height / this.
    static constexpr float kReferenceHeight = 2960;

    UIFactory(const Container& container, const UIConfig& uiConfig);
    ~UIFactory() override;
    UIFactory(const UIFactory&) = delete;  // the panels' Closed handlers point at this factory
    UIFactory& operator=(const UIFactory&) = delete;

    void SpawnRoot() override;
    ITutorialUI& GetTutorial(Int2 swipe) override;
    ILevelUI& GetLevelUI() override;
    IGameSettingsUI& GetSettings() override;
    IRateUsUI& GetRateUs() override;
    IProgressBar& GetProgressBar() override;
    void GetDebugWindow() override;
    ParticleSystem& GetWinParticles() override;
    IRewardButton& GetRewardButton() override;
    IHintCard* GetHintCard(const std::string& text) override;

    /// Handed to every reward button the factory makes: how it asks for its video.
    void SetShowRewarded(ShowRewardedVideo show) { _showRewarded = std::move(show); }

    /// The root's transform, or nullptr before SpawnRoot (or once the root is gone).
    Transform* Root() const;
    /// The transform of the root's SafeArea.
    Transform* SafeAreaTransform() const;
    /// Screen height / kReferenceHeight, as SpawnRoot found it.
    float ScaleFactor() const { return _scaleFactor; }

private:
    /// An open panel, through its interface, and the life of the component behind it: a panel
    /// destroyed without raising Closed (its scene went) counts as absent, never as dangling.
    template <typename I>
    struct Cached {
        I* panel = nullptr;
        LifetimeWatch life;
        Connection closed;
        I* Get() const { return panel && life.Alive() ? panel : nullptr; }
        void Reset() {
            panel = nullptr;
            life = {};
        }
    };

    std::shared_ptr<Template> Load(const std::string& path, const char* panel) const;
    GameObject& Spawn(const std::string& path, const char* panel, Transform& parent) const;
    Transform& RequireRoot() const;
    template <typename I>
    I& Take(GameObject& object, const std::string& path, const char* panel) const;
    template <typename I>
    I& GetCached(Cached<I>& cache, const std::string& path, const char* panel);

    const Container& _container;
    const UIConfig& _uiConfig;
    Ref<GameObject> _root;
    Ref<GameObject> _safeArea;
    Cached<ITutorialUI> _tutorial;
    Cached<ILevelUI> _levelUI;
    Cached<IGameSettingsUI> _settings;
    Cached<IProgressBar> _progressBar;
    Cached<IRewardButton> _rewardButton;
    Cached<IHintCard> _hintCard;
    ShowRewardedVideo _showRewarded;
    Ref<ParticleSystem> _winParticles;
    float _scaleFactor = 1;
};

}  // namespace cascade
