#pragma once

// The swipe input of the game's tests: the test raises Swiped itself, and the restrictions are
// kept the way the real input keeps them.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/int2.h"
#include "game/input/input.h"
#include "game/input/input_restriction.h"

namespace cascade::testing_support {

class TestInput final : public IInput {
public:
    std::vector<std::shared_ptr<IInputRestriction>>& Restrictions() override { return _restrictions; }
    /// In ascending priority, equal priorities in the order of registration, as SwipeInput does.
    void AddRestriction(std::shared_ptr<IInputRestriction> restriction) override {
        _restrictions.push_back(std::move(restriction));
        std::stable_sort(_restrictions.begin(), _restrictions.end(),
                         [](const auto& a, const auto& b) { return a->Priority() < b->Priority(); });
    }
    /// Whether a swipe would pass every restriction.
    bool Allows(Int2 swipe) const {
        for (const auto& r : _restrictions)
            if (!r->Validate(swipe)) return false;
        return true;
    }

private:
    std::vector<std::shared_ptr<IInputRestriction>> _restrictions;
};

}  // namespace cascade::testing_support
