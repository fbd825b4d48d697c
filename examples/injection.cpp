// Injection: an application-wide container beside a scene's, a service created by the container
// with its collaborators, an initialisable that runs once all bindings are made, and a template
// whose components receive their collaborators through Construct before their first frame.
// Run with --headless (or without arguments): it prints what each part received and checks it.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/di/container.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"

using namespace cascade;

namespace {

// Lives for the whole run: bound in the application's container.
class Scores {
public:
    int best = 120;
};

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual std::string Greet(const std::string& who) const = 0;
};

// Created by the scene's container, which hands it what it asks for in its constructor.
class Greeter final : public IGreeter {
public:
    explicit Greeter(const Services& services) : _scores(services.Get<Scores>()) {}
    std::string Greet(const std::string& who) const override {
        return "hello " + who + ", best " + std::to_string(_scores.best);
    }

private:
    Scores& _scores;
};

// Runs once every binding of the scene exists, as a scene's installer does.
class Installer final : public IInitializable {
public:
    explicit Installer(const Services& services) : _services(services) {}
    void Initialize() override {
        std::printf("installer: %s\n", _services.Get<IGreeter>().Greet("scene").c_str());
    }

private:
    const Services& _services;
};

// Declares what it needs in its own Construct; Inject only fetches it.
class Banner final : public Component {
public:
    void Construct(IGreeter& greeter, Scores& scores) {
        _greeter = &greeter;
        _scores = &scores;
    }
    bool ReadyAtAwake() const { return _readyAtAwake; }

protected:
    void Inject(const Services& services) override {
        Construct(services.Get<IGreeter>(), services.Get<Scores>());
    }
    void Awake() override {
        _readyAtAwake = _greeter && _scores;
        std::printf("banner on %s: %s\n", GetGameObject().Name().c_str(), _greeter->Greet("banner").c_str());
    }

private:
    IGreeter* _greeter = nullptr;
    Scores* _scores = nullptr;
    bool _readyAtAwake = false;
};

}  // namespace

int main() {
    Container application("application");
    application.BindInstance(std::make_unique<Scores>());
    application.Start();

    Scene scene;
    Container game("scene 'Game'", &application, &scene);
    game.BindSingle<Installer>();  // bound first, it still sees every later binding
    game.BindInterface<IGreeter, Greeter>();
    game.Start();

    FunctionTemplate hud("Hud", [](GameObject& root) {
        root.AddComponent<Banner>();
        GameObject::Create("Caption", &root.GetTransform()).AddComponent<Banner>();
    });
    GameObject& object = game.Instantiate(hud);
    int ready = 0;
    for (Banner* b : object.GetComponentsInChildren<Banner>()) ready += b->ReadyAtAwake();

    bool refused = false;
    try {
        game.Get<std::string>();
    } catch (const MissingService& e) {
        std::printf("as expected: %s\n", e.what());
        refused = true;
    }
    return ready == 2 && refused ? 0 : 1;
}
