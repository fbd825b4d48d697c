/*
 * Runs a self-playing board of sliding, merging blocks: a swipe is resolved at once on the grid,
 * then shown over the following frames. Swipe rewrites _grid to the final layout and gives each
 * piece its from and to cells; Animate slides the pieces, and when the time is up it carries out
 * the merges and spawns a block. So _grid is ahead of the picture while _moving is set, and
 * further swipes are refused until the landing. A block about to merge has already left the grid
 * but keeps its entry in _pieces.
 */
#include "apps/cascade/demo_board.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/tween/ease.h"

namespace cascade {
namespace {
constexpr float kTimePerCell = 0.075f;
constexpr float kIdleBeforeAutoplay = 0.9f;
constexpr float kBendPerSpeed = 2.2f;  // degrees of lean per cell per second
constexpr float kMaxBend = 24;

// One step of a damped spring towards a target.
void Spring(float& x, float& v, float target, float stiffness, float damping, float dt) {
    // The speed is updated first and the position uses the new speed, which keeps the swing
    // steadier than using the old one. At stiffness 260 critical damping would be 2 * sqrt(260),
    // about 32, so a damping of 11 lets the value overshoot and come back.
    v += ((target - x) * stiffness - v * damping) * dt;
    x += v * dt;
}
}  // namespace

DemoBoard::DemoBoard(Int2 size, Transform& platform, int32_t seed)
    : _size(size),
      _platform(&platform),
      _random(Random::StateFromSeed(seed)),
      _grid(size_t(size.x * size.y), nullptr) {}

DemoBoard::~DemoBoard() = default;

void DemoBoard::Start() {
    // The game's own swipes: a drag (the mouse acts as a finger), the arrow keys or WASD.
    _input = std::make_unique<MobileInput>(nullptr, CancellationToken{});
    _input->Swiped.SubscribeForever([this](Int2 direction) {  // the input goes with the board
        _idle = 0;
        Swipe(direction);
    });
    ResetBoard();
}

// The result points into _pieces, so it holds only until a spawn or an erase changes the vector.
DemoBoard::Piece* DemoBoard::PieceOf(showcase::Block* block) {
    for (Piece& p : _pieces)
        if (p.block == block) return &p;
    return nullptr;
}

void DemoBoard::Spawn(Int2 cell, int value, bool animate) {
    showcase::Block& block = showcase::CreateBlock(value, _platform);
    block.GetTransform().SetLocalPosition(showcase::CellPosition(_size, cell));
    At(cell) = &block;
    Piece piece;
    piece.block = &block;
    piece.cell = piece.from = piece.to = cell;
    piece.appear = animate ? 0 : 1;
    // Taken after the block is placed, so the first velocity in Animate starts from here and a new
    // block does not lean.
    piece.lastPosition = block.GetTransform().Position();
    if (animate) block.GetTransform().SetLocalScale(Vec3::Zero());
    _pieces.push_back(piece);
}

void DemoBoard::SpawnRandom() {
    std::vector<Int2> empty;
    for (int y = 0; y < _size.y; ++y)
        for (int x = 0; x < _size.x; ++x)
            if (!At({x, y})) empty.push_back({x, y});
    if (empty.empty()) return;
    Random::WithState(_random, [&] {
        Int2 cell = empty[size_t(Random::Range(0, int(empty.size())))];
        Spawn(cell, Random::Value() < 0.75f ? 1 : 2, true);
    });
}

void DemoBoard::ResetBoard() {
    for (Piece& p : _pieces) Destroy(&p.block->GetGameObject());
    _pieces.clear();
    std::fill(_grid.begin(), _grid.end(), nullptr);
    // A board that shows the palette and already has merges waiting.
    const int values[] = {1, 1, 2, 3, 2, 4, 5, 3, 6, 1};
    const Int2 cells[] = {{0, 0}, {2, 0}, {4, 1}, {1, 1}, {3, 2}, {0, 3}, {2, 3}, {4, 4}, {1, 4}, {3, 4}};
    // Cells outside a smaller board are skipped: at 4 x 4, six of the ten blocks remain.
    for (size_t i = 0; i < std::size(values); ++i)
        if (cells[i].x < _size.x && cells[i].y < _size.y) Spawn(cells[i], values[i], false);
}

bool DemoBoard::Swipe(Int2 d) {
    if (_moving || (d.x == 0 && d.y == 0)) return false;
    // Walk from the side the blocks move towards, so each lands against the ones ahead.
    std::vector<Int2> order;
    for (int y = 0; y < _size.y; ++y)
        for (int x = 0; x < _size.x; ++x) order.push_back({x, y});
    // The dot product with d orders cells along the swipe: for {1, 0}, x = 3 comes before x = 0.
    // Ties lie in different lanes, which do not affect each other.
    std::sort(order.begin(), order.end(),
              [&](Int2 a, Int2 b) { return a.x * d.x + a.y * d.y > b.x * d.x + b.y * d.y; });
    // Filled as blocks settle, so the walk sees where the ones ahead will stop, not where they
    // stood.
    std::vector<showcase::Block*> next(_grid.size(), nullptr);
    std::vector<bool> merged(_grid.size(), false);
    auto index = [&](Int2 c) { return size_t(c.y * _size.x + c.x); };
    bool anyMove = false;
    int longest = 0;
    for (Int2 cell : order) {
        showcase::Block* block = At(cell);
        if (!block) continue;
        Piece* piece = PieceOf(block);
        Int2 target = cell;
        while (true) {
            Int2 ahead{target.x + d.x, target.y + d.y};
            if (ahead.x < 0 || ahead.y < 0 || ahead.x >= _size.x || ahead.y >= _size.y) break;
            showcase::Block* other = next[index(ahead)];
            if (!other) {
                target = ahead;
                continue;
            }
            // A cell takes one merge per swipe. A row of 1 1 1 swiped right ends as empty, 1, 2:
            // the middle block joins the right one, and the left one stops behind them because
            // merged is set. Values rise on landing, so this compares the old ones.
            if (other->Value() == block->Value() && !merged[index(ahead)]) {
                target = ahead;
                piece->mergeInto = other;
                merged[index(ahead)] = true;
            }
            break;
        }
        piece->from = cell;
        piece->to = target;
        // A merging block gets no cell of its own; the survivor already holds it.
        if (!piece->mergeInto) next[index(target)] = block;
        if (target != cell) anyMove = true;
        longest = std::max(longest, std::abs(target.x - cell.x) + std::abs(target.y - cell.y));
    }
    if (!anyMove) {
        for (Piece& p : _pieces) p.mergeInto = nullptr;
        return false;
    }
    _grid = next;
    _moving = true;
    _moveTime = 0;
    _moveDuration = float(longest) * kTimePerCell;
    return true;
}

void DemoBoard::Update() {
    FrameDemand::NextFrame();  // it plays by itself, every frame
    float dt = Time::DeltaTime();
    if (!_moving) {
        _idle += dt;
        if (_idle >= kIdleBeforeAutoplay) {
            _idle = 0;
            Int2 directions[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
            int first = Random::WithState(_random, [] { return Random::Range(0, 4); });
            bool moved = false;
            // Tries the sides in turn from a random one, for instance 3, 0, 1, 2, and stops at the
            // first that moves. If none does, the board is stuck and starts over.
            for (int k = 0; k < 4 && !moved; ++k) moved = Swipe(directions[(first + k) % 4]);
            if (!moved) ResetBoard();
        }
    }
    Animate(dt);
}

void DemoBoard::Animate(float dt) {
    if (_moving) {
        _moveTime += dt;
        for (Piece& p : _pieces) {
            float cells = float(std::abs(p.to.x - p.from.x) + std::abs(p.to.y - p.from.y));
            // Blocks share one speed: a 1-cell slide arrives at 0.075 s and waits while a 3-cell
            // slide runs to 0.225 s. A block that stays has no distance to divide by and gets 1.
            float t = cells > 0 ? std::min(1.0f, _moveTime / (cells * kTimePerCell)) : 1;
            Vec3 a = showcase::CellPosition(_size, p.from), b = showcase::CellPosition(_size, p.to);
            p.block->GetTransform().SetLocalPosition(Vec3::Lerp(a, b, t));
        }
        if (_moveTime >= _moveDuration) {
            _moving = false;
            // Merges land: the block that moved in goes, the one it hit grows and pops.
            for (size_t i = 0; i < _pieces.size();) {
                Piece& p = _pieces[i];
                p.cell = p.from = p.to;
                if (p.mergeInto) {
                    showcase::Block* survivor = p.mergeInto;
                    survivor->SetValue(survivor->Value() + 1);
                    if (Piece* s = PieceOf(survivor)) s->squashV += 9;
                    Destroy(&p.block->GetGameObject());
                    _pieces.erase(_pieces.begin() + std::ptrdiff_t(i));
                    continue;
                }
                ++i;
            }
            SpawnRandom();
        }
    }
    // The velocity below divides by dt, so a frame without time leaves the springs and pops as
    // they are.
    if (dt <= 0) return;
    for (Piece& p : _pieces) {
        Transform& t = p.block->GetTransform();
        Vec3 position = t.Position();
        Vec3 velocity = (position - p.lastPosition) / dt;
        p.lastPosition = position;
        // The top trails behind the motion, then the spring throws it past upright and back.
        float targetX = std::clamp(-velocity.z * kBendPerSpeed, -kMaxBend, kMaxBend);
        float targetZ = std::clamp(velocity.x * kBendPerSpeed, -kMaxBend, kMaxBend);
        Spring(p.bendX, p.bendVX, targetX, 260, 11, dt);
        Spring(p.bendZ, p.bendVZ, targetZ, 260, 11, dt);
        p.block->SetBend(p.bendX, p.bendZ);
        Spring(p.squash, p.squashV, 0, 320, 13, dt);
        float scale = 1;
        if (p.appear < 1) {
            p.appear = std::min(1.0f, p.appear + dt / 0.28f);
            scale = Evaluate(Ease::OutBack, p.appear);
        }
        float s = std::clamp(p.squash, -0.5f, 0.5f);
        // A squash of 0.2 gives 0.8 of the height and 1.1 of the width and depth; a negative one
        // stretches the block upwards instead.
        t.SetLocalScale({scale * (1 + s * 0.5f), scale * (1 - s), scale * (1 + s * 0.5f)});
    }
}

DemoBoard& BuildDemoScene(Int2 boardSize, int32_t seed) {
    showcase::CreateCamera(boardSize);
    GameObject& platform = showcase::CreatePlatform(boardSize);
    GameObject& controller = GameObject::Create("Demo");
    return controller.AddComponent<DemoBoard>(boardSize, platform.GetTransform(), seed);
}

}  // namespace cascade
