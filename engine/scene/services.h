#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace cascade {

class Scene;

/// The readable name of a type, like "cascade::EffectManager".
std::string TypeName(const std::type_info& type);

/// A service was asked for that nothing provides.
class MissingService : public std::runtime_error {
public:
    /// `type` is the service's type name, `provider` the Services' Name(), `user` what asked.
    MissingService(std::string type, std::string provider, std::string user = {});
    const std::string& Type() const { return _type; }
    const std::string& Provider() const { return _provider; }
    /// What asked for it ("cascade::Pop on 'Pop'"), when known.
    const std::string& User() const { return _user; }

private:
    std::string _type;
    std::string _provider;
    std::string _user;
};

/// What a built object may ask for, by type. The injection container implements it.
class Services {
public:
    virtual ~Services() = default;

    /// The service bound to T; throws MissingService naming T and Name() when there is none.
    template <typename T>
    T& Get() const {
        if (T* found = Find<T>()) return *found;
        throw MissingService(TypeName(typeid(T)), Name());
    }
    /// The service bound to T, or nullptr.
    template <typename T>
    T* Find() const {
        return static_cast<T*>(FindService(std::type_index(typeid(T))));
    }
    /// Who provides these, for errors: "scene 'Game'", "application".
    virtual std::string Name() const = 0;

    /// Provides nothing: what a build without services hands its components.
    static const Services& None();

protected:
    /// The T* bound to the type T, as void*, or nullptr.
    virtual void* FindService(std::type_index type) const = 0;
};

/// What a build is given: the scene its objects go into and the services their components may
/// use. Templates, scene builders and Instantiate take one.
struct BuildContext {
    BuildContext(Scene& scene, const Services* services = nullptr) : scene(scene), services(services) {}

    /// The services, or Services::None() when the context has none.
    const Services& GetServices() const { return services ? *services : Services::None(); }

    Scene& scene;
    const Services* services = nullptr;
};

}  // namespace cascade
