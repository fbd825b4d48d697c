#pragma once

#include <cstdint>

#include "engine/core/int2.h"

namespace cascade {

/// A veto on swipes, registered with IInput::AddRestriction while it should hold.
class IInputRestriction {
public:
    virtual ~IInputRestriction() = default;
    /// True when the swipe (a grid direction) may pass.
    virtual bool Validate(Int2 swipe) = 0;
    /// Restrictions are asked in ascending priority.
    virtual int32_t Priority() const = 0;
};

/// Blocks every swipe while it is registered (a restart, an open panel).
class InputLock final : public IInputRestriction {
public:
    bool Validate(Int2) override { return false; }
    int32_t Priority() const override { return 0; }
};

}  // namespace cascade
