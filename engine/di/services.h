#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>

namespace cascade {

/// The readable name of a type, for messages ("cascade::EffectManager").
std::string TypeName(std::type_index type);

/// A lookup by type that found nothing; names the type and where it was looked for.
class MissingService : public std::runtime_error {
public:
    MissingService(std::type_index type, const std::string& where);
    std::type_index Type() const { return _type; }

private:
    std::type_index _type;
};

/// What a built object may ask for, by type. The injection container implements it.
class Services {
public:
    virtual ~Services() = default;
    /// The bound instance; throws MissingService naming the type and Name().
    template <typename T>
    T& Get() const {
        if (T* found = Find<T>()) return *found;
        throw MissingService(typeid(T), Name());
    }
    /// nullptr when nothing is bound.
    template <typename T>
    T* Find() const {
        return static_cast<T*>(FindService(typeid(T)));
    }
    /// "scene 'Game'", "application" ... for errors.
    virtual std::string Name() const = 0;

protected:
    /// The instance bound to `type`, already converted to that type, or nullptr.
    virtual void* FindService(std::type_index type) const = 0;
};

/// A component that takes collaborators from the container that instantiates its object, before
/// its first frame. It calls its own typed Construct(...) from Inject.
class Injectable {
public:
    virtual ~Injectable() = default;
    virtual void Inject(const Services& services) = 0;
};

}  // namespace cascade
