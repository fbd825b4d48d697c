#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/quat.h"
#include "engine/scene/services.h"

namespace cascade {

class GameObject;
class Transform;

/// A recipe for scene objects ("prefab"): a name, data and a builder. Instantiate makes a new
/// object from it; changing a template's data changes every later copy.
class Template {
public:
    explicit Template(std::string name) : _name(std::move(name)) {}
    virtual ~Template() = default;
    Template(const Template&) = delete;  // shared by pointer; a copy would split later edits
    Template& operator=(const Template&) = delete;

    const std::string& Name() const { return _name; }
    /// Whether copies start active (their components then wake as soon as they are built).
    bool ActiveOnInstantiate() const { return _active; }
    void SetActiveOnInstantiate(bool active) { _active = active; }

    /// Adds the components and children to a fresh object under construction: nothing of it
    /// wakes until the build is over. `context` is the scene it is in and the services its
    /// components will be injected with; a builder instantiating more templates passes it on.
    virtual void Build(GameObject& object, const BuildContext& context) const = 0;

private:
    std::string _name;
    bool _active = true;
};

/// A template built by a function taking (GameObject&, const BuildContext&), or only the object
/// when it needs no context.
class FunctionTemplate final : public Template {
public:
    using Builder = std::function<void(GameObject&, const BuildContext&)>;
    template <typename F>
    FunctionTemplate(std::string name, F builder)
        : Template(std::move(name)), _builder(Adapt(std::move(builder))) {}
    void Build(GameObject& object, const BuildContext& context) const override { _builder(object, context); }

private:
    template <typename F>
    static Builder Adapt(F builder) {
        if constexpr (std::is_invocable_v<F&, GameObject&, const BuildContext&>)
            return builder;
        else
            return [builder = std::move(builder)](GameObject& o, const BuildContext&) { builder(o); };
    }
    Builder _builder;
};

/// A template whose builder reads editable data: (GameObject&, const Data&, const BuildContext&),
/// or without the context.
template <typename Data>
class DataTemplate final : public Template {
public:
    using Builder = std::function<void(GameObject&, const Data&, const BuildContext&)>;
    template <typename F>
    DataTemplate(std::string name, Data data, F builder)
        : Template(std::move(name)), _data(std::move(data)), _builder(Adapt(std::move(builder))) {}

    Data& GetData() { return _data; }
    const Data& GetData() const { return _data; }
    void Build(GameObject& object, const BuildContext& context) const override {
        _builder(object, _data, context);
    }

private:
    template <typename F>
    static Builder Adapt(F builder) {
        if constexpr (std::is_invocable_v<F&, GameObject&, const Data&, const BuildContext&>)
            return builder;
        else
            return [builder = std::move(builder)](GameObject& o, const Data& d, const BuildContext&) {
                builder(o, d);
            };
    }
    Data _data;
    Builder _builder;
};

/// A new object from the template, under `parent` with the template's local values. It goes into
/// the context's scene, or the parent's when there is one (an object lives in its parent's
/// scene). Build runs first; then every component the build made, of this object, its children
/// and anything else it created, gets Inject with the context's services, in hierarchy order;
/// then they wake (Awake, OnEnable). If Build or an Inject throws, nothing of the build stays and
/// no component callback has run; the error reaches the caller.
GameObject& Instantiate(const Template& source, const BuildContext& context, Transform* parent = nullptr);
/// Likewise, placed at a world position and rotation.
GameObject& Instantiate(const Template& source, const BuildContext& context, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);

/// Templates by path, like "Prefabs/Effects/Pop".
class Resources {
public:
    static void Register(const std::string& path, std::shared_ptr<Template> source);
    static void Unregister(const std::string& path);
    static void Clear();
    /// nullptr when nothing is registered under the path.
    static std::shared_ptr<Template> Load(const std::string& path);
    template <typename T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(path));
    }
};

}  // namespace cascade
