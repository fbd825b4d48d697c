/*
 * Supplies the failure side of service lookup: readable type names, the text of a MissingService,
 * and a shared provider that finds nothing, so that Get() on it throws that error.
 */
#include "engine/scene/services.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace cascade {
namespace {

std::string Describe(const std::string& type, const std::string& provider, const std::string& user) {
    std::string text = type + " is not provided by " + provider;
    if (!user.empty()) text += " (asked for by " + user + ")";
    return text;
}

class NoServices final : public Services {
public:
    std::string Name() const override { return "no services (the build was given none)"; }

protected:
    void* FindService(std::type_index) const override { return nullptr; }
};

}  // namespace

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the raw type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// The base is initialized before the members, so Describe reads the strings before they are moved
// from.
MissingService::MissingService(std::string type, std::string provider, std::string user)
    : std::runtime_error(Describe(type, provider, user)),
      _type(std::move(type)),
      _provider(std::move(provider)),
      _user(std::move(user)) {}

const Services& Services::None() {
    static const NoServices none;
    return none;
}

}  // namespace cascade
