/*
 * Builds registered scenes step by step beside the running one, then swaps the finished scene in.
 * A load is an operation object shared by the queue and the caller; Step() takes the front one and
 * either runs its next build step or activates it. RunStep brings the operation closer to a built
 * scene or stores its error, and Activate moves that scene into the manager. Both switch the
 * global Scene::Active(), which decides where new objects land.
 */
#include "engine/scene/scene_manager.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace cascade {
namespace {
SceneManager* gMain = nullptr;

// The exception can only be inspected by rethrowing it, so `error` must not be null: rethrowing a
// null pointer is undefined.
std::string Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}
}  // namespace

// ---- SceneLoadOperation ----------------------------------------------------------------------

float SceneLoadOperation::Progress() const {
    if (_activated) return 1.0f;
    // Keeps the division below from dividing by zero. With 2 of 4 steps done it gives 0.9 * 2 / 4
    // = 0.45.
    if (_steps.empty()) return 0.9f;
    return 0.9f * float(_stepsDone) / float(_steps.size());
}

// Locking _self, which MakeOperation sets, makes the wait a co-owner, so the caller may drop its
// own pointer meanwhile.
SceneLoadWait SceneLoadOperation::Wait(const CancellationToken& token) const {
    return SceneLoadWait(_self.lock(), token);
}

bool SceneLoadWait::ReadyNow() {
    return _operation->IsDone();
}
bool SceneLoadWait::Poll() {
    return _operation->IsDone();
}

void SceneLoadWait::await_resume() {
    // An exception from the base call takes precedence over the load's error. IsDone() is also
    // true after a failed build, hence the check below.
    ScheduledWait::await_resume();
    if (_operation->Error()) std::rethrow_exception(_operation->Error());
}

// ---- SceneManager ----------------------------------------------------------------------------

SceneManager::SceneManager() : _previousMain(gMain) {
    _persistent = std::make_unique<Scene>();
    _active = std::make_unique<Scene>();  // the newest, so the active one
    gMain = this;
}

SceneManager::~SceneManager() {
    // Half-built scenes go first (their objects never woke), even if someone keeps the operation.
    for (auto& op : _queue) op->_scene.reset();
    _queue.clear();
    _active.reset();
    _persistent.reset();
    if (gMain == this) gMain = _previousMain;
}

SceneManager* SceneManager::Main() {
    return gMain;
}

int SceneManager::Register(std::string name, Builder builder) {
    std::vector<Builder> steps;
    steps.push_back(std::move(builder));
    return Register(std::move(name), std::move(steps));
}

int SceneManager::Register(std::string name, std::vector<Builder> steps) {
    if (name.empty()) throw std::invalid_argument("a scene needs a name");
    if (BuildIndexOf(name) >= 0) throw std::invalid_argument("scene \"" + name + "\" is registered twice");
    if (steps.empty()) throw std::invalid_argument("scene \"" + name + "\" has no build step");
    _entries.push_back({std::move(name), std::move(steps)});
    return int(_entries.size()) - 1;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].name == name) return int(i);
    return -1;
}

std::shared_ptr<SceneLoadOperation> SceneManager::MakeOperation(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount())
        throw std::invalid_argument("no scene with build index " + std::to_string(buildIndex) + " (" +
                                    std::to_string(SceneCount()) + " registered)");
    auto op = std::make_shared<SceneLoadOperation>();
    op->_name = _entries[size_t(buildIndex)].name;
    op->_buildIndex = buildIndex;
    // A copy, so the load doesn't depend on _entries, which may reallocate as scenes are
    // registered.
    op->_steps = _entries[size_t(buildIndex)].steps;
    op->_self = op;
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) throw std::invalid_argument("no scene named \"" + std::string(name) + "\" is registered");
    return LoadSceneAsync(index);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = MakeOperation(buildIndex);
    _queue.push_back(op);
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) throw std::invalid_argument("no scene named \"" + std::string(name) + "\" is registered");
    auto op = MakeOperation(index);
    // Runs all the steps within this call and throws before the operation is queued. A partly
    // built load at the front keeps its step count and resumes later.
    while (op->_stepsDone < op->_steps.size())
        if (!RunStep(*op)) std::rethrow_exception(op->_error);
    _queue.push_front(op);
    return op;
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    Transform* root = &object.GetTransform();
    while (root->Parent()) root = root->Parent();
    GameObject& top = root->GetGameObject();
    if (top.Destroyed()) return;
    _persistent->Adopt(top);
}

bool SceneManager::RunStep(SceneLoadOperation& op) {
    Scene* previous = Scene::Active();
    if (!op._scene) {
        op._scene = std::make_unique<Scene>();
        op._scene->_loading = true;
    }
    Scene::SetActive(op._scene.get());
    try {
        BuildContext context(*op._scene, _services);
        // Scoped to the try block, so it is gone before the handler frees the scene it was given.
        Construction build(*op._scene);
        op._steps[op._stepsDone](context);
        build.Finish(context.GetServices());
        op._scene->DestroyPending();
    } catch (...) {
        op._error = std::current_exception();
        // Restored before the reset, so the active scene isn't left pointing at a freed one.
        Scene::SetActive(previous);
        op._scene.reset();  // nothing in it ever woke, so it goes without callbacks
        Log::Error("scene \"", op._name, "\" failed to load: ", Describe(op._error));
        return false;
    }
    Scene::SetActive(previous);
    ++op._stepsDone;
    if (op._stepsDone == op._steps.size()) Log::Debug("Scene \"", op._name, "\" built");
    return true;
}

void SceneManager::Activate(SceneLoadOperation& op) {
    // Objects the old scene creates while it goes land in the new one, which then wakes them.
    Scene::SetActive(op._scene.get());
    std::unique_ptr<Scene> old = std::move(_active);
    // Moved in before the old scene is freed, so callbacks during the teardown already get the new
    // scene, name and index from the manager.
    _active = std::move(op._scene);
    _activeName = op._name;
    _activeIndex = op._buildIndex;
    old.reset();
    _active->Wake();
    Time::MarkSceneLoaded();
    op._activated = true;
    SceneLoaded.Raise(*_active, _activeName);
}

void SceneManager::Step() {
    if (_queue.empty()) return;
    // A copy, because popping the queue may drop the last other owner while the operation is still
    // in use.
    std::shared_ptr<SceneLoadOperation> op = _queue.front();
    if (op->_stepsDone < op->_steps.size()) {
        if (!RunStep(*op)) _queue.pop_front();
        // Activation waits for a later call: a load of 3 steps needs 3 calls to build and a fourth
        // to activate.
        return;
    }
    // A load held back stays at the front, so those queued behind it wait too.
    if (!op->_allowActivation) return;
    // Popped before activating, so a callback that puts another load at the front can't get that
    // one removed instead.
    _queue.pop_front();
    Activate(*op);
}

}  // namespace cascade
