#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector.h"
#include "engine/render/particle_system.h"
#include "game/effects/effect_property.h"

namespace cascade {

class Template;
class AudioClip;

/// The game's effects, described as data: each is a set of particle layers and an optional
/// sound, built into a template with a ParticlePlayer on its root (so every one of them can be
/// tinted with a block's colour) and the sound on a child that plays when the instance shows.
namespace effect_library {

/// Names the game plays. The death effects are the choices of the settings.
inline constexpr const char* kPop = "Pop";
inline constexpr const char* kSparkle = "Sparkle";
inline constexpr const char* kSplash = "Splash";
inline constexpr const char* kMergePop = "MergePop";
inline constexpr const char* kLockOpen = "LockOpen";
inline constexpr const char* kPlatformWin = "PlatformWin";
inline constexpr const char* kBossWin = "BossWin";
inline constexpr const char* kBossDefeat = "BossDefeat";
inline constexpr const char* kWinParticles = "WinParticles";

enum class Look { SoftDot, Circle, Sparkle, Star, Ring, Square };
enum class Sound { None, Pop, HighPop, Chime, Clunk, Tinkle, Splash };

/// One particle system of an effect.
struct Layer {
    std::string name;
    Look look = Look::SoftDot;
    BlendMode blend = BlendMode::Alpha;
    int burst = 12;             ///< particles at the start
    float burstTime = 0;        ///< seconds after the start
    float rate = 0;             ///< particles per second while it emits
    float duration = 0.3f;      ///< seconds of emission
    Vec2 lifetime{0.4f, 0.7f};  ///< random between the two
    Vec2 speed{2, 4};
    Vec2 size{0.2f, 0.35f};
    Vec2 spin{0, 0};  ///< degrees per second, random between the two
    Color colorA = Color::White();
    Color colorB = Color::White();
    float gravity = 0;
    float drag = 0;
    ParticleSystem::ShapeType shape = ParticleSystem::ShapeType::Circle;
    float radius = 0.3f;
    float angle = 25;  ///< cone half-angle
    /// Degrees of the layer's own object: (-90, 0, 0) lays the circle flat and aims cones up.
    Vec3 euler{-90, 0, 0};
    Vec3 offset{0, 0.5f, 0};
    /// Size over the particle's life, as (time, factor) keys; empty keeps it.
    std::vector<Vec2> sizeKeys{{0, 0.6f}, {0.25f, 1}, {1, 0}};
    /// Alpha over the particle's life, as (time, alpha) keys.
    std::vector<Vec2> alphaKeys{{0, 1}, {0.6f, 1}, {1, 0}};
    /// Confetti or a screen-filling burst: emits nothing while the player chose reduced motion.
    bool lavish = false;
};

struct Description {
    std::string name;
    std::vector<Layer> layers;
    Sound sound = Sound::None;
    /// Drawn in the interface by a UIParticleRenderer instead of the world.
    bool inInterface = false;
};

/// Every effect of the game.
const std::vector<Description>& Descriptions();
/// The description of the name, or nullptr.
const Description* Find(const std::string& name);
/// The pool entries of every effect.
std::vector<EffectProperty> PoolEntries();

/// A template of the description: inactive copies, a ParticlePlayer on the root.
std::shared_ptr<Template> BuildTemplate(const Description& description);
/// The pool object's template: an Effects component with the pool entries.
std::shared_ptr<Template> PoolTemplate();
/// Registers every effect's template under "Prefabs/Effects/" + name.
void RegisterTemplates();
/// The sound of an effect, synthesised once.
std::shared_ptr<AudioClip> SoundOf(Sound sound);

}  // namespace effect_library
}  // namespace cascade
