/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Update advances the
 * clock through Step, which moves and removes the living particles, then emits new ones by rate
 * and by bursts, all through EmitOne. Once emission is over and the last particle is gone, Finish
 * stops the system and runs its stop action, which may wait for child systems. Positions are kept
 * either in the object's space or in the world's, so emission, forces and drawing each convert
 * according to simulationSpace. Render rebuilds the quads from the current particles at each call.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/frame_demand.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/procedural_textures.h"
#include "engine/scene/game_object.h"

namespace cascade {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

Vec3 RandomUnitVector() {
    // Uniform on the sphere: z uniform in [-1, 1], azimuth uniform.
    float z = Random::Range(-1.0f, 1.0f);
    float a = Random::Range(0.0f, 360.0f) * kDegToRad;
    // Radius of the sphere's cross-section at height z: z = 0.6 gives 0.8. The max keeps rounding
    // from passing a negative number to sqrt.
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

/// A radius in [inner, outer] spread so that points fill an area (power 2) or a volume (power 3)
/// evenly.
float SpreadRadius(float outer, float thickness, float power) {
    // Thickness 1 fills the whole shape and 0 leaves only its rim or surface.
    float inner = outer * (1 - std::clamp(thickness, 0.0f, 1.0f));
    float lo = std::pow(outer > 0 ? inner / outer : 0.0f, power);
    float u = Random::Range(lo, 1.0f);
    // The root undoes the crowding at the centre that a uniform radius would give. With outer 2,
    // thickness 0.5 and power 2, lo is 0.25, so u runs from 0.25 to 1 and the radius from 1 to 2.
    return outer * std::pow(u, 1.0f / power);
}

// Length of the matrix's first column, so the scale along x stands for the whole scale.
float ScaleOf(const Mat4& m) {
    return Vec3(m.At(0, 0), m.At(1, 0), m.At(2, 0)).Length();
}

}  // namespace

// World particles are already stored in world space and need no transform. Outside Hierarchy mode
// only the object's own scale counts; the scale of its parents is left out, though position and
// rotation are still the world ones.
Mat4 ParticleSystem::SimulationToWorld() const {
    if (_main.simulationSpace == SimulationSpace::World) return Mat4::Identity();
    const Transform& t = GetTransform();
    if (_main.scalingMode == ScalingMode::Hierarchy) return t.LocalToWorldMatrix();
    return Mat4::TRS(t.Position(), t.Rotation(), t.LocalScale());
}

std::vector<ParticleSystem*> ParticleSystem::SelfAndChildren() const {
    return GetGameObject().GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) return PlaySelf();
    for (ParticleSystem* s : SelfAndChildren()) s->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    if (!withChildren) return StopSelf(behavior);
    for (ParticleSystem* s : SelfAndChildren()) s->StopSelf(behavior);
}

// Only playing systems change state, so a stopped one is not turned into a paused one that a later
// Play would merely resume.
void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* s : withChildren ? SelfAndChildren() : std::vector<ParticleSystem*>{this})
        if (s->_state == State::Playing) s->_state = State::Paused;
}

// Empties the particles without touching state or emission. A playing system whose emission is
// over then finishes in its next step.
void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* s : withChildren ? SelfAndChildren() : std::vector<ParticleSystem*>{this})
        s->_particles.clear();
}

void ParticleSystem::PlaySelf() {
    FrameDemand::NextFrame();
    // Resuming keeps the age, the delay and the emission flag, so a system that was stopped while
    // running out goes on running out.
    if (_state == State::Paused) {
        _state = State::Playing;
        return;
    }
    // A system that is playing but no longer emitting gets past this line and starts a new run,
    // while its living particles stay.
    if (_state == State::Playing && _emitting) return;
    _stopActionPending = false;
    _state = State::Playing;
    _emitting = true;
    _age = 0;
    _rateAccumulator = 0;
    // Drawn once per run, so a random delay stays fixed until the next start.
    _delay = std::max(0.0f, _main.startDelay.Evaluate(0, Random::Value()));
}

// Clearing works on a stopped system too. Otherwise living particles are left to age out, and Step
// calls Finish when the last is gone; with none left, the system finishes here at once.
void ParticleSystem::StopSelf(StopBehavior behavior) {
    if (behavior == StopBehavior::StopEmittingAndClear) _particles.clear();
    if (_state == State::Stopped) return;
    _emitting = false;
    if (_particles.empty()) Finish();
}

void ParticleSystem::Finish() {
    _state = State::Stopped;
    _emitting = false;
    _age = 0;
    // Set before the attempt, because RunStopAction may have to leave the action pending until the
    // children are done.
    _stopActionPending = true;
    RunStopAction();
    // A parent waiting for its children may end now.
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
        for (ParticleSystem* s : t->GetGameObject().GetComponents<ParticleSystem>()) s->RunStopAction();
}

void ParticleSystem::RunStopAction() {
    // Switching the object off would cut child systems short: wait until they are done too.
    if (!_stopActionPending || _state != State::Stopped) return;
    // Only these two actions affect the child objects, so None and Callback run without waiting
    // for them.
    if ((_main.stopAction == StopAction::Disable || _main.stopAction == StopAction::Destroy) && IsAlive(true))
        return;
    // Cleared before acting, so a nested call, for example from a Stopped handler, cannot run the
    // same action twice.
    _stopActionPending = false;
    switch (_main.stopAction) {
        case StopAction::None:
            break;
        case StopAction::Disable:
            GetGameObject().SetActive(false);
            break;
        case StopAction::Destroy:
            Destroy(&GetGameObject());
            break;
        case StopAction::Callback:
            Stopped.Raise(*this);
            break;
    }
}

// During the start delay _age - _delay is negative, so a waiting system already counts as emitting
// and a parent does not end before it has begun.
bool ParticleSystem::IsEmitting() const {
    if (_state != State::Playing || !_emitting) return false;
    return _main.loop || _age - _delay < _main.duration;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& s) { return !s._particles.empty() || s.IsEmitting(); };
    if (!withChildren) return alive(*this);
    auto systems = SelfAndChildren();
    return std::any_of(systems.begin(), systems.end(), [&](ParticleSystem* s) { return alive(*s); });
}

void ParticleSystem::OnRendererEnabled() {
    if (_main.playOnAwake) PlaySelf();
}

// Resets the run without going through Finish, so switching the object off does not trigger the
// stop action.
void ParticleSystem::OnRendererDisabled() {
    _stopActionPending = false;
    _idleSteppedAt = -1;
    _particles.clear();
    _state = State::Stopped;
    _emitting = false;
    _age = 0;
}

void ParticleSystem::Update() {
    float dt = _main.useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    if (_idleFrameRate > 0) {
        if (FrameDemand::IdleHeld()) {
            // Forgetting the last step keeps the held time from being counted as slept time when
            // stepping resumes.
            _idleSteppedAt = -1;
            return;
        }
        // After a rest the frame is one frame long: the time slept through is stepped over too.
        double clock = _main.useUnscaledTime ? Time::UnscaledElapsed() : Time::Elapsed();
        // The part of the gap since the last step that dt does not cover. Last step at 10.0, clock
        // now 10.1 and dt 0.016 give 0.084; at an idle rate of 10 all of it is added, and the cap
        // of one idle period (0.1) limits longer gaps.
        double slept = _idleSteppedAt < 0 ? 0 : clock - _idleSteppedAt - dt;
        if (slept > 1e-4) dt += float(std::min(slept, 1.0 / _idleFrameRate));
        _idleSteppedAt = clock;
    }
    Step(dt);
    RunStopAction();
    // A pending stop action also keeps frames coming, since it is tried again in each update. With
    // an idle rate, a playing system asks only for its next idle step.
    if (_stopActionPending || (_state == State::Playing && _idleFrameRate == 0))
        FrameDemand::NextFrame();
    else if (_state == State::Playing)
        FrameDemand::IdleAt(Time::UnscaledElapsed() + 1.0 / _idleFrameRate);
}

void ParticleSystem::Simulate(float seconds, bool withChildren) {
    for (ParticleSystem* s : withChildren ? SelfAndChildren() : std::vector<ParticleSystem*>{this}) {
        if (s->_state == State::Stopped) s->PlaySelf();
        // Steps of at most 1/60 s keep the motion close to that of live play: 0.04 s becomes two
        // full steps and one of about 0.0067. Paused systems do not advance, because Step ignores
        // them.
        for (float left = seconds; left > 1e-6f; left -= 1.0f / 60.0f) s->Step(std::min(left, 1.0f / 60.0f));
    }
}

void ParticleSystem::Emit(int count) {
    // Particles emitted by hand are simulated until they die, without starting the emission.
    if (_state == State::Stopped && count > 0) {
        _state = State::Playing;
        _emitting = false;
        _age = 0;
    }
    // Time within the current cycle, which start values are read at: age 5.5 without delay and a
    // looping duration of 2 give 1.5. Without looping it may pass the duration, and EmitOne clamps
    // it.
    float cycle = _main.loop ? std::fmod(std::max(0.0f, _age - _delay), std::max(_main.duration, 1e-4f))
                             : std::max(0.0f, _age - _delay);
    for (int i = 0; i < count; ++i) EmitOne(cycle, 0);
}

void ParticleSystem::EmitOne(float cycleTime, float ageAlready) {
    // At the limit a particle is dropped, not queued for later.
    if (int(_particles.size()) >= std::max(0, _main.maxParticles)) return;
    float duration = std::max(_main.duration, 1e-4f);
    float ts = std::clamp(cycleTime / duration, 0.0f, 1.0f);
    Particle p;
    // Start values are read at the point of the cycle where the particle is born, each with its
    // own random blend. The lower bound keeps the lifetime above zero.
    p.startLifetime = std::max(1e-4f, _main.startLifetime.Evaluate(ts, Random::Value()));
    p.remainingLifetime = p.startLifetime;
    float speed = _main.startSpeed.Evaluate(ts, Random::Value());
    p.startSize = std::max(0.0f, _main.startSize.Evaluate(ts, Random::Value()));
    p.rotation = _main.startRotation.Evaluate(ts, Random::Value());
    p.startColor = _main.startColor.mode == MinMaxGradient::Mode::Gradient
                       ? _main.startColor.Evaluate(ts)
                       : _main.startColor.Evaluate(ts, Random::Value());
    // One blend shared by the over-life modules, so the particle keeps its place between two
    // curves from frame to frame.
    p.randomValue = Random::Value();
    // Read once at age 0; the particle then turns at this speed for its whole life.
    if (_rotation.enabled) p.angularVelocity = _rotation.angularVelocity.Evaluate(0, p.randomValue);

    // Without a shape, and for a box, particles leave along the object's forward axis.
    Vec3 position{}, direction{0, 0, 1};
    if (_shape.enabled) {
        const ShapeModule& s = _shape;
        switch (s.shapeType) {
            case ShapeType::Point:
                direction = RandomUnitVector();
                break;
            case ShapeType::Sphere:
            case ShapeType::Hemisphere: {
                direction = RandomUnitVector();
                // Folding z upwards keeps the spread over the half sphere even.
                if (s.shapeType == ShapeType::Hemisphere) direction.z = std::fabs(direction.z);
                position = direction * SpreadRadius(s.radius, s.radiusThickness, 3);
                break;
            }
            case ShapeType::Circle: {
                float a = Random::Range(0.0f, std::clamp(s.arc, 0.0f, 360.0f)) * kDegToRad;
                direction = {std::cos(a), std::sin(a), 0};
                position = direction * SpreadRadius(s.radius, s.radiusThickness, 2);
                break;
            }
            case ShapeType::Cone: {
                float a = Random::Range(0.0f, std::clamp(s.arc, 0.0f, 360.0f)) * kDegToRad;
                float r = SpreadRadius(1.0f, s.radiusThickness, 2);
                // The tilt grows from the axis to the rim: with an angle of 30, a particle born at
                // half the radius leaves at 15 degrees.
                float tilt = std::clamp(s.angle, 0.0f, 90.0f) * kDegToRad * r;
                position = Vec3{std::cos(a), std::sin(a), 0} * (r * s.radius);
                direction = {std::cos(a) * std::sin(tilt), std::sin(a) * std::sin(tilt), std::cos(tilt)};
                break;
            }
            case ShapeType::Box:
                position = {Random::Range(-0.5f, 0.5f) * s.boxSize.x,
                            Random::Range(-0.5f, 0.5f) * s.boxSize.y,
                            Random::Range(-0.5f, 0.5f) * s.boxSize.z};
                break;
        }
        if (s.randomDirectionAmount > 0) {
            Vec3 random = RandomUnitVector();
            direction =
                Vec3::Lerp(direction, random, std::clamp(s.randomDirectionAmount, 0.0f, 1.0f)).Normalized();
        }
        // Rotation comes before the shape's offset, so the offset itself is not turned.
        if (s.rotation != Vec3{}) {
            Quat q = Quat::Euler(s.rotation);
            position = q * position;
            direction = q * direction;
        }
        position += s.position;
    }
    p.position = position;
    p.velocity = direction * speed;
    // World particles take the object's placement at birth and do not follow it afterwards.
    // Velocity is only rotated, so the object's scale moves the birth point but does not change
    // the speed.
    if (_main.simulationSpace == SimulationSpace::World) {
        const Transform& t = GetTransform();
        Mat4 m = _main.scalingMode == ScalingMode::Hierarchy
                     ? t.LocalToWorldMatrix()
                     : Mat4::TRS(t.Position(), t.Rotation(), t.LocalScale());
        p.position = m.MultiplyPoint3x4(p.position);
        p.velocity = t.Rotation() * p.velocity;
    }
    // Particles born between frames start where they would be by now.
    p.position += p.velocity * ageAlready;
    p.remainingLifetime -= ageAlready;
    // A particle that would have died before the end of this step is not added.
    if (p.remainingLifetime <= 0) return;
    _particles.push_back(p);
}

void ParticleSystem::EmitBursts(float from, float to) {
    float duration = std::max(_main.duration, 1e-4f);
    // A step can span several cycles of a looping system. With a duration of 2, the window 1.9 to
    // 2.1 covers cycles 0 and 1, so a burst at time 0 fires at 2.0 and its particles start 0.1
    // old.
    int firstCycle = _main.loop ? int(std::floor(from / duration)) : 0;
    int lastCycle = _main.loop ? int(std::floor(to / duration)) : 0;
    for (int cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        float start = float(cycle) * duration;
        for (const Burst& b : _emission.bursts) {
            int repeats = std::max(1, b.cycleCount);
            for (int j = 0; j < repeats; ++j) {
                float offset = b.time + float(j) * std::max(b.repeatInterval, 1e-4f);
                // Repeats past the end of the cycle are lost: with duration 1, time 0.8 and
                // interval 0.3, the second would fall at 1.1.
                if (offset >= duration && !(offset == 0 && duration <= 1e-4f)) break;
                float at = start + offset;
                // The window includes its start but not its end. Since one step's end is the next
                // one's start, a burst on the boundary fires once.
                if (at < from || at >= to) continue;
                if (b.probability < 1 && Random::Value() > b.probability) continue;
                int count = int(std::lround(b.count.Evaluate(offset / duration, Random::Value())));
                for (int k = 0; k < count; ++k) EmitOne(offset, to - at);
            }
        }
    }
}

void ParticleSystem::Step(float dt) {
    if (_state != State::Playing) return;
    dt *= _main.simulationSpeed;
    // Written this way round, the test also rejects NaN along with zero and negative steps.
    if (!(dt > 0)) return;
    float duration = std::max(_main.duration, 1e-4f);
    // Time since emission began, negative while the start delay runs.
    float before = _age - _delay;
    _age += dt;
    float after = _age - _delay;
    float cycle = std::clamp(
        _main.loop ? std::fmod(std::max(0.0f, after), duration) / duration : after / duration, 0.0f, 1.0f);

    // Move the living.
    Vec3 gravity = Vec3::Down() * (kGravity * _main.gravityModifier.Evaluate(cycle, 0.5f));
    Quat worldRotation = GetTransform().Rotation();
    bool local = _main.simulationSpace == SimulationSpace::Local;
    // Down is a world direction and has to be turned into the object's space to act on local
    // velocities.
    if (local) gravity = worldRotation.Inverse() * gravity;
    // Exponential decay makes drag independent of the frame rate: two half steps multiply to the
    // same factor as one full step. Drag 2 over 0.5 s leaves about 37% of the speed.
    float dragFactor =
        _limitVelocity.enabled && _limitVelocity.drag > 0 ? std::exp(-_limitVelocity.drag * dt) : 1.0f;
    for (Particle& p : _particles) {
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0) continue;
        p.velocity += gravity * dt;
        p.velocity *= dragFactor;
        // Module velocity moves the particle but is not added to p.velocity, so it neither builds
        // up nor suffers drag.
        Vec3 extra{};
        if (_velocity.enabled) {
            float age = p.NormalizedAge();
            extra = {_velocity.x.Evaluate(age, p.randomValue), _velocity.y.Evaluate(age, p.randomValue),
                     _velocity.z.Evaluate(age, p.randomValue)};
            bool moduleLocal = _velocity.space == SimulationSpace::Local;
            if (moduleLocal && !local) extra = worldRotation * extra;
            if (!moduleLocal && local) extra = worldRotation.Inverse() * extra;
        }
        p.position += (p.velocity + extra) * dt;
        p.rotation += p.angularVelocity * dt;
    }
    // Removing the dead before emitting frees their places under maxParticles for this step's
    // newborn.
    std::erase_if(_particles, [](const Particle& p) { return p.remainingLifetime <= 0; });

    // Emit the newborn.
    if (_emitting && _emission.enabled && after > 0) {
        float a = std::max(before, 0.0f);
        // A run without looping stops emitting exactly at its duration, even in the middle of a
        // step.
        float b = _main.loop ? after : std::min(after, duration);
        if (b > a) {
            float rateAt = _main.loop ? std::fmod(a, duration) / duration : a / duration;
            // The fraction left over carries to the next step, so low rates still emit: 10 per
            // second at 60 steps per second adds about 0.17 a step, one particle roughly every six
            // steps.
            _rateAccumulator += std::max(0.0f, _emission.rateOverTime.Evaluate(rateAt, 0.5f)) * (b - a);
            int n = int(std::floor(_rateAccumulator));
            _rateAccumulator -= float(n);
            for (int i = 0; i < n; ++i) {
                // Births are spread evenly over the window: two particles between 0 and 0.1 are
                // born at 0.025 and 0.075. Each is then moved ahead by the time since its birth,
                // which avoids clumps at low frame rates.
                float at = a + (b - a) * (float(i) + 0.5f) / float(n);
                EmitOne(_main.loop ? std::fmod(at, duration) : at, after - at);
            }
            EmitBursts(a, b);
        }
    }

    // The system lives on after emission ends until its last particle has died.
    bool emissionOver = !_emitting || (!_main.loop && after >= duration);
    if (emissionOver && _particles.empty()) Finish();
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    float k = _size.enabled ? _size.size.Evaluate(p.NormalizedAge(), p.randomValue) : 1.0f;
    // A curve that dips below zero gives size 0, and BuildBillboards skips such particles.
    return p.startSize * std::max(0.0f, k);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    return _color.enabled ? p.startColor * _color.color.Evaluate(p.NormalizedAge(), p.randomValue)
                          : p.startColor;
}

// Appends to the mesh without clearing it, so a caller that reuses one must clear it first.
// Texture and blend are set even when nothing is added.
void ParticleSystem::BuildBillboards(Vec3 right, Vec3 up, EffectMesh& out) const {
    out.texture = _renderer.texture;
    out.blend = _renderer.blend;
    if (!_renderer.enabled) return;
    const Transform& t = GetTransform();
    Mat4 m = _main.scalingMode == ScalingMode::Hierarchy
                 ? t.LocalToWorldMatrix()
                 : Mat4::TRS(t.Position(), t.Rotation(), t.LocalScale());
    float scale = ScaleOf(m);
    bool local = _main.simulationSpace == SimulationSpace::Local;
    for (const Particle& p : _particles) {
        // World particles are already placed, but the object's scale still applies to their size
        // below.
        Vec3 centre = local ? m.MultiplyPoint3x4(p.position) : p.position;
        float half = CurrentSize(p) * scale * 0.5f;
        if (half <= 0) continue;
        Color c = CurrentColor(p);
        float a = p.rotation * kDegToRad, cs = std::cos(a), sn = std::sin(a);
        // The quad's axes turned in the screen plane: a positive angle turns right towards up, so
        // at 90 degrees ax points up and ay points left.
        Vec3 ax = (right * cs + up * sn) * half;
        Vec3 ay = (up * cs - right * sn) * half;
        uint32_t base = uint32_t(out.vertices.size());
        // Corners go bottom left, top left, top right, bottom right, with v = 1 at the bottom.
        // Render relies on four vertices per particle in this order.
        out.vertices.push_back({centre - ax - ay, c, {0, 1}});
        out.vertices.push_back({centre - ax + ay, c, {0, 0}});
        out.vertices.push_back({centre + ax + ay, c, {1, 0}});
        out.vertices.push_back({centre + ax - ay, c, {1, 1}});
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) out.indices.push_back(base + i);
    }
}

void ParticleSystem::Render(RenderContext& context) {
    if (!_renderer.enabled || _drawnElsewhere || _particles.empty()) return;
    // All quads share the camera's rotation, so they lie parallel to the screen instead of each
    // turning towards the eye.
    Quat turn = context.GetCamera().GetTransform().Rotation();
    _scratch.Clear();
    BuildBillboards(turn * Vec3::Right(), turn * Vec3::Up(), _scratch);
    Texture* texture = _renderer.texture ? _renderer.texture.get() : SoftDotTexture().get();
    // One piece per particle, so that particles of every system sort by depth among themselves
    // and an unturned one can be copied as a rectangle.
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    // Each piece has its own four vertices, so the indices start at 0 every time and those in
    // _scratch are not used here.
    for (size_t v = 0; v + 4 <= _scratch.vertices.size(); v += 4)
        context.DrawTriangles(std::span(_scratch.vertices).subspan(v, 4), kQuad, texture, _renderer.blend,
                              SortingOrder(), DepthBias());
}

}  // namespace cascade
