#include "game/construction/level_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "engine/async/waits.h"
#include "engine/core/argument_error.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/services.h"
#include "engine/scene/transform.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "game/board/block.h"
#include "game/board/boss.h"
#include "game/board/key.h"
#include "game/board/lock.h"
#include "game/board/magnet.h"
#include "game/board/math_gate.h"
#include "game/board/moving_wall.h"
#include "game/board/wall.h"
#include "game/construction/platform.h"
#include "game/construction/scene_pool.h"
#include "game/effects/preferences.h"
#include "game/levels/entity_types.h"

namespace cascade {
namespace {
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
// Where a slide goes when no collider is under the screen's edge.
constexpr float kNoHitDistance = 50.0f;
// What the framing keeps in view of the board: the platform's rim and foot past the cells, and
// from the foot's underside to the top of a block.
constexpr float kBoardRim = 0.45f;
constexpr float kBoardBottom = -0.8f;
constexpr float kBoardTop = 1.0f;
constexpr float kMostGrowth = 1.2f;

bool Contains(const std::vector<Entity*>& list, const Entity* entity) {
    return std::find(list.begin(), list.end(), entity) != list.end();
}
}  // namespace

LevelBuilder::LevelBuilder(IPool<Block>& blockPool, IPool<Wall>& wallPool,
                           const EntitiesConfig& entitiesConfig, Settings& settings,
                           const LevelsConfig& config, Camera& camera, const Services* services)
    : _blockPool(blockPool),
      _wallPool(wallPool),
      _config(config),
      _entitiesConfig(entitiesConfig),
      _camera(camera),
      _settings(settings),
      _services(services) {
    _environmentChanged = settings.EnvironmentChanged.Subscribe(
        [this](const EnvironmentColors& colors) { OnEnvironmentChanged(colors); });
}

LevelBuilder::~LevelBuilder() = default;

void LevelBuilder::SetPlatform(Platform& platform) {
    _platform = &platform;
    ObjectsParent = &platform.GetTransform();
    LevelTransform = platform.Plate();
    FloorRenderer = platform.Floor();
}

BuiltLevel LevelBuilder::Build(const Level& toBuild) {
    if (!ObjectsParent)
        throw std::logic_error("LevelBuilder::Build needs the platform (SetPlatform) first");
    ClearLevel();
    Vec3 offset = ObjectsParent->Position();
    offset.y = 0;
    _levelSize = toBuild.Size();
    if (Transform* plate = LevelTransform) {
        Vec3 scale = plate->LocalScale();
        plate->SetLocalScale({float(_levelSize.x), scale.y, float(_levelSize.y)});
    }
    if (Renderer* floor = FloorRenderer)
        floor->GetMaterial().mainTextureScale = {float(_levelSize.x), float(_levelSize.y)};
    InitGrid(_levelSize);
    _offBoard.clear();  // the boss of the board before has gone with it
    RecalculateCamera();
    for (const Level::EntityDescription& description : toBuild.entities)
        _level.Entities->push_back(InstantiateEntity(description, *_level.Grid, offset));
    NoteOffBoardBounds();
    // Once more now that the boss stands: the frame makes room for it.
    if (ScreenFrame && !_offBoard.empty()) RecalculateCamera();
    return _level;
}

void LevelBuilder::ClearLevel() {
    // Destroy() of a pooled entity re-parents it, never touches these lists; a snapshot anyway.
    std::vector<Entity*> entities = *_level.Entities;
    for (Entity* entity : entities) entity->Destroy();
    DestroyKilledCopies();
    _level.Entities->clear();
    _level.Blocks->clear();
    _walls.clear();
}

void LevelBuilder::DestroyKilledCopies() {
    // Those still listed have just been destroyed; a second Destroy() of an object does nothing.
    for (const Ref<Entity>& copy : _copies)
        if (Entity* entity = copy.Get(); entity && !entity->GetGameObject().Destroyed()) entity->Destroy();
    _copies.clear();
}

void LevelBuilder::InitGrid(Int2 levelSize) {
    // Centres the cells on the origin: five columns start at (1 - 5) / 2 = -2 and reach 2, four
    // run from -1.5 to 1.5.
    const Vec3 start{(1.0f - float(levelSize.x)) / 2.0f, 0, (1.0f - float(levelSize.y)) / 2.0f};
    // A new grid: the manager keeps the old one until the next level starts.
    _level.Grid = std::make_shared<CellGrid>(levelSize.x, levelSize.y);
    for (int x = 0; x < levelSize.x; ++x)
        for (int y = 0; y < levelSize.y; ++y)
            (*_level.Grid)(x, y).Position = {start.x + float(x), 0, start.z + float(y)};
}

void LevelBuilder::RecalculateCamera() {
    Transform& camera = _camera.GetTransform();
    camera.SetRotation(Quat::AngleAxis(90, Vec3::Right()));
    float n, angle;
    if (_levelSize.x < _levelSize.y) {
        n = float(_levelSize.y);
        angle = _config.vertical * 60.0f;
    } else {
        n = float(_levelSize.x);
        angle = _config.horizontal * 32.20423f;  // 2·atan(tan 30° / 2) in degrees
    }
    const float distance = n / std::tan(angle * kDegrees);
    camera.SetPosition({0, distance, 0});
    camera.RotateAround(Vec3::Zero(), Vec3::Right(), -10);
    if (ScreenFrame) FitCamera(distance, ScreenFrame());
}

void LevelBuilder::NoteOffBoardBounds() {
    _offBoard.clear();
    for (Entity* entity : *_level.Entities) {
        if (entity->PositionInGrid() != Int2{-1, -1} || !entity->GetGameObject().ActiveInHierarchy())
            continue;
        for (MeshRenderer* renderer : entity->GetGameObject().GetComponentsInChildren<MeshRenderer>())
            if (renderer->GetMesh())
                _offBoard.push_back(renderer->GetMesh()->GetBounds().Transformed(
                    renderer->GetTransform().LocalToWorldMatrix()));
    }
}

void LevelBuilder::FitCamera(float distance, Rect frame) {
    if (!(frame.width >= 1) || !(frame.height >= 1) || !(distance > 0) || _levelSize.x <= 0 ||
        _levelSize.y <= 0)
        return;
    const float halfX = float(_levelSize.x) * 0.5f + kBoardRim;
    const float halfZ = float(_levelSize.y) * 0.5f + kBoardRim;
    // The board where it comes to rest, at the origin, whatever the slides are doing now.
    std::vector<Vec3> points;
    for (float x : {-halfX, halfX})
        for (float y : {kBoardBottom, kBoardTop})
            for (float z : {-halfZ, halfZ}) points.push_back({x, y, z});
    for (const Bounds& b : _offBoard)
        for (float x : {b.Min().x, b.Max().x})
            for (float y : {b.Min().y, b.Max().y})
                for (float z : {b.Min().z, b.Max().z}) points.push_back({x, y, z});

    Transform& camera = _camera.GetTransform();
    const Vec3 back = camera.Position() / distance;  // from the board's centre to the camera
    const Vec3 right = camera.Right();
    const float upZ = camera.Up().z;  // how much of a step forward shows as a step up the screen
    const float focal =
        float(_camera.PixelHeight()) * 0.5f / std::tan(_camera.FieldOfView() * 0.5f * kDegrees);
    if (!(focal > 0) || !(upZ > 0.1f)) return;
    Vec3 target = Vec3::Zero();
    float d = distance;
    // A roomy frame lets the board come a little closer than the distance rule puts it, so a
    // tall screen gives the board its spare height; never by more than kMostGrowth.
    const float closest = distance / kMostGrowth;
    // Each pass backs off by what the picture is too big and shifts by what it is off centre;
    // its size hardly depends on the shift, so a few passes settle both.
    for (int pass = 0; pass < 32; ++pass) {
        camera.SetPosition(target + back * d);
        Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        bool behind = false;
        for (const Vec3& p : points) {
            const Vec3 s = _camera.WorldToScreenPoint(p);
            behind = behind || !(s.z > _camera.NearClipPlane());
            lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
            hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
        }
        if (behind) {
            d *= 2;
            continue;
        }
        const float grow = std::max((hi.x - lo.x) / frame.width, (hi.y - lo.y) / frame.height);
        const Vec2 offset = frame.Center() - (lo + hi) * 0.5f;
        const float next = std::max(closest, d * grow * 1.0005f);
        if (grow <= 1.0f && std::fabs(next - d) < d * 1e-3f && std::fabs(offset.x) < 0.25f &&
            std::fabs(offset.y) < 0.25f)
            break;
        d = next;
        // Moving the camera one unit moves the picture about focal / d pixels the other way.
        const float perUnit = focal / d;
        target = target - right * (offset.x / perUnit) - Vec3{0, 0, offset.y / (perUnit * upZ)};
    }
    camera.SetPosition(target + back * d);
}

template <typename T>
T& LevelBuilder::Copy(const std::string& path, const char* what) {
    std::shared_ptr<EntityTemplate<T>> source = LoadEntityTemplate<T>(path, what);
    Scene& scene = ObjectsParent->GetGameObject().GetScene();
    GameObject& object = Instantiate(*source, BuildContext(scene, _services));
    T* entity = object.GetComponent<T>();
    if (!entity) throw std::logic_error("The template at '" + path + "' made no " + what);
    _copies.emplace_back(entity);
    return *entity;
}

Entity* LevelBuilder::InstantiateEntity(const Level::EntityDescription& entityDesc, const CellGrid& grid,
                                        Vec3 offset) {
    const Int2 cell = entityDesc.position;
    // Checked before anything is taken from a pool or copied, so a refused entity leaves nothing
    // behind; the boss stands off the grid and an unknown type is refused as such below.
    if (entityDesc.type != EntityTypes::Boss && IsPlaceableEntityType(int32_t(entityDesc.type)) &&
        !grid.Contains(cell))
        throw ArgumentOutOfRangeError("position", "(" + std::to_string(cell.x) + ", " +
                                                      std::to_string(cell.y) + ") is not a cell of the " +
                                                      std::to_string(grid.Width()) + " x " +
                                                      std::to_string(grid.Height()) + " grid");
    Entity* entity = nullptr;
    Block* block = nullptr;
    Wall* wall = nullptr;
    switch (entityDesc.type) {
        case EntityTypes::Wall:
            entity = wall = _wallPool.Get();
            break;
        case EntityTypes::Block:
            entity = block = _blockPool.Get();
            break;
        case EntityTypes::Magnet:
            entity = &Copy<Magnet>(_entitiesConfig.MagnetPrefab(), "magnet");
            break;
        case EntityTypes::MovingWall:
            entity = &Copy<MovingWall>(_entitiesConfig.MovingWallPrefab(), "moving wall");
            break;
        case EntityTypes::Lock:
            entity = &Copy<Lock>(_entitiesConfig.LockPrefab(), "lock");
            break;
        case EntityTypes::Key:
            entity = &Copy<Key>(_entitiesConfig.KeyPrefab(), "key");
            break;
        case EntityTypes::MathGate: {
            MathGate& gate = Copy<MathGate>(_entitiesConfig.MathGatePrefab(), "math gate");
            gate.SetValue(entityDesc.extraValue);
            entity = &gate;
            break;
        }
        case EntityTypes::Boss: {
            Boss& boss = Copy<Boss>(_entitiesConfig.BossPrefab(), "boss");
            boss.SetPositionInGrid({-1, -1});
            // The sign shows the value to build, in the numbers the blocks show.
            boss.SetTargetText(FormatBlockValue(entityDesc.extraValue, _settings.GameMode()));
            return &boss;
        }
        default:
            throw ArgumentOutOfRangeError("type",
                                          "no entity of type " + std::to_string(int32_t(entityDesc.type)));
    }
    entity->SetPositionInGrid(cell);
    Transform& transform = entity->GetTransform();
    // Pooled entities sit under a holder at the origin and copies have no parent: a world position.
    transform.SetLocalPosition(offset + grid[cell].Position);
    transform.SetParent(ObjectsParent, true);
    Vec3 local = transform.LocalPosition();
    transform.SetLocalPosition({local.x, 0, local.z});
    if (block) OnBlockSpawned(*block, entityDesc);
    if (wall) OnWallSpawned(*wall, entityDesc);
    return entity;
}

void LevelBuilder::OnBlockSpawned(Block& entity, const Level::EntityDescription& desc) {
    _level.Blocks->push_back(&entity);
    // A pooled block may still carry the bend of its last use, so the rig goes back to rest first.
    entity.ResetRig();
    entity.SetValue(desc.extraValue);
}

void LevelBuilder::OnWallSpawned(Wall& entity, const Level::EntityDescription&) {
    _walls.push_back(&entity);
}

BuiltLevel LevelBuilder::Respawn(const Level& toBuild, const BuiltLevel& level) {
    _level.Grid = level.Grid;
    std::vector<Entity*> entities = *_level.Entities;
    for (Entity* entity : entities)
        if (std::find(_walls.begin(), _walls.end(), entity) == _walls.end()) entity->Destroy();
    DestroyKilledCopies();
    _level.Entities->clear();
    _level.Blocks->clear();
    for (const Level::EntityDescription& description : toBuild.entities)
        if (description.type != EntityTypes::Wall)
            _level.Entities->push_back(InstantiateEntity(description, *_level.Grid, Vec3::Zero()));
    for (Wall* wall : _walls) _level.Entities->push_back(wall);
    NoteOffBoardBounds();
    return _level;
}

Block* LevelBuilder::SpawnBlock(Int2 position, int32_t value) {
    Level::EntityDescription description{EntityTypes::Block, position, value};
    auto* block = static_cast<Block*>(InstantiateEntity(description, *_level.Grid, Vec3::Zero()));
    // InstantiateEntity has already put the block in the block list; only the entity list is left.
    _level.Entities->push_back(block);
    block->Show(_entitiesConfig.ShowDuration(), _entitiesConfig.ShowEase(), 0);
    return block;
}

void LevelBuilder::OnEnvironmentChanged(const EnvironmentColors& colors) {
    if (Renderer* floor = FloorRenderer) {
        // A material of its own: the floor's look in the new colour, tiled to the level.
        auto material = floor->SharedMaterial() ? std::make_shared<Material>(*floor->SharedMaterial())
                                                : std::make_shared<Material>();
        material->color = colors.FloorColor();
        material->mainTextureScale = {float(_levelSize.x), float(_levelSize.y)};
        floor->SetSharedMaterial(std::move(material));
    }
    for (Wall* wall : _walls) wall->SetColor(colors.PlatformColor());
}

// ---- The board's animations ----

float LevelBuilder::SlideTarget(Vec2 viewportPoint, float halfWidth, float fallback) const {
    // A hit at x = 6 with a half width of 2.5 gives 8.5, so the board's near edge lies at the hit
    // point. The fallback is used as it is, with no half width added.
    RaycastHit hit;
    if (Physics::Raycast(_camera.ViewportPointToRay(viewportPoint), hit)) return hit.point.x + halfWidth;
    return fallback;
}

float LevelBuilder::SlideTimeScale() const {
    // Asked at each slide, so a choice made on the settings panel counts from the next one.
    const Preferences* preferences = _services ? _services->Find<Preferences>() : nullptr;
    return preferences ? preferences->SlideTimeScale() : 1.0f;
}

Task<> LevelBuilder::AnimateHide() {
    const float x = SlideTarget({-0.1f, 0.5f}, -float(_levelSize.x) * 0.5f, kNoHitDistance);
    // What stands off the board (a boss still standing after a skip) does not ride on the
    // platform: it shrinks away as the board leaves, so nothing of this level meets the next.
    // A plain tween, not Hide: no draw from the generator the board's spawns share.
    for (Entity* entity : *_level.Entities)
        if (entity->PositionInGrid() == Int2{-1, -1} && entity->GetTransform().Parent() != ObjectsParent &&
            !entity->GetGameObject().Destroyed() && entity->GetGameObject().ActiveSelf())
            TweenScale(entity->GetTransform(), Vec3::Zero(), _config.TimeOut() * SlideTimeScale())
                .SetEase(Ease::InBack)
                .SetDelay(_config.AnimateDelay());
    Tween slide = TweenPosition(*ObjectsParent, {x, 0, 0}, _config.TimeOut() * SlideTimeScale())
                      .SetEase(_config.EaseOut())
                      .SetDelay(_config.AnimateDelay());
    co_await slide;
}

Task<> LevelBuilder::AnimateShow() {
    const float x = SlideTarget({1.0f, 0.5f}, float(_levelSize.x) * 0.5f, kNoHitDistance);
    ObjectsParent->SetPosition({x, 0, 0});
    // What stands off the board grows in as its board arrives, instead of waiting there alone.
    for (Entity* entity : *_level.Entities)
        if (entity->PositionInGrid() == Int2{-1, -1} && entity->GetTransform().Parent() != ObjectsParent &&
            !entity->GetGameObject().Destroyed() && entity->GetGameObject().ActiveSelf()) {
            Transform& transform = entity->GetTransform();
            const Vec3 scale = transform.LocalScale();
            transform.SetLocalScale(Vec3::Zero());
            TweenScale(transform, scale, _config.TimeIn() * SlideTimeScale()).SetEase(Ease::OutBack);
        }
    Tween slide = TweenPosition(*ObjectsParent, Vec3::Zero(), _config.TimeIn() * SlideTimeScale())
                      .SetEase(_config.EaseIn());
    co_await slide;
}

// Hides the entities row by row as a value sweeps along z, leaving out walls and `notAnimate`. The
// task ends with the sweep; hides started near its end may still be running, so a caller that
// needs them finished has to wait longer.
Task<> LevelBuilder::AnimateDisappear(std::vector<Entity*> notAnimate) {
    const CellGrid& grid = *_level.Grid;
    const float firstZ = grid(0, 0).Position.z;
    const float lastZ = grid(0, grid.Height() - 1).Position.z;
    // The sweep belongs to the platform and writes through a shared value this flow also holds.
    auto sweep = std::make_shared<float>(firstZ);
    // With five rows, z goes from -2 to 2 and the sweep from -2 to 2.5; the extra half cell takes
    // it past the last row.
    Tween tween = TweenValue(*ObjectsParent, firstZ, lastZ + 0.5f, _config.DisappearTime(),
                             [sweep](float v) { *sweep = v; });
    std::vector<Entity*> toHandle;
    for (Entity* entity : *_level.Entities)
        if (std::find(_walls.begin(), _walls.end(), entity) == _walls.end() && !Contains(notAnimate, entity))
            toHandle.push_back(entity);
    for (;;) {
        // Once more after the tween has ended: a sweep shorter than a frame still reaches every row.
        const bool active = tween.IsActive();
        std::erase_if(toHandle, [this, &sweep](Entity* entity) {
            if (entity->GetTransform().LocalPosition().z > *sweep) return false;
            const float delay = Random::Range(0.0f, 0.3f);
            // Blocks go through HideBlock, which plays their effect after the delay; Forget lets
            // it run on its own, so the sweep does not wait for it.
            if (auto* block = dynamic_cast<Block*>(entity))
                HideBlock(block, delay).Forget();
            else
                entity->Hide(GetAnimationTime(), Ease::InBack, delay);
            return true;
        });
        if (!active) break;
        NextFrameWait frame = NextFrame();
        co_await frame;
    }
}

Task<> LevelBuilder::HideBlock(Block* block, float delay) {
    DelayWait wait = Delay(delay);
    co_await wait;
    block->PlayEffectInPos();
    // The random delay has already passed, so Hide gets none.
    block->Hide(GetAnimationTime(), Ease::InBack, 0);
}

// Shows the entities row by row, again without walls and `notAnimate`. They are scaled to zero
// first, so that none is seen before the sweep reaches its row.
Task<> LevelBuilder::AnimateBuild(std::vector<Entity*> notAnimate) {
    const CellGrid& grid = *_level.Grid;
    const float firstZ = grid(0, 0).Position.z;
    const float lastZ = grid(0, grid.Height() - 1).Position.z;
    auto sweep = std::make_shared<float>(0.0f);
    std::vector<Entity*> toHandle;
    for (Entity* entity : *_level.Entities)
        if (std::find(_walls.begin(), _walls.end(), entity) == _walls.end() &&
            !Contains(notAnimate, entity)) {
            toHandle.push_back(entity);
            entity->GetTransform().SetLocalScale(Vec3::Zero());
        }
    // With five rows the sweep runs from 0 to 2 - (-2 - 2) + 1 = 7: rows at -2, -1 and 0 show on
    // the first pass, those at 1 and 2 when it gets there. The task lasts until the sweep ends.
    Tween tween = TweenValue(*ObjectsParent, 0.0f, lastZ - (firstZ - lastZ) + 1.0f, _config.BuildTime(),
                             [sweep](float v) { *sweep = v; });
    for (;;) {
        const bool active = tween.IsActive();
        std::erase_if(toHandle, [&sweep](Entity* entity) {
            if (entity->GetTransform().LocalPosition().z > *sweep) return false;
            entity->Show(GetAnimationTime(), Ease::OutBack, 0);
            return true;
        });
        if (!active) break;
        NextFrameWait frame = NextFrame();
        co_await frame;
    }
}

}  // namespace cascade
