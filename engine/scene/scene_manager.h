#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/task_scheduler.h"
#include "engine/core/event.h"
#include "engine/scene/scene.h"

namespace cascade {

class SceneLoadOperation;

/// Resumes once its scene load has activated; rethrows the load's error if building failed.
class SceneLoadWait final : public ScheduledWait {
public:
    SceneLoadWait(std::shared_ptr<const SceneLoadOperation> operation, const CancellationToken& token)
        : ScheduledWait(token), _operation(std::move(operation)) {}
    void await_resume();

protected:
    bool ReadyNow() override;
    bool Poll() override;

private:
    std::shared_ptr<const SceneLoadOperation> _operation;
};

/// One scene load: built in steps, one a frame, then activated when allowed.
class SceneLoadOperation {
public:
    const std::string& SceneName() const { return _name; }
    int BuildIndex() const { return _buildIndex; }
    /// 0.9 × the share of build steps done while building, 0.9 once built, 1 once activated.
    float Progress() const;
    /// While false, a built scene waits at 0.9; true by default.
    bool AllowSceneActivation() const { return _allowActivation; }
    void SetAllowSceneActivation(bool allow) { _allowActivation = allow; }
    /// Activated, or ended by a builder's error.
    bool IsDone() const { return _activated || _error; }
    bool IsActivated() const { return _activated; }
    /// The error a build step threw; the old scene then stays active.
    std::exception_ptr Error() const { return _error; }
    /// co_await op->Wait(ct): resumes in the update phase once the scene has activated.
    [[nodiscard]] SceneLoadWait Wait(const CancellationToken& token = {}) const;

private:
    friend class SceneManager;
    std::string _name;
    int _buildIndex = -1;
    std::vector<std::function<void(const BuildContext&)>> _steps;
    size_t _stepsDone = 0;
    std::unique_ptr<Scene> _scene;
    std::weak_ptr<const SceneLoadOperation> _self;
    std::exception_ptr _error;
    bool _allowActivation = true;
    bool _activated = false;
};

/// The scenes of the game by name and build index (the order they were registered in), the
/// active one, and one scene whose objects are kept across loads. Loads are queued and served
/// one at a time by Step(), which the frame loop calls at the start of every frame: a build
/// step of the first load in the queue, or its activation. Activation unloads the old scene
/// (its UnloadToken is cancelled, then its objects are disabled and destroyed), wakes the new
/// one (Awake and OnEnable; Start in the same frame's component phase) and restarts
/// Time::TimeSinceSceneLoad.
class SceneManager {
public:
    /// Builds a scene into the context's scene, which is the active one while it runs (so
    /// GameObject::Create puts objects there too). What a step makes is injected with the
    /// context's services at the step's end and wakes when the scene activates.
    using Builder = std::function<void(const BuildContext&)>;

    /// Starts with an empty active scene, named "" with build index -1.
    SceneManager();
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;  // owns the scenes that objects point back at
    SceneManager& operator=(const SceneManager&) = delete;

    /// The manager most recently created that still exists, or nullptr.
    static SceneManager* Main();

    /// Registers a scene built in one step; returns its build index.
    int Register(std::string name, Builder builder);
    /// Registers a scene built in several steps, one a frame; there must be at least one.
    int Register(std::string name, std::vector<Builder> steps);
    int SceneCount() const { return int(_entries.size()); }
    /// The build index of a registered scene, or -1.
    int BuildIndexOf(std::string_view name) const;

    /// Queues a load. An unknown name or index throws std::invalid_argument naming it.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    /// Builds the scene now and activates it at the start of the next frame, ahead of queued
    /// loads. For start-up and tools; a builder's error is thrown here.
    std::shared_ptr<SceneLoadOperation> LoadScene(std::string_view name);

    Scene& ActiveScene() const { return *_active; }
    const std::string& ActiveSceneName() const { return _activeName; }
    int ActiveSceneBuildIndex() const { return _activeIndex; }
    /// Holds the objects kept across loads; the frame loop runs it after the active scene.
    Scene& PersistentScene() const { return *_persistent; }
    /// Keeps the object's root (with its whole subtree) across scene loads. Kept from a scene
    /// that is still loading, it runs from the end of the build step (after Inject) on.
    void DontDestroyOnLoad(GameObject& object);
    /// The services every builder's context carries (nullptr: none); not owned.
    const Services* GetServices() const { return _services; }
    void SetServices(const Services* services) { _services = services; }
    /// Loads queued or in progress, the first one included.
    size_t PendingLoads() const { return _queue.size(); }

    /// Raised right after a scene activated, with its name.
    Event<Scene&, const std::string&> SceneLoaded;

    /// The loader's share of a frame; the frame loop calls it first thing in each frame.
    void Step();

private:
    struct Entry {
        std::string name;
        std::vector<Builder> steps;
    };
    std::shared_ptr<SceneLoadOperation> MakeOperation(int buildIndex);
    /// Runs the next build step; false when it threw (the load then ended with the error).
    bool RunStep(SceneLoadOperation& op);
    void Activate(SceneLoadOperation& op);

    std::vector<Entry> _entries;
    std::deque<std::shared_ptr<SceneLoadOperation>> _queue;
    std::unique_ptr<Scene> _persistent;
    std::unique_ptr<Scene> _active;
    std::string _activeName;
    int _activeIndex = -1;
    SceneManager* _previousMain = nullptr;
    const Services* _services = nullptr;
};

}  // namespace cascade
