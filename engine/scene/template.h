#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/quat.h"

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

    /// Adds the components and children to a fresh, still inactive object.
    virtual void Build(GameObject& object) const = 0;

private:
    std::string _name;
    bool _active = true;
};

/// A template built by a function.
class FunctionTemplate final : public Template {
public:
    using Builder = std::function<void(GameObject&)>;
    FunctionTemplate(std::string name, Builder builder) : Template(std::move(name)), _builder(std::move(builder)) {}
    void Build(GameObject& object) const override { _builder(object); }

private:
    Builder _builder;
};

/// A template whose builder reads editable data.
template <typename Data>
class DataTemplate final : public Template {
public:
    using Builder = std::function<void(GameObject&, const Data&)>;
    DataTemplate(std::string name, Data data, Builder builder)
        : Template(std::move(name)), _data(std::move(data)), _builder(std::move(builder)) {}

    Data& GetData() { return _data; }
    const Data& GetData() const { return _data; }
    void Build(GameObject& object) const override { _builder(object, _data); }

private:
    Data _data;
    Builder _builder;
};

/// A new object from the template in the active scene, under `parent` with the template's local
/// values. Components wake only once the whole object is built.
GameObject& Instantiate(const Template& source, Transform* parent = nullptr);
/// Likewise, placed at a world position and rotation.
GameObject& Instantiate(const Template& source, Vec3 position, Quat rotation, Transform* parent = nullptr);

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
