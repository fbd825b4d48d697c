/*
 * Creates the interface panels from templates and remembers the single ones while they are open.
 * SpawnRoot has to run first, because the getters need the root as a parent for whatever they
 * create. For a typical panel, Spawn instantiates the template through the container, Take finds
 * the panel's interface in the new object, and a Cached entry keeps the pointer, a watch on the
 * component's life and the Closed subscription that clears it. The rate panel and the debug window
 * are not remembered, so each call makes another.
 */
#include "game/ui/ui_factory.h"

#include "engine/di/container.h"
#include "engine/platform/screen.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_particle_renderer.h"
#include "game/levels/ui_config.h"
#include "game/ui/hint_card.h"
#include "game/ui/reward_button.h"
#include "game/ui/safe_area.h"

namespace cascade {
namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

UIFactory::UIFactory(const Container& container, const UIConfig& uiConfig)
    : _container(container), _uiConfig(uiConfig) {}

UIFactory::~UIFactory() = default;

std::shared_ptr<Template> UIFactory::Load(const std::string& path, const char* panel) const {
    std::shared_ptr<Template> source = Resources::Load(path);
    if (!source)
        throw UITemplateError(std::string("UI template ") + panel + ": nothing is registered at " +
                              Quoted(path));
    return source;
}

// Throws rather than returning null, so callers can use the result directly; a root that has since
// been destroyed counts as missing too.
Transform& UIFactory::RequireRoot() const {
    GameObject* root = _root.Get();
    if (!root) throw std::logic_error("UIFactory: the interface root is not there (SpawnRoot first)");
    return root->GetTransform();
}

GameObject& UIFactory::Spawn(const std::string& path, const char* panel, Transform& parent) const {
    std::shared_ptr<Template> source = Load(path, panel);
    return _container.Instantiate(*source, &parent);
}

template <typename I>
I& UIFactory::Take(GameObject& object, const std::string& path, const char* panel) const {
    I* found = object.GetComponentInChildren<I>(true);
    // The panel interfaces do not derive from Component, so this cross-cast is checked here; the
    // callers that watch the panel's life repeat it and dereference the result unchecked.
    if (!found || !dynamic_cast<Component*>(found)) {
        // The object is already under the root, so it is removed before the throw and a failed
        // request leaves no stray panel behind.
        Destroy(&object);
        throw UITemplateError(std::string("UI template ") + panel + " at " + Quoted(path) +
                              " has no component for its panel");
    }
    return *found;
}

template <typename I>
I& UIFactory::GetCached(Cached<I>& cache, const std::string& path, const char* panel) {
    // Get also checks the watch, so a panel destroyed without raising Closed is replaced here by a
    // new one.
    if (I* open = cache.Get()) return *open;
    GameObject& object = Spawn(path, panel, RequireRoot());
    I& created = Take<I>(object, path, panel);
    cache.panel = &created;
    cache.life = dynamic_cast<Component*>(&created)->Watch();
    // The handler holds a reference to the cache, which must therefore be a member of the factory
    // and not a local. Reset leaves the connection itself alone, so the handler does not drop it
    // while running; the next panel's subscription replaces it.
    cache.closed = created.Closed.Subscribe([&cache] { cache.Reset(); });
    return created;
}

void UIFactory::SpawnRoot() {
    if (_root) return;
    std::shared_ptr<Template> source = Load(_uiConfig.Root(), "Root");
    GameObject& root = _container.Instantiate(*source);
    _root = Ref<GameObject>(root);
    // A screen 1480 high gives 1480 / 2960 = 0.5. The factor is measured once here and reused for
    // the win particles, so a later change of screen height does not alter it.
    _scaleFactor = float(Screen::Height()) / kReferenceHeight;
    if (auto* scaler = root.GetComponent<CanvasScaler>()) {
        scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
        scaler->SetScaleFactor(_scaleFactor);
    }
    if (auto* canvas = root.GetComponent<Canvas>()) canvas->Refresh();
    if (auto* safeArea = root.GetComponentInChildren<SafeArea>(true))
        _safeArea = Ref<GameObject>(safeArea->GetGameObject());
}

Transform* UIFactory::Root() const {
    GameObject* root = _root.Get();
    return root ? &root->GetTransform() : nullptr;
}

Transform* UIFactory::SafeAreaTransform() const {
    GameObject* safeArea = _safeArea.Get();
    return safeArea ? &safeArea->GetTransform() : nullptr;
}

ITutorialUI& UIFactory::GetTutorial(Int2 swipe) {
    if (ITutorialUI* open = _tutorial.Get()) {
        // An open hand is turned to the new swipe, where GetCached would return it still showing
        // the old one.
        open->Show(swipe);
        return *open;
    }
    const std::string& path = _uiConfig.TutorialUI();
    GameObject& object = Spawn(path, "TutorialUI", RequireRoot());
    ITutorialUI& created = Take<ITutorialUI>(object, path, "TutorialUI");
    _tutorial.panel = &created;
    _tutorial.life = dynamic_cast<Component*>(&created)->Watch();
    created.Show(swipe);
    _tutorial.closed = created.Closed.Subscribe([this] { _tutorial.Reset(); });
    return created;
}

ILevelUI& UIFactory::GetLevelUI() {
    return GetCached(_levelUI, _uiConfig.LevelUI(), "LevelUI");
}

IGameSettingsUI& UIFactory::GetSettings() {
    return GetCached(_settings, _uiConfig.GameSettingsUI(), "GameSettingsUI");
}

IProgressBar& UIFactory::GetProgressBar() {
    return GetCached(_progressBar, _uiConfig.ProgressBar(), "ProgressBar");
}

IRewardButton& UIFactory::GetRewardButton() {
    IRewardButton& button = GetCached(_rewardButton, _uiConfig.RewardButton(), "RewardButton");
    // Applied on every call, not just at creation, so a button opened before SetShowRewarded
    // receives the callback the next time it is asked for. An empty callback leaves the button's
    // own in place.
    if (auto* reward = dynamic_cast<RewardButton*>(&button); reward && _showRewarded)
        reward->showRewarded = _showRewarded;
    return button;
}

IHintCard* UIFactory::GetHintCard(const std::string& text) {
    IHintCard* card = _hintCard.Get();
    if (!card) {
        // The card's look is the game's own, not a configured template.
        GameObject& object = _container.Instantiate(*hint_card::Template(), &RequireRoot());
        card = &Take<IHintCard>(object, "HintCard", "HintCard");
        // The same bookkeeping as in GetCached, written out because the template comes from code
        // and not from a configured path.
        _hintCard.panel = card;
        _hintCard.life = dynamic_cast<Component*>(card)->Watch();
        _hintCard.closed = card->Closed.Subscribe([this] { _hintCard.Reset(); });
    }
    card->Show(text);
    return card;
}

IRateUsUI& UIFactory::GetRateUs() {
    const std::string& path = _uiConfig.RateUsUI();
    return Take<IRateUsUI>(Spawn(path, "RateUsUI", RequireRoot()), path, "RateUsUI");
}

void UIFactory::GetDebugWindow() {
    Spawn(_uiConfig.DebugWindowUI(), "DebugWindowUI", RequireRoot());
}

ParticleSystem& UIFactory::GetWinParticles() {
    if (ParticleSystem* open = _winParticles.Get()) return *open;
    // A root without a SafeArea still gets its particles, placed directly under the root.
    Transform* parent = SafeAreaTransform();
    if (!parent) parent = &RequireRoot();
    const std::string& path = _uiConfig.WinParticles();
    GameObject& object = Spawn(path, "WinParticles", *parent);
    // The particles follow the interface scale: a factor of 0.5 gives a renderer scale of 50.
    for (UIParticleRenderer* renderer : object.GetComponentsInChildren<UIParticleRenderer>(true))
        renderer->SetScale(_scaleFactor * 100);
    auto* system = object.GetComponent<ParticleSystem>();
    if (!system) {
        Destroy(&object);
        throw UITemplateError("UI template WinParticles at " + Quoted(path) +
                              " has no particle system on its root");
    }
    _winParticles = Ref<ParticleSystem>(system);
    return *system;
}

}  // namespace cascade
