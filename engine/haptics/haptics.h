#pragma once

#include <vector>

namespace cascade {

/// Vibration as the game asks for it: a switch, and pulses whose strength grows with the power.
class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    /// One pulse; powers below 1 and pulses while switched off are ignored.
    virtual void Feedback(int power) = 0;
};

/// Remembers every pulse asked for, for tests.
class RecordingHaptics final : public IHaptics {
public:
    struct Pulse {
        int power;
        bool enabled;  ///< whether haptics were on when it was asked for
        bool operator==(const Pulse&) const = default;
    };

    bool Enabled() const override { return _enabled; }
    void SetEnabled(bool enabled) override { _enabled = enabled; }
    void Feedback(int power) override { _pulses.push_back({power, _enabled}); }

    /// Every call, switched on or not.
    const std::vector<Pulse>& Pulses() const { return _pulses; }
    /// The powers of the calls made while switched on: what the player would have felt.
    std::vector<int> Felt() const;
    void Clear() { _pulses.clear(); }

private:
    bool _enabled = true;
    std::vector<Pulse> _pulses;
};

/// The strength (0..1) and length (ms) of a pulse of a power, shared by the implementations.
struct PulseShape {
    float strength = 0;
    int milliseconds = 0;
};
PulseShape ShapeOf(int power);

}  // namespace cascade
