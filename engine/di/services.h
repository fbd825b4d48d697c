#pragma once

#include <string>
#include <typeindex>

#include "engine/scene/services.h"

namespace cascade {

/// The readable name of a type held as an index.
std::string TypeName(std::type_index type);

/// A component that takes collaborators from the container that instantiates its object, before
/// its first frame. It calls its own typed Construct(...) from Inject.
class Injectable {
public:
    virtual ~Injectable() = default;
    virtual void Inject(const Services& services) = 0;
};

}  // namespace cascade
