#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/async/task.h"
#include "engine/core/event.h"
#include "engine/core/int2.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/render/bounds.h"
#include "engine/scene/ref.h"
#include "game/board/block_spawner.h"
#include "game/construction/pool.h"
#include "game/levels/built_level.h"
#include "game/levels/entities_config.h"
#include "game/levels/level.h"
#include "game/levels/levels_config.h"
#include "game/levels/settings.h"

namespace cascade {

class Block;
class Camera;
class Entity;
class Platform;
class Renderer;
class Services;
class Transform;
class Wall;

/// Turns a level into entities on a grid under the platform, frames the camera on it, rebuilds it
/// for a restart keeping its walls, spawns single blocks during merge-target levels, recolours
/// the floor and the walls on the board, and animates the board in and out.
class LevelBuilder : public IBlockSpawner {
public:
    /// Wherever it is bound, the boss handler finds it as its spawner.
    using AlsoBoundAs = std::tuple<IBlockSpawner>;

    /// The platform: every entity of the board but the boss is its child; the slides move it.
    /// Set with the two parts below by SetPlatform.
    Transform* ObjectsParent = nullptr;
    /// The level plate, scaled to the level size.
    Transform* LevelTransform = nullptr;
    /// The floor, tiled one tile per cell and coloured by the palette.
    Renderer* FloorRenderer = nullptr;
    /// The part of the screen, in pixels from the bottom left, that the board and whatever
    /// stands off it (the boss) must stay inside, clear of the interface. Unset, the camera keeps
    /// to the distance rule alone.
    std::function<Rect()> ScreenFrame;

    /// `services` are what the entities made from templates are injected with (the lock's
    /// effect manager), and where the player's motion choice is found (reduced motion shortens
    /// the slides); none is fine when no template needs any.
    LevelBuilder(IPool<Block>& blockPool, IPool<Wall>& wallPool, const EntitiesConfig& entitiesConfig,
                 Settings& settings, const LevelsConfig& config, Camera& camera,
                 const Services* services = nullptr);
    LevelBuilder(const LevelBuilder&) = delete;  // its subscription and the shared lists point at it
    LevelBuilder& operator=(const LevelBuilder&) = delete;
    ~LevelBuilder();

    /// The platform the board stands on: its object, its plate and its floor, taken from the
    /// parts it holds by reference (never by the order of its renderers). Needed before Build.
    void SetPlatform(Platform& platform);
    Platform* GetPlatform() const { return _platform.Get(); }

    /// Clears the board and builds `toBuild` from scratch where the platform stands.
    BuiltLevel Build(const Level& toBuild);
    /// Rebuilds the level on screen for a restart: its walls stay, everything else is made anew
    /// in its starting cell, the walls last in the entity list.
    BuiltLevel Respawn(const Level& toBuild, const BuiltLevel& level);
    /// A block from the pool in `position` with `value`, added to the board's lists and shown.
    Block* SpawnBlock(Int2 position, int32_t value) override;
    /// Looks down at the board from far enough that its longer side fits, pitched 80°. With a
    /// ScreenFrame, it then comes as close as the board and what stands off it fit inside the
    /// frame (backing off as far as they need, coming at most a sixth closer) and moves aside to
    /// centre them in it.
    void RecalculateCamera();
    /// The floor takes the floor colour, the walls on the board the platform colour.
    void OnEnvironmentChanged(const EnvironmentColors& colors);

    /// The board slides out past the left edge of the screen.
    Task<> AnimateHide();
    /// The board slides in from the right and comes to rest at the origin.
    Task<> AnimateShow();
    /// Everything but the walls and `notAnimate` vanishes row by row, front row first.
    Task<> AnimateDisappear(std::vector<Entity*> notAnimate) override;
    /// Everything but the walls and `notAnimate` appears row by row, front row first.
    Task<> AnimateBuild(std::vector<Entity*> notAnimate);
    /// How long one entity's own show or hide in a sweep lasts.
    static float GetAnimationTime() { return 0.5f; }

    Int2 LevelSize() const { return _levelSize; }
    const BuiltLevel& Current() const { return _level; }

private:
    void ClearLevel();
    /// Destroys the copies made for the board that play killed: they left the lists but not the
    /// scene.
    void DestroyKilledCopies();
    void InitGrid(Int2 levelSize);
    Entity* InstantiateEntity(const Level::EntityDescription& entityDesc, const CellGrid& grid, Vec3 offset);
    void OnBlockSpawned(Block& entity, const Level::EntityDescription& desc);
    void OnWallSpawned(Wall& entity, const Level::EntityDescription& desc);
    template <typename T>
    T& Copy(const std::string& path, const char* what);
    /// Where the ray through a viewport point meets the scene's colliders, as x; `fallback`
    /// when it meets none.
    float SlideTarget(Vec2 viewportPoint, float halfWidth, float fallback) const;
    Task<> HideBlock(Block* block, float delay);
    /// The camera at `distance` moved back and aside until the board at rest and the off-board
    /// entities fit `frame` and stand in its middle.
    void FitCamera(float distance, Rect frame);
    /// Notes where the entities off the board stand, at their full size, for the framing.
    void NoteOffBoardBounds();

    IPool<Block>& _blockPool;
    IPool<Wall>& _wallPool;
    const LevelsConfig& _config;
    const EntitiesConfig& _entitiesConfig;
    Camera& _camera;
    const Settings& _settings;
    /// 1, or less while the player chose reduced motion.
    float SlideTimeScale() const;

    const Services* _services;
    Ref<Platform> _platform;
    // The lists live as long as the builder; every BuiltLevel shares them.
    BuiltLevel _level;
    std::vector<Wall*> _walls;
    // Every copy made from a template for the board on screen, killed ones included: a killed
    // key, lock, gate or magnet is dropped from the lists but keeps its object.
    std::vector<Ref<Entity>> _copies;
    Int2 _levelSize;
    std::vector<Bounds> _offBoard;
    Connection _environmentChanged;
};

}  // namespace cascade
