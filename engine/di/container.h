#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/services.h"

namespace cascade {

class GameObject;
class Scene;
class Template;
class Transform;
struct BuildContext;

/// A binding that cannot be made: a type bound twice in one container, a binding after Start, a
/// service that needs itself to be created.
class BindingError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Does its work once every binding of its container is made (Container::Start).
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

/// Single instances by type. An instance is given, or created by the container on first request
/// (or at Start when bound eagerly) from a factory or from a constructor taking `const Services&`;
/// an interface may be bound to an implementation's instance. A lookup that finds nothing here
/// asks the parent, so a scene's container falls back to the application's. Start creates the
/// eager instances and then runs the initialisables (IInitializable, or a method named at
/// binding), each once, in binding order. A type that names `using AlsoBoundAs =
/// std::tuple<Interfaces...>` is also found under each of those interfaces wherever it is bound,
/// so that a lower layer can ask for an interface of it without every binding listing it.
class Container final : public Services {
public:
    template <typename T>
    using Factory = std::function<std::unique_ptr<T>(const Services&)>;

    /// Completes one binding: more types for the same instance, eager creation, a start call.
    template <typename T>
    class Binding {
    public:
        /// Also bound under `Interface` (a base of T): the same instance.
        template <typename Interface>
        Binding& As() {
            static_assert(std::is_base_of_v<Interface, T> || std::is_same_v<Interface, T>);
            _container->AddKey(typeid(Interface), TypeName(typeid(Interface)), _slot,
                               [](void* p) -> void* { return static_cast<Interface*>(static_cast<T*>(p)); });
            return *this;
        }
        /// Created at Start instead of on first request.
        Binding& NonLazy() {
            _container->_slots[_slot].eager = true;
            return *this;
        }
        /// `method` is called at Start, after every binding, in binding order.
        Binding& WithInitialize(void (T::*method)()) {
            _container->_slots[_slot].initialize = [method](void* p) { (static_cast<T*>(p)->*method)(); };
            return *this;
        }

    private:
        friend class Container;
        Binding(Container& container, size_t slot) : _container(&container), _slot(slot) {}
        Container* _container;
        size_t _slot;
    };

    /// `parent` answers what this container does not bind (nullptr: none); `scene` is where
    /// Instantiate puts objects that have no parent (a scene's container has its scene).
    explicit Container(std::string name, const Container* parent = nullptr, Scene* scene = nullptr);
    /// Destroys the instances it created or was given to own, newest first (the given ones last),
    /// except that an instance goes before every one it resolved while it was being created or
    /// initialised, so that its destructor may still use them.
    ~Container() override;
    Container(const Container&) = delete;  // bindings point back at their container
    Container& operator=(const Container&) = delete;

    /// The application-wide container that scenes fall back to, or nullptr; set by its owner.
    static Container* Application();
    static void SetApplication(Container* container);

    std::string Name() const override { return _name; }
    const Container* Parent() const { return _parent; }
    bool Started() const { return _started; }

    /// A given instance, not owned.
    template <typename T>
    Binding<T> BindInstance(T& instance) {
        return Add<T>(typeid(T), &instance, nullptr, nullptr);
    }
    /// A given instance, owned from now on.
    template <typename T>
    Binding<T> BindInstance(std::unique_ptr<T> instance) {
        T* raw = instance.get();
        return Add<T>(typeid(T), raw, OwnerOf(std::move(instance)), nullptr);
    }
    /// Created by the container from a constructor taking `const Services&`, or a default one.
    template <typename T>
    Binding<T> BindSingle() {
        return BindSingle<T>(DefaultFactory<T>());
    }
    template <typename T>
    Binding<T> BindSingle(Factory<T> factory) {
        return Add<T>(typeid(T), nullptr, nullptr, Erase(std::move(factory)));
    }
    /// `Interface` answered by a single `Impl` the container creates; Impl itself is not bound.
    template <typename Interface, typename Impl>
    Binding<Impl> BindInterface(Factory<Impl> factory = DefaultFactory<Impl>()) {
        static_assert(std::is_base_of_v<Interface, Impl>);
        Binding<Impl> binding(*this,
                              NewSlot(TypeName(typeid(Impl)), nullptr, nullptr, Erase(std::move(factory))));
        binding.template As<Interface>();
        return binding;
    }

    /// Creates the eager instances, then runs every initialisable, in binding order. Once.
    void Start();

    /// A build into `scene` whose components are injected from this container.
    BuildContext Context(Scene& scene) const;
    /// A new object from the template under `parent` (in the parent's scene), or at the root of
    /// this container's scene; every component of the build gets Inject with this container
    /// before it wakes. Without a parent or a scene it throws std::logic_error.
    GameObject& Instantiate(const Template& source, Transform* parent = nullptr) const;
    GameObject& Instantiate(const Template& source, Scene& scene, Transform* parent = nullptr) const;

protected:
    void* FindService(std::type_index type) const override;

private:
    struct Slot {
        std::string typeName;
        void* instance = nullptr;  // as the bound type
        std::shared_ptr<void> owner;
        std::function<std::shared_ptr<void>(const Services&, void*&)> create;
        std::function<void(void*)> initialize;
        bool eager = false;
        bool creating = false;
        std::vector<size_t> uses;  // slots it resolved while being created or initialised
    };
    struct Key {
        size_t slot;
        std::function<void*(void*)> cast;
    };

    template <typename T>
    static Factory<T> DefaultFactory() {
        if constexpr (std::is_constructible_v<T, const Services&>)
            return [](const Services& s) { return std::make_unique<T>(s); };
        else
            return [](const Services&) { return std::make_unique<T>(); };
    }
    template <typename T>
    static std::shared_ptr<void> OwnerOf(std::unique_ptr<T> instance) {
        return std::shared_ptr<void>(std::shared_ptr<T>(std::move(instance)));
    }
    template <typename T>
    static std::function<std::shared_ptr<void>(const Services&, void*&)> Erase(Factory<T> factory) {
        return [factory = std::move(factory)](const Services& s, void*& out) -> std::shared_ptr<void> {
            std::unique_ptr<T> made = factory(s);
            out = made.get();
            return OwnerOf(std::move(made));
        };
    }
    template <typename T>
    Binding<T> Add(const std::type_info& type, T* instance, std::shared_ptr<void> owner,
                   std::function<std::shared_ptr<void>(const Services&, void*&)> create) {
        Binding<T> binding(*this, NewSlot(TypeName(type), instance, std::move(owner), std::move(create)));
        binding.template As<T>();
        if constexpr (requires { typename T::AlsoBoundAs; })
            AlsoAs(binding, static_cast<typename T::AlsoBoundAs*>(nullptr));
        if constexpr (std::is_base_of_v<IInitializable, T>)
            _slots[binding._slot].initialize = [](void* p) { static_cast<T*>(p)->Initialize(); };
        return binding;
    }
    template <typename T, typename... Interfaces>
    static void AlsoAs(Binding<T>& binding, std::tuple<Interfaces...>*) {
        (binding.template As<Interfaces>(), ...);
    }
    size_t NewSlot(std::string typeName, void* instance, std::shared_ptr<void> owner,
                   std::function<std::shared_ptr<void>(const Services&, void*&)> create);
    void AddKey(std::type_index type, const std::string& typeName, size_t slot,
                std::function<void*(void*)> cast);
    void* Resolve(size_t slot) const;
    /// Marks `slot` as the one being created or initialised while it lives.
    class BuildingScope;

    std::string _name;
    const Container* _parent;
    Scene* _scene;
    // Mutable: instances are created on first request through the const lookup.
    mutable std::vector<Slot> _slots;
    std::unordered_map<std::type_index, Key> _keys;
    mutable std::vector<size_t> _created;   // slots in creation order
    mutable std::vector<size_t> _building;  // slots being created or initialised, innermost last
    bool _started = false;
};

}  // namespace cascade
