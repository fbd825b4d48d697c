/*
 * Builds the game's particle effects in code from a table of plain descriptions. Descriptions
 * makes the table once; BuildTemplate wraps one entry in a recipe that gives a root object one
 * child with a particle system per layer, a child with an audio source when the entry has a sound,
 * and last the player. RegisterTemplates stores these recipes under resource paths, and
 * PoolTemplate makes the pool object whose entries name the same effects. World effects and the
 * interface one share this path, and AddLayer places, turns and simulates the two kinds
 * differently.
 */
#include "game/effects/effect_library.h"

#include <map>

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/scene/game_object.h"
#include "engine/scene/template.h"
#include "engine/ui/sprites.h"
#include "engine/ui/ui_particle_renderer.h"
#include "game/effects/effects.h"
#include "game/effects/motion_sensitive_particles.h"
#include "game/effects/particle_player.h"

namespace cascade::effect_library {
namespace {

using Shape = ParticleSystem::ShapeType;

// The hex digits are red, green and blue: 0xFFD54A is 255, 213, 74. Layers that need less opacity
// take it with WithAlpha, as the flash of kLockOpen does with 0.9.
constexpr Color kGold = Color::FromRgb(0xFFD54A);
constexpr Color kPaleGold = Color::FromRgb(0xFFF1B8);
constexpr Color kCream = Color(1, 0.97f, 0.88f, 1);
// Only the puff of kBossDefeat uses it, so that effect shows its own colour from the start instead
// of a near-white one.
constexpr Color kBossViolet = Color::FromRgb(0xB9A2FF);

// Start colours are light: a tinted effect keeps each layer's alpha and takes the block's colour.
std::vector<Description> MakeDescriptions() {
    // The layers use designated initializers, so their fields must stay in the order Layer
    // declares them, and a field left out keeps Layer's default. An explicit empty sizeKeys is
    // therefore not the same as none: it clears the default curve, and AddLayer then leaves the
    // size over life alone, while the "Burst" layers name no sizeKeys and take the default. In the
    // pairs of numbers, lifetime, speed, size and spin are a low and a high end; in sizeKeys and
    // alphaKeys the first number is the time from 0 to 1 within a particle's life and the second
    // is the value there.
    std::vector<Description> all;

    // A soft puff: round clouds swelling outwards, with a ring of air.
    all.push_back({kPop,
                   {{.name = "Puff",
                     .burst = 18,
                     .lifetime = {0.35f, 0.55f},
                     .speed = {2.5f, 4.5f},
                     .size = {0.55f, 0.85f},
                     .colorA = Color::White(),
                     .colorB = kCream.WithAlpha(0.85f),
                     .drag = 6,
                     .radius = 0.25f,
                     .sizeKeys = {{0, 0.5f}, {0.3f, 1}, {1, 1.15f}},
                     .alphaKeys = {{0, 1}, {0.45f, 0.8f}, {1, 0}}},
                    {.name = "Ring",
                     .look = Look::Ring,
                     .burst = 1,
                     .lifetime = {0.3f, 0.3f},
                     .speed = {0, 0},
                     .size = {1.0f, 1.0f},
                     .colorA = Color::White().WithAlpha(0.85f),
                     .colorB = Color::White().WithAlpha(0.85f),
                     .radius = 0.01f,
                     .sizeKeys = {{0, 0.6f}, {1, 2.4f}},
                     .alphaKeys = {{0, 1}, {1, 0}}}},
                   Sound::Pop});

    // Stars: spinning stars thrown up and falling back, among glints.
    all.push_back({kSparkle,
                   {{.name = "Stars",
                     .look = Look::Star,
                     .burst = 10,
                     .lifetime = {0.6f, 0.9f},
                     .speed = {3, 4.5f},
                     .size = {0.3f, 0.42f},
                     .spin = {-260, 260},
                     .colorA = Color::White(),
                     .colorB = kPaleGold,
                     .gravity = 0.7f,
                     .drag = 1.5f,
                     .shape = Shape::Cone,
                     .radius = 0.2f,
                     .angle = 55,
                     .sizeKeys = {{0, 0.4f}, {0.15f, 1}, {0.8f, 0.9f}, {1, 0}},
                     .alphaKeys = {{0, 1}, {0.75f, 1}, {1, 0}}},
                    {.name = "Glints",
                     .look = Look::Sparkle,
                     .blend = BlendMode::Additive,
                     .burst = 14,
                     .burstTime = 0.03f,
                     .lifetime = {0.3f, 0.6f},
                     .speed = {0.6f, 1.8f},
                     .size = {0.22f, 0.36f},
                     .spin = {-90, 90},
                     .colorA = Color::White(),
                     .colorB = kCream,
                     .shape = Shape::Sphere,
                     .radius = 0.4f,
                     .sizeKeys = {{0, 0}, {0.3f, 1}, {1, 0}},
                     .alphaKeys = {{0, 1}, {1, 0}}}},
                   Sound::Tinkle});

    // Confetti: flat bits tumbling up and raining down, with a few quick drops.
    all.push_back({kSplash,
                   {{.name = "Confetti",
                     .look = Look::Square,
                     .burst = 26,
                     .lifetime = {0.75f, 1.0f},
                     .speed = {4, 6.5f},
                     .size = {0.13f, 0.2f},
                     .spin = {-420, 420},
                     .colorA = Color::White(),
                     .colorB = kCream,
                     .gravity = 1.3f,
                     .drag = 1.6f,
                     .shape = Shape::Cone,
                     .radius = 0.25f,
                     .angle = 38,
                     .sizeKeys = {},
                     .alphaKeys = {{0, 1}, {0.8f, 1}, {1, 0}},
                     .lavish = true},
                    {.name = "Drops",
                     .look = Look::Circle,
                     .burst = 10,
                     .lifetime = {0.3f, 0.5f},
                     .speed = {3, 5},
                     .size = {0.12f, 0.2f},
                     .colorA = Color::White(),
                     .colorB = Color::White(),
                     .drag = 5,
                     .radius = 0.3f,
                     .sizeKeys = {{0, 1}, {1, 0.2f}}}},
                   Sound::Splash});

    // The merge: a burst of discs in the floor plane with sparkles rising above it.
    all.push_back({kMergePop,
                   {{.name = "Burst",
                     .look = Look::Circle,
                     .burst = 22,
                     .lifetime = {0.45f, 0.7f},
                     .speed = {6, 9.5f},
                     .size = {0.22f, 0.4f},
                     .colorA = Color::White(),
                     .colorB = kCream,
                     .drag = 8,
                     .radius = 0.3f},
                    {.name = "Sparkles",
                     .look = Look::Sparkle,
                     .blend = BlendMode::Additive,
                     .burst = 14,
                     .burstTime = 0.02f,
                     .lifetime = {0.5f, 0.9f},
                     .speed = {1.5f, 3.5f},
                     .size = {0.25f, 0.42f},
                     .spin = {-180, 180},
                     .colorA = kCream,
                     .colorB = kCream,
                     .gravity = 0.35f,
                     .shape = Shape::Hemisphere,
                     .radius = 0.3f,
                     .sizeKeys = {},
                     .alphaKeys = {{0, 1}, {1, 0}}}},
                   Sound::HighPop});

    // The lock opening: a gold flash, a ring and sparks.
    all.push_back({kLockOpen,
                   {{.name = "Flash",
                     .blend = BlendMode::Additive,
                     .burst = 1,
                     .lifetime = {0.3f, 0.3f},
                     .speed = {0, 0},
                     .size = {1.6f, 1.6f},
                     .colorA = kGold.WithAlpha(0.9f),
                     .colorB = kGold.WithAlpha(0.9f),
                     .radius = 0.01f,
                     .sizeKeys = {{0, 0.6f}, {0.3f, 1.2f}, {1, 1.4f}},
                     .alphaKeys = {{0, 1}, {1, 0}}},
                    {.name = "Ring",
                     .look = Look::Ring,
                     .burst = 1,
                     .lifetime = {0.4f, 0.4f},
                     .speed = {0, 0},
                     .size = {1.2f, 1.2f},
                     .colorA = kGold,
                     .colorB = kGold,
                     .radius = 0.01f,
                     .sizeKeys = {{0, 0.4f}, {1, 2.4f}},
                     .alphaKeys = {{0, 1}, {1, 0}}},
                    {.name = "Sparks",
                     .look = Look::Sparkle,
                     .blend = BlendMode::Additive,
                     .burst = 28,
                     .lifetime = {0.4f, 0.75f},
                     .speed = {3, 5.5f},
                     .size = {0.4f, 0.65f},
                     .spin = {-200, 200},
                     .colorA = kGold,
                     .colorB = kPaleGold,
                     .gravity = 0.6f,
                     .drag = 3,
                     .shape = Shape::Sphere,
                     .radius = 0.3f,
                     .sizeKeys = {{0, 1}, {1, 0}},
                     .alphaKeys = {{0, 1}, {1, 0}}},
                    {.name = "Coins",
                     .look = Look::Circle,
                     .burst = 12,
                     .lifetime = {0.45f, 0.7f},
                     .speed = {2.5f, 4.5f},
                     .size = {0.14f, 0.22f},
                     .colorA = kGold,
                     .colorB = kPaleGold,
                     .gravity = 0.9f,
                     .drag = 2,
                     .shape = Shape::Cone,
                     .radius = 0.2f,
                     .angle = 50,
                     .sizeKeys = {},
                     .alphaKeys = {{0, 1}, {0.7f, 1}, {1, 0}}}},
                   Sound::Clunk});

    // The win: confetti and glows rising from the whole platform, tinted with the winner's colour.
    all.push_back({kPlatformWin,
                   {{.name = "Confetti",
                     .look = Look::Square,
                     .burst = 40,
                     .rate = 50,
                     .duration = 0.45f,
                     .lifetime = {0.8f, 1.1f},
                     .speed = {5, 8},
                     .size = {0.16f, 0.26f},
                     .spin = {-400, 400},
                     .colorA = Color::White(),
                     .colorB = kCream,
                     .gravity = 1.4f,
                     .drag = 1.2f,
                     .shape = Shape::Cone,
                     .radius = 1.9f,
                     .angle = 14,
                     .offset = {0, 0.2f, 0},
                     .sizeKeys = {},
                     .alphaKeys = {{0, 1}, {0.8f, 1}, {1, 0}},
                     .lavish = true},
                    {.name = "Glow",
                     .blend = BlendMode::Additive,
                     .burst = 10,
                     .lifetime = {0.7f, 1.0f},
                     .speed = {1, 2.5f},
                     .size = {0.6f, 1.0f},
                     .colorA = Color::White().WithAlpha(0.4f),
                     .colorB = Color::White().WithAlpha(0.25f),
                     .shape = Shape::Cone,
                     .radius = 2.0f,
                     .angle = 5,
                     .offset = {0, 0.2f, 0},
                     .sizeKeys = {{0, 0.3f}, {0.4f, 1}, {1, 0.6f}},
                     .alphaKeys = {{0, 0}, {0.25f, 1}, {1, 0}}}},
                   Sound::Chime});

    // The boss falls: a big round burst, a ring and stars flying up.
    all.push_back({kBossWin,
                   {{.name = "Burst",
                     .look = Look::Circle,
                     .burst = 30,
                     .lifetime = {0.6f, 0.9f},
                     .speed = {5, 8.5f},
                     .size = {0.28f, 0.46f},
                     .colorA = Color::White(),
                     .colorB = kCream,
                     .drag = 4.5f,
                     .radius = 0.35f},
                    {.name = "Ring",
                     .look = Look::Ring,
                     .burst = 1,
                     .lifetime = {0.45f, 0.45f},
                     .speed = {0, 0},
                     .size = {1.4f, 1.4f},
                     .colorA = Color::White().WithAlpha(0.85f),
                     .colorB = Color::White().WithAlpha(0.85f),
                     .radius = 0.01f,
                     .sizeKeys = {{0, 0.5f}, {1, 3.0f}},
                     .alphaKeys = {{0, 1}, {1, 0}}},
                    {.name = "Stars",
                     .look = Look::Star,
                     .burst = 12,
                     .burstTime = 0.05f,
                     .lifetime = {0.7f, 1.0f},
                     .speed = {4, 6},
                     .size = {0.34f, 0.5f},
                     .spin = {-300, 300},
                     .colorA = Color::White(),
                     .colorB = kPaleGold,
                     .gravity = 1.0f,
                     .drag = 1.2f,
                     .shape = Shape::Cone,
                     .radius = 0.3f,
                     .angle = 40,
                     .sizeKeys = {{0, 0.4f}, {0.15f, 1}, {0.8f, 0.9f}, {1, 0}},
                     .alphaKeys = {{0, 1}, {0.8f, 1}, {1, 0}}}},
                   Sound::Chime});

    // The beaten boss: a puff in its own violet, its sign's cream in flakes, and stars.
    all.push_back({kBossDefeat,
                   {{.name = "Puff",
                     .burst = 22,
                     .lifetime = {0.4f, 0.65f},
                     .speed = {3, 5.5f},
                     .size = {0.7f, 1.1f},
                     .colorA = kBossViolet,
                     .colorB = kBossViolet.WithAlpha(0.8f),
                     .drag = 5,
                     .radius = 0.5f,
                     .offset = {0, 0.9f, 0},
                     .sizeKeys = {{0, 0.5f}, {0.3f, 1}, {1, 1.2f}},
                     .alphaKeys = {{0, 1}, {0.5f, 0.8f}, {1, 0}}},
                    {.name = "Flakes",
                     .look = Look::Square,
                     .burst = 16,
                     .lifetime = {0.6f, 0.9f},
                     .speed = {3.5f, 6},
                     .size = {0.12f, 0.2f},
                     .spin = {-400, 400},
                     .colorA = kCream,
                     .colorB = Color::White(),
                     .gravity = 1.4f,
                     .drag = 1.5f,
                     .shape = Shape::Cone,
                     .radius = 0.4f,
                     .angle = 45,
                     .offset = {0, 1.2f, 0},
                     .sizeKeys = {},
                     .alphaKeys = {{0, 1}, {0.8f, 1}, {1, 0}}},
                    {.name = "Stars",
                     .look = Look::Star,
                     .burst = 8,
                     .burstTime = 0.05f,
                     .lifetime = {0.6f, 0.9f},
                     .speed = {3, 5},
                     .size = {0.3f, 0.45f},
                     .spin = {-300, 300},
                     .colorA = kPaleGold,
                     .colorB = kGold,
                     .gravity = 0.8f,
                     .drag = 1.2f,
                     .shape = Shape::Cone,
                     .radius = 0.3f,
                     .angle = 35,
                     .offset = {0, 1.2f, 0},
                     .sizeKeys = {{0, 0.4f}, {0.15f, 1}, {1, 0}},
                     .alphaKeys = {{0, 1}, {0.8f, 1}, {1, 0}}}},
                   Sound::Pop});

    // The interface's win particles: confetti cannons in both bottom corners of the screen, in
    // the default palette's colours; units are 100 reference pixels of a 1440 x 2960 screen.
    auto cannon = [](std::string name, Look look, float x, float yaw, Color a, Color b) {
        // The four cannons differ only in name, look, side, turn and colours. With the root in the
        // middle of the screen, x = -6.6 is 660 pixels left of it, 60 short of the edge at 720,
        // and y = -13.5 is 1350 below it, 130 above the bottom at 1480. One run gives 34 particles
        // at once and 40 a second for 0.35 s, 14 more, so about 48 for a cannon and 192 for all
        // four.
        return Layer{.name = std::move(name),
                     .look = look,
                     .burst = 34,
                     .rate = 40,
                     .duration = 0.35f,
                     .lifetime = {1.5f, 2.0f},
                     .speed = {30, 40},
                     .size = {0.35f, 0.6f},
                     .spin = {-360, 360},
                     .colorA = a,
                     .colorB = b,
                     .gravity = 1.0f,
                     .drag = 1.4f,
                     .shape = Shape::Cone,
                     .radius = 0.3f,
                     .angle = 14,
                     .euler = {-72, yaw, 0},
                     .offset = {x, -13.5f, 0},
                     .sizeKeys = {},
                     .alphaKeys = {{0, 1}, {0.85f, 1}, {1, 0}},
                     .lavish = true};
    };
    // A layer has one look, so each corner needs two cannons at the same spot, one for squares and
    // one for discs. The right side takes the left's x and yaw with the sign changed, and the two
    // must be changed together to keep the picture symmetrical. The last value marks the effect as
    // an interface one; the entries above leave it out. It also has no sound of its own.
    Description ui{
        kWinParticles,
        {cannon("LeftSquares", Look::Square, -6.6f, 90, Color::FromRgb(0xFFE08A), Color::FromRgb(0xFF8A8A)),
         cannon("LeftDiscs", Look::Circle, -6.6f, 90, Color::FromRgb(0x8BD3E6), Color::FromRgb(0xE5A0F0)),
         cannon("RightSquares", Look::Square, 6.6f, -90, Color::FromRgb(0x9BE3B0), Color::FromRgb(0xFFB07C)),
         cannon("RightDiscs", Look::Circle, 6.6f, -90, Color::FromRgb(0xA7A6FF), Color::FromRgb(0xFF7AA8))},
        Sound::None,
        true};
    all.push_back(std::move(ui));
    return all;
}

// The switch has no default, so a Look without a case here ends at the nullptr below and its layer
// gets no texture. The shapes come from the sprites the interface draws with, and only their
// textures are used.
TexturePtr TextureOf(Look look) {
    switch (look) {
        case Look::SoftDot:
            return Sprites::SoftDot()->texture;
        case Look::Circle:
            return Sprites::Circle()->texture;
        case Look::Sparkle:
            return Sprites::Sparkle()->texture;
        case Look::Star:
            return Sprites::GetIcon(Sprites::Icon::Star)->texture;
        case Look::Ring:
            return Sprites::Ring(0.22f)->texture;
        case Look::Square:
            return Sprites::RoundedRect(3)->texture;
    }
    return nullptr;
}

// Makes one child of the root and translates the layer's plain numbers into the modules of its
// particle system. Modules whose numbers are zero or empty are left as the component made them.
// BuildTemplate calls it once for each layer, in the order of the description.
void AddLayer(GameObject& root, const Layer& layer, bool inInterface) {
    GameObject& object = GameObject::Create(layer.name, &root.GetTransform());
    // The interface draws particles in their object's plane: there the shape turns, not the
    // object, and places are canvas units, 100 to a particle unit.
    object.GetTransform().SetLocalPosition(inInterface ? layer.offset * 100.0f : layer.offset);
    // Turning the object as well as the shape would apply the angles twice, so an interface layer
    // keeps its object unturned and hands the same angles to the shape further down.
    if (!inInterface) object.GetTransform().SetLocalEulerAngles(layer.euler);
    auto& ps = object.AddComponent<ParticleSystem>();
    auto& main = ps.Main();
    // Showing a copy does not start its particles; they wait for a player to start them. The sound
    // made in BuildTemplate does the opposite and starts by itself when its object becomes active.
    main.playOnAwake = false;
    main.duration = layer.duration;
    // The two numbers are the ends of a range. Equal ends, such as the {0.3, 0.3} of the ring in
    // kPop, leave no spread, so a lone ring has the same life and size each time it is played.
    main.startLifetime = MinMaxCurve::TwoConstants(layer.lifetime.x, layer.lifetime.y);
    main.startSpeed = MinMaxCurve::TwoConstants(layer.speed.x, layer.speed.y);
    main.startSize = MinMaxCurve::TwoConstants(layer.size.x, layer.size.y);
    // Given to every layer, also those without spin, so that clouds, squares and stars of one
    // burst do not all point the same way.
    main.startRotation = MinMaxCurve::TwoConstants(0, 360);
    // The comparison covers alpha too: the glow of kPlatformWin is white in both colours but has
    // alpha 0.4 and 0.25, so it becomes a two-colour range, while the rings, with equal colours,
    // get a single constant.
    main.startColor = layer.colorA == layer.colorB ? MinMaxGradient(layer.colorA)
                                                   : MinMaxGradient::TwoColors(layer.colorA, layer.colorB);
    main.gravityModifier = layer.gravity;
    // In the world the particles stay where they were born while the block slides on; in the
    // interface they are drawn relative to their object.
    main.simulationSpace =
        inInterface ? ParticleSystem::SimulationSpace::Local : ParticleSystem::SimulationSpace::World;
    // A ceiling well above what the table asks for. The confetti of kPlatformWin is the largest:
    // 40 at once and 50 a second for 0.45 s come to about 62 in one run. A layer that needs more
    // than 400 alive together has to raise this too.
    main.maxParticles = 400;
    ps.Emission().rateOverTime = layer.rate;
    // A burst is a time and a count: the glints of kSparkle become {0.03, 14}, a moment after the
    // stars. With a count of zero no burst is set and only the rate makes particles.
    if (layer.burst > 0) ps.Emission().bursts = {{layer.burstTime, float(layer.burst)}};
    ps.Shape().shapeType = layer.shape;
    // Rings and the lock's flash are one particle with speed 0 and radius 0.01, so it is born
    // almost at the object's centre and swells around it. A wider radius would put it off centre
    // by a different amount at each play.
    ps.Shape().radius = layer.radius;
    // Set whatever the shape is, though the table gives an angle only to its cone layers: 14 makes
    // the narrow jet of a cannon, 55 the wide spray of the stars in kSparkle.
    ps.Shape().angle = layer.angle;
    // The angles that turn the object in the world turn the emitting shape here. For a left cannon
    // that is {-72, 90, 0}, for a right one {-72, -90, 0}.
    if (inInterface) ps.Shape().rotation = layer.euler;
    if (layer.drag > 0) ps.LimitVelocityOverLifetime() = {true, layer.drag};
    // Either end is enough to switch the spin on, so a range that starts at zero, such as {0, 90},
    // would still turn. Ranges like {-260, 260} let the pieces of one burst turn both ways.
    if (layer.spin.x != 0 || layer.spin.y != 0)
        ps.RotationOverLifetime() = {true, MinMaxCurve::TwoConstants(layer.spin.x, layer.spin.y)};
    // Without keys the module stays untouched; the confetti relies on this to keep its size and
    // leave only by fading. With {0, 0.4}, {0.15, 1}, {0.8, 0.9}, {1, 0} the stars grow during the
    // first 15% of their life, hold nearly full size until 80% and shrink to nothing at the end.
    if (!layer.sizeKeys.empty()) {
        ps.SizeOverLifetime().enabled = true;
        ps.SizeOverLifetime().size = MinMaxCurve::FromCurve(LinearCurve(layer.sizeKeys));
    }
    std::vector<GradientAlphaKey> alphas;
    // The table writes a key as time, then alpha, but GradientAlphaKey takes alpha first, so the
    // two are swapped: {0.45, 0.8} becomes {0.8, 0.45}, alpha 0.8 at 45% of the life. Passing them
    // straight through would still compile and give a wrong fade.
    for (Vec2 k : layer.alphaKeys) alphas.push_back({k.y, k.x});
    ps.ColorOverLifetime().enabled = true;
    // Both colour keys are white, so this gradient changes only the alpha over a particle's life.
    // The hue is left to the start colour, which is also the one EffectApplier replaces when it
    // tints an effect.
    ps.ColorOverLifetime().color = Gradient({{Color::White(), 0}, {Color::White(), 1}}, std::move(alphas));
    ps.Renderer().texture = TextureOf(layer.look);
    ps.Renderer().blend = layer.blend;
    if (inInterface) object.AddComponent<UIParticleRenderer>();
    // In the table the confetti of kSplash and kPlatformWin and the four cannons are marked
    // lavish; the other layers go without this component.
    if (layer.lavish) object.AddComponent<MotionSensitiveParticles>();
}

}  // namespace

// The table is built on the first call and never changes afterwards, so references to it and to
// its entries stay valid until the program ends. Initialization of a local static runs once even
// when several threads arrive together.
const std::vector<Description>& Descriptions() {
    static const std::vector<Description> all = MakeDescriptions();
    return all;
}

// Compares whole names one after another and gives nullptr when none is equal. The pointer leads
// into the shared table, so the caller neither owns it nor has to copy the entry.
const Description* Find(const std::string& name) {
    for (const Description& d : Descriptions())
        if (d.name == name) return &d;
    return nullptr;
}

// Holds one entry for each of the nine descriptions, written by hand: a new effect needs a line
// here as well as its entry in MakeDescriptions. The four Static ones are the effects that blocks
// set off during play, and the manager makes those when the container starts; the five others
// belong to rarer events.
std::vector<EffectProperty> PoolEntries() {
    // A cleared board plays a death effect for every block within a third of a second.
    return {EffectProperty::Static(kPop, 6, 24),
            EffectProperty::Static(kSparkle, 2, 24),
            EffectProperty::Static(kSplash, 2, 24),
            EffectProperty::Static(kMergePop, 4, 8),
            EffectProperty(kLockOpen, 2),
            EffectProperty(kPlatformWin, 1),
            EffectProperty(kBossWin, 1),
            EffectProperty(kBossDefeat, 1),
            EffectProperty(kWinParticles, 1)};
}

// Gives nullptr for Sound::None, and BuildTemplate then makes no speaker at all. Pop and HighPop
// are the same sound function called with different arguments; Tinkle and Splash have no ready
// sound and are synthesized here.
std::shared_ptr<AudioClip> SoundOf(Sound sound) {
    switch (sound) {
        case Sound::None:
            return nullptr;
        case Sound::Pop:
            return GameSounds::Pop(0);
        case Sound::HighPop:
            return GameSounds::Pop(3);
        case Sound::Chime:
            return GameSounds::Chime();
        case Sound::Clunk:
            return GameSounds::Clunk();
        case Sound::Tinkle: {
            // The lambda is called on the spot, and the static keeps its result: the clip is
            // computed at the first request and every later one shares it, so further copies of
            // the effect cost no new synthesis.
            static std::shared_ptr<AudioClip> clip = [] {
                Synth s(0.35f);
                // Two quick high bells a fifth apart.
                s.Tone(Synth::Wave::Sine, 2637, 2637, 1.0f, {0.002f, 0.0f, 0.18f});
                // 3951 / 2637 is about 1.498, close to the 3:2 of a pure fifth. Changing one
                // bell's pitch means changing the other by the same factor to keep the interval.
                s.Tone(Synth::Wave::Sine, 3951, 3951, 0.7f, {0.002f, 0.0f, 0.22f}, 0.06f);
                // 7902 is twice 3951, an octave above the second bell. At 0.08 against 1.0 and 0.7
                // it only adds a faint shimmer to the two main tones.
                s.Tone(Synth::Wave::Sine, 7902, 7902, 0.08f, {0.002f, 0.0f, 0.05f});
                s.Soften(9000);
                return s.Finish("tinkle", 0.2f);
            }();
            return clip;
        }
        case Sound::Splash: {
            // Kept in a static like the tinkle, each case with its own, so asking for one sound
            // never computes the other.
            static std::shared_ptr<AudioClip> clip = [] {
                Synth s(0.3f);
                // A soft burst of air, falling, with a little pop under it.
                s.Noise(1.0f, {0.004f, 0.01f, 0.2f}, 600, 7000, 300, 2500);
                s.Tone(Synth::Wave::Sine, 330, 520, 0.45f, {0.002f, 0.0f, 0.08f});
                s.Soften(6000);
                return s.Finish("splash", 0.22f);
            }();
            return clip;
        }
    }
    return nullptr;
}

// Makes the recipe for one effect but builds no object yet; the layers, the sound and the player
// come into being when the template runs the function on a root.
std::shared_ptr<Template> BuildTemplate(const Description& description) {
    // The description is captured by value because the function runs after this call has returned.
    // A captured reference would bind the template to an object of the caller's that may be gone
    // by then.
    auto t = std::make_shared<FunctionTemplate>(description.name, [description](GameObject& root) {
        for (const Layer& layer : description.layers) AddLayer(root, layer, description.inInterface);
        // The clip is tested in the same step that fetches it, so kWinParticles, whose sound is
        // None, ends up with its four layers and no "Sound" child.
        if (auto clip = SoundOf(description.sound)) {
            // Plays each time the pool shows the instance and stops when it hides it.
            GameObject& speaker = GameObject::Create("Sound", &root.GetTransform());
            auto& source = speaker.AddComponent<AudioSource>();
            source.SetClip(std::move(clip));
            source.SetVolume(0.8f);
            source.SetPlayOnAwake(true);
        }
        // Comes last on purpose: the layers and the speaker are already under the root, so
        // validation sees the finished effect. Anything added after this line would be missed by
        // it.
        root.AddComponent<ParticlePlayer>().OnValidate();
    });
    // Copies wait in the pool until played.
    t->SetActiveOnInstantiate(false);
    return t;
}

// The pool object needs the Effects component on its root, where EffectInstaller expects it, and
// that component gets its entries before anything can be asked of it. Unlike the effects' own
// templates, this one is not set to start inactive.
std::shared_ptr<Template> PoolTemplate() {
    return std::make_shared<FunctionTemplate>(
        "Effects", [](GameObject& o) { o.AddComponent<Effects>().SetEffectsProperties(PoolEntries()); });
}

// Registers one template per description, so a new entry in the table needs no line here. The path
// is the fixed prefix plus the description's name, which means that renaming an effect also moves
// its template, and whoever loads it by path must follow.
void RegisterTemplates() {
    for (const Description& d : Descriptions())
        Resources::Register("Prefabs/Effects/" + d.name, BuildTemplate(d));
}

}  // namespace cascade::effect_library
