#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace cascade {

class Preferences;

/// Keeps the particle system on its object from emitting while the player has chosen reduced
/// motion: put on confetti and screen-filling bursts. Particles already flying finish; the
/// system still plays and ends as before, so whoever waits for it is not held up.
class MotionSensitiveParticles final : public Component {
protected:
    void Inject(const Services& services) override;

private:
    void Apply(bool reduced);

    Connection _motionChanged;
};

}  // namespace cascade
