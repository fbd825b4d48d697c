#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/int2.h"
#include "engine/core/vector.h"
#include "game/input/input_restriction.h"

namespace cascade {

class Camera;

/// The swipe input of the game: turns drags into grid directions and raises them, unless a
/// registered restriction vetoes them.
class IInput {
public:
    virtual ~IInput() = default;

    /// Up (0, 1), right (1, 0), down (0, −1) or left (−1, 0); never (0, 0).
    Event<Int2> Swiped;

    /// The game's main camera, given at construction; the input itself does not use it.
    virtual Camera* MainCamera() const = 0;
    virtual void SetMainCamera(Camera* camera) = 0;
    /// The registered restrictions in ascending priority. A user removes its restriction by
    /// erasing it from this list (or with RemoveRestriction).
    virtual std::vector<std::shared_ptr<IInputRestriction>>& Restrictions() = 0;
    /// Whether the finger (or the button) is down now.
    virtual bool HasInput() const = 0;
    /// Where the input is now, in screen pixels.
    virtual Vec2 ScreenPosition() const = 0;
    /// Registers a restriction and sorts the list by priority.
    virtual void AddRestriction(std::shared_ptr<IInputRestriction> restriction) = 0;

    /// Erases every registration of the restriction; true when there was one.
    bool RemoveRestriction(const IInputRestriction* restriction) {
        return std::erase_if(Restrictions(), [&](const auto& r) { return r.get() == restriction; }) > 0;
    }
};

}  // namespace cascade
