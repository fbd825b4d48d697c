#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/mat4.h"
#include "engine/render/effect_mesh.h"
#include "engine/render/min_max_curve.h"
#include "engine/render/renderer.h"

namespace cascade {

/// Emits, moves and fades particles. A system plays for its duration (or loops), emitting at a
/// rate and in bursts after a start delay; each particle lives for its start lifetime. Particle
/// systems on child objects are its child systems: Play, Stop, Clear and IsAlive reach them too
/// unless told otherwise. Random draws come from the global Random, so a seeded state gives the
/// same particles every time.
///
/// States: stopped; playing (emitting, or no longer emitting while particles are alive: IsPlaying
/// stays true until the last one dies); paused. A system that ends runs its stop action; one that
/// disables or destroys the object waits until the child systems are done as well.
///
/// In the world the particles are drawn as quads facing the camera, each sorted by its depth;
/// inside the interface a UIParticleRenderer on the same object draws them instead.
class ParticleSystem final : public cascade::Renderer {
public:
    enum class SimulationSpace { Local, World };
    /// Hierarchy: the whole chain of parents scales the particles; Local: only the own scale.
    enum class ScalingMode { Hierarchy, Local };
    enum class StopAction { None, Disable, Destroy, Callback };
    enum class StopBehavior { StopEmittingAndClear, StopEmitting };
    enum class ShapeType { Point, Sphere, Hemisphere, Cone, Circle, Box };

    struct MainModule {
        float duration = 1;
        bool loop = false;
        MinMaxCurve startDelay = 0;
        MinMaxCurve startLifetime = 1;  ///< seconds
        MinMaxCurve startSpeed = 1;     ///< units per second
        MinMaxCurve startSize = 0.2f;   ///< units
        MinMaxCurve startRotation = 0;  ///< degrees
        /// Constant, random between two colours, or a gradient over the system's duration.
        MinMaxGradient startColor;
        /// Multiplies the world's gravity, 9.81 units/s² downwards.
        MinMaxCurve gravityModifier = 0;
        SimulationSpace simulationSpace = SimulationSpace::Local;
        ScalingMode scalingMode = ScalingMode::Local;
        bool playOnAwake = true;
        int maxParticles = 1000;
        StopAction stopAction = StopAction::None;
        /// Real time instead of game time (effects in a paused interface).
        bool useUnscaledTime = false;
        float simulationSpeed = 1;
    };

    struct Burst {
        float time = 0;          ///< seconds into each cycle of the system
        MinMaxCurve count = 10;  ///< particles per burst (rounded)
        int cycleCount = 1;      ///< repeats of the burst
        float repeatInterval = 0.1f;
        float probability = 1;  ///< chance that a burst fires at all
    };

    struct EmissionModule {
        bool enabled = true;
        /// Particles per second, over the normalised time of the system's cycle.
        MinMaxCurve rateOverTime = 10;
        std::vector<Burst> bursts;
    };

    struct ShapeModule {
        bool enabled = true;
        ShapeType shapeType = ShapeType::Cone;
        float radius = 1;
        float angle = 25;           ///< cone: half the opening, degrees
        float arc = 360;            ///< circle, cone and sphere bases: degrees of the full turn used
        float radiusThickness = 1;  ///< 0 emits from the surface, 1 from the whole volume
        Vec3 boxSize{1, 1, 1};
        Vec3 position{};
        Vec3 rotation{};  ///< Euler degrees of the shape inside the system's space
        /// Blends each direction towards a random one (0: the shape's own direction).
        float randomDirectionAmount = 0;
    };

    struct VelocityOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve x = 0, y = 0, z = 0;
        SimulationSpace space = SimulationSpace::Local;
    };

    /// Slows particles down: speed decays as e^(-drag * seconds).
    struct LimitVelocityOverLifetimeModule {
        bool enabled = false;
        float drag = 0;
    };

    struct SizeOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve size = 1;  ///< multiplies the start size
    };

    struct ColorOverLifetimeModule {
        bool enabled = false;
        MinMaxGradient color;  ///< multiplies the start colour
    };

    struct RotationOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve angularVelocity = 0;  ///< degrees per second
    };

    /// How particles look; the sorting order and depth bias are the Renderer's own.
    struct RendererModule {
        bool enabled = true;
        TexturePtr texture;  ///< none: a soft round dot
        BlendMode blend = BlendMode::Alpha;
    };

    struct Particle {
        Vec3 position;  ///< in the simulation space
        Vec3 velocity;
        float startLifetime = 1;
        float remainingLifetime = 1;
        float startSize = 1;
        float rotation = 0;  ///< degrees
        float angularVelocity = 0;
        Color startColor;
        float randomValue = 0;  ///< this particle's blend for random curves

        float NormalizedAge() const {
            return startLifetime > 0 ? 1.0f - remainingLifetime / startLifetime : 1.0f;
        }
    };

    /// Raised when the system stops by itself and its stop action is Callback.
    Event<ParticleSystem&> Stopped;

    MainModule& Main() { return _main; }
    const MainModule& Main() const { return _main; }
    EmissionModule& Emission() { return _emission; }
    const EmissionModule& Emission() const { return _emission; }
    ShapeModule& Shape() { return _shape; }
    const ShapeModule& Shape() const { return _shape; }
    VelocityOverLifetimeModule& VelocityOverLifetime() { return _velocity; }
    LimitVelocityOverLifetimeModule& LimitVelocityOverLifetime() { return _limitVelocity; }
    SizeOverLifetimeModule& SizeOverLifetime() { return _size; }
    const SizeOverLifetimeModule& SizeOverLifetime() const { return _size; }
    ColorOverLifetimeModule& ColorOverLifetime() { return _color; }
    const ColorOverLifetimeModule& ColorOverLifetime() const { return _color; }
    RotationOverLifetimeModule& RotationOverLifetime() { return _rotation; }
    RendererModule& Renderer() { return _renderer; }
    const RendererModule& Renderer() const { return _renderer; }

    /// Starts (or resumes, or restarts a system that was stopping). Does nothing to a system
    /// that is already playing and emitting.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    /// Removes every particle; the state stays.
    void Clear(bool withChildren = true);
    /// Emits particles now. A stopped system simulates them until they die, emitting no more.
    void Emit(int count);
    /// Runs the simulation forward by `seconds` in small steps (previews, screenshots).
    void Simulate(float seconds, bool withChildren = true);

    bool IsPlaying() const { return _state == State::Playing; }
    bool IsPaused() const { return _state == State::Paused; }
    bool IsStopped() const { return _state == State::Stopped; }
    /// Playing, within its duration (or looping), and not told to stop emitting.
    bool IsEmitting() const;
    /// Has particles or will emit more; with children, any child system counts.
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return int(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    /// Seconds since the system began playing (start delay included).
    float Time() const { return _age; }

    /// Replaces the start colour with a constant one (recolouring an effect).
    void SetStartColor(Color c) { _main.startColor = MinMaxGradient(c); }

    /// The particle's size and colour now, lifetime modules applied.
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;
    /// From the simulation space to the world.
    Mat4 SimulationToWorld() const;
    /// Camera-facing quads of every particle, in world space, for a camera with these axes.
    void BuildBillboards(Vec3 cameraRight, Vec3 cameraUp, EffectMesh& out) const;
    /// The systems Play/Stop/Clear reach with withChildren: this one, then the ones below it.
    std::vector<ParticleSystem*> SelfAndChildren() const;

    /// Above 0 the system is an idle animation (it plays on its own while nothing happens): while
    /// it plays it asks for frames at this rate rather than every frame (FrameDemand::IdleAt),
    /// steps over the time the loop rested between them, up to one such frame, and stands still
    /// while idle animations are held. 0, the default: every frame.
    float IdleFrameRate() const { return _idleFrameRate; }
    void SetIdleFrameRate(float fps) { _idleFrameRate = fps > 0 ? fps : 0; }

    /// Advances this system alone by dt seconds (the component does it every frame).
    void Step(float dt);

    /// Set by whatever draws the particles itself (the interface's particle renderer): the world
    /// then leaves them out.
    bool DrawnElsewhere() const { return _drawnElsewhere; }
    void SetDrawnElsewhere(bool on) { _drawnElsewhere = on; }
    /// Adds one camera-facing quad per particle to the frame.
    void Render(RenderContext& context) override;

protected:
    void OnRendererEnabled() override;
    void OnRendererDisabled() override;
    void Update() override;

private:
    enum class State { Stopped, Playing, Paused };
    void PlaySelf();
    void StopSelf(StopBehavior behavior);
    void EmitOne(float cycleTime, float ageAlready);
    void EmitBursts(float from, float to);
    void Finish();
    void RunStopAction();

    MainModule _main;
    EmissionModule _emission;
    ShapeModule _shape;
    VelocityOverLifetimeModule _velocity;
    LimitVelocityOverLifetimeModule _limitVelocity;
    SizeOverLifetimeModule _size;
    ColorOverLifetimeModule _color;
    RotationOverLifetimeModule _rotation;
    RendererModule _renderer;

    std::vector<Particle> _particles;
    State _state = State::Stopped;
    bool _emitting = false;
    float _age = 0;
    float _delay = 0;
    float _rateAccumulator = 0;
    bool _stopActionPending = false;
    bool _drawnElsewhere = false;
    float _idleFrameRate = 0;
    double _idleSteppedAt = -1;  // the clock at the idle animation's last step; -1: none yet
    EffectMesh _scratch;
};

}  // namespace cascade
