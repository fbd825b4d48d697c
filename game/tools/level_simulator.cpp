/*
 * Plays levels without a screen or a player, by raising swipes in code and running frames until
 * the board has settled. The constructor builds the whole game around one level, from effects and
 * pools to the entities manager and its swipe handler, and starts it. Play then raises one swipe,
 * listens to the manager's events and gathers what happened into a SimulatedSwipe. The random
 * state, the application container and the handler for unobserved errors are static, not part of a
 * simulator, so simulators alive at the same time share them.
 */
#include "game/tools/level_simulator.h"

#include "game/board/board_json.h"

#include <stdexcept>

#include "engine/app/frame_loop.h"
#include "engine/async/task.h"
#include "engine/core/random.h"
#include "engine/di/container.h"
#include "engine/haptics/haptics.h"
#include "engine/platform/headless_backend.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/board/entities_manager.h"
#include "game/board/swipe_handler_provider.h"
#include "game/construction/block_pool.h"
#include "game/construction/level_builder.h"
#include "game/construction/platform.h"
#include "game/construction/wall_pool.h"
#include "game/effects/effect_installer.h"
#include "game/effects/effect_library.h"
#include "game/effects/effect_manager.h"
#include "game/input/input.h"
#include "game/levels/settings.h"

namespace cascade {
namespace {
constexpr double kFrame = 1.0 / 60.0;
// A swipe that has not ended after a minute of game time never will.
constexpr int kFrameLimit = 60 * 60;

/// The swipes come from the simulator, nothing else.
class SimulatedInput final : public IInput {
public:
    std::vector<std::shared_ptr<IInputRestriction>>& Restrictions() override { return _restrictions; }
    void AddRestriction(std::shared_ptr<IInputRestriction> r) override {
        _restrictions.push_back(std::move(r));
    }

private:
    // Kept for whoever asks through the interface; Play raises Swiped without consulting this
    // list.
    std::vector<std::shared_ptr<IInputRestriction>> _restrictions;
};

}  // namespace

Json SimulatedSwipe::ToJson() const {
    Json line = Json::object();
    // Built as a one-character string, because a bare char would be stored in the JSON as a
    // number.
    line["swipe"] = std::string(1, LetterOfSwipe(direction));
    line["dropped"] = dropped;
    line["moved"] = moved;
    line["steps"] = steps;
    line["haptics"] = haptics;
    line["completed"] = completed;
    line["entities"] = entities;
    return line;
}

// Members are destroyed from the bottom up, so the provider, manager, builder and pools go before
// the input, settings, containers and scene they were built from. Keep anything new below what it
// uses.
struct LevelSimulator::World {
    World(const Level& toPlay, const EntitiesConfig& entities, const LevelsConfig& levels)
        : level(toPlay), entitiesConfig(entities), levelsConfig(levels) {}

    // Copies, so a caller may pass temporaries, as the model check does with its configs.
    Level level;
    EntitiesConfig entitiesConfig;
    LevelsConfig levelsConfig;
    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
    Container application{"application"};
    Container services{"scene 'Simulation'", &application, &scene};
    std::unique_ptr<Settings> settings = std::make_unique<Settings>();
    RecordingHaptics haptics;
    SimulatedInput input;
    std::unique_ptr<BlockPool> blockPool;
    std::unique_ptr<WallPool> wallPool;
    std::unique_ptr<LevelBuilder> builder;
    std::unique_ptr<EntitiesManager> manager;
    std::unique_ptr<SwipeHandlerProvider> provider;
};

LevelSimulator::LevelSimulator(const Level& level, const EntitiesConfig& entitiesConfig,
                               const LevelsConfig& levelsConfig, std::optional<int32_t> seed,
                               const Settings* settings)
    : _world(std::make_unique<World>(level, entitiesConfig, levelsConfig)) {
    World& w = *_world;
    // Has to happen before the pools and the builder are made, since they are given *w.settings
    // and replacing the object later would pull it from under them.
    if (settings) w.settings = settings->Clone();
    // Set before anything is built, so that draws made during construction replay too. Without a
    // seed the random state simply carries on from where it was.
    if (seed) Random::SetState(Random::StateFromSeed(*seed));
    RegisterEntityTemplates(w.entitiesConfig);
    effect_library::RegisterTemplates();
    Container::SetApplication(&w.application);
    EffectInstaller(effect_library::PoolTemplate()).InstallBindings(w.application, w.scene);
    w.application.Start();

    Camera& camera = w.scene.CreateObject("Main Camera").AddComponent<Camera>();
    camera.SetFieldOfView(60);
    camera.SetMain(true);
    const BuildContext context(w.scene, &w.services);
    // The application container is new, so the effect manager found here comes from the bindings
    // the installer made above.
    EffectManager& effectManager = w.application.Get<EffectManager>();
    w.blockPool = std::make_unique<BlockPool>(context, w.entitiesConfig, *w.settings, &effectManager);
    w.wallPool = std::make_unique<WallPool>(context, w.entitiesConfig, *w.settings);
    w.builder = std::make_unique<LevelBuilder>(*w.blockPool, *w.wallPool, w.entitiesConfig, *w.settings,
                                               w.levelsConfig, camera, &w.services);
    GameObject& platform = Instantiate(*MakePlatformTemplate(), context);
    // The builder gets its platform before Build is called below.
    w.builder->SetPlatform(*platform.GetComponent<Platform>());
    w.manager = std::make_unique<EntitiesManager>(w.input, w.haptics, w.entitiesConfig, *w.settings);
    // The provider below is handed this container, so the manager, the config and the builder are
    // bound before it is created.
    w.services.BindInstance(*w.manager);
    w.services.BindInstance(w.entitiesConfig);
    w.services.BindInstance(*w.builder);
    w.provider = std::make_unique<SwipeHandlerProvider>(w.services);

    BuiltLevel built = w.builder->Build(w.level);
    // As the game starts: the floor and the walls take the palette's environment.
    if (const auto& colors = w.settings->EnvironmentColors()) w.settings->EnvironmentChanged.Raise(*colors);
    w.manager->StartLevel(built, (*w.provider)[w.level]);
    // One frame passes before the constructor returns, so the first swipe does not meet a scene
    // that has yet to run.
    w.loop.RunFrames(1, kFrame);
}

LevelSimulator::~LevelSimulator() {
    // A simulator made later may have installed its own container, which has to stay. The check
    // runs before _world is destroyed, so the static pointer does not outlive the container it
    // points to.
    if (Container::Application() == &_world->application) Container::SetApplication(nullptr);
}

FrameLoop& LevelSimulator::Loop() const {
    return _world->loop;
}

Scene& LevelSimulator::GetScene() const {
    return _world->scene;
}

Json LevelSimulator::Entities() const {
    return BoardEntitiesJson(_world->manager->Entities());
}

// Blocks until the swipe has ended, an error has surfaced or the frame limit is reached. Events
// and haptics are gathered for this one swipe.
SimulatedSwipe LevelSimulator::Play(Int2 direction) {
    World& w = *_world;
    EntitiesManager::SwipeHandler* handler = w.manager->CurrentSwipeHandler();
    SimulatedSwipe swipe;
    swipe.direction = direction;
    // Read before the swipe is raised, because raising it can change the answer.
    swipe.dropped = handler->IsSwiping();
    w.haptics.Clear();
    bool ended = false;
    std::exception_ptr error;
    // Subscribed ahead of Raise, so that an event fired at once, inside that call, is not missed.
    Connection moved = w.manager->MovementCompleted.Subscribe([&] { swipe.moved = true; });
    Connection completed = w.manager->LevelCompleted.Subscribe([&](Color) { swipe.completed = true; });
    Connection ready = w.manager->ReadyToMove.Subscribe([&] { ended = true; });
    // Errors from tasks nobody awaits arrive here and end the loop below. The lambda writes to a
    // local of this call, so the previous handler is put back before the timeout throw and again
    // right after the loop.
    UnobservedErrors::Handler previous =
        UnobservedErrors::SetHandler([&](std::exception_ptr e) { error = e; });
    w.input.Swiped.Raise(direction);
    // A dropped swipe raises nothing: it has ended as soon as it was given.
    for (int frame = 0; !swipe.dropped && !ended && !error; ++frame) {
        // Frames 0 to 3599 are run, 60 seconds at 60 a second, and the next pass throws.
        if (frame == kFrameLimit) {
            UnobservedErrors::SetHandler(std::move(previous));
            throw std::runtime_error(std::string("the swipe ") + LetterOfSwipe(direction) +
                                     " had not ended after a minute of game time");
        }
        w.loop.RunFrames(1, kFrame);
    }
    UnobservedErrors::SetHandler(std::move(previous));
    if (error) std::rethrow_exception(error);
    // A dropped swipe keeps its 0 steps, as the handler did no work for it.
    if (!swipe.dropped) swipe.steps = handler->StepWaits();
    for (const RecordingHaptics::Pulse& pulse : w.haptics.Pulses()) swipe.haptics.push_back(pulse.power);
    swipe.entities = Entities();
    return swipe;
}

}  // namespace cascade
