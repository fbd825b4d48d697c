#include "engine/haptics/haptics.h"

#include <algorithm>

namespace cascade {

std::vector<int> RecordingHaptics::Felt() const {
    std::vector<int> felt;
    for (const Pulse& p : _pulses)
        if (p.enabled && p.power >= 1) felt.push_back(p.power);
    return felt;
}

PulseShape ShapeOf(int power) {
    if (power < 1) return {};
    // A light tap for one merge, firmer and a little longer for each further one, capped.
    int extra = std::min(power - 1, 5);
    return {std::min(1.0f, 0.35f + 0.13f * float(extra)), 30 + 15 * extra};
}

}  // namespace cascade
