#pragma once

#include <memory>
#include <vector>

#include "engine/core/int2.h"
#include "engine/core/random.h"
#include "engine/render/showcase.h"
#include "engine/scene/component.h"
#include "game/input/mobile_input.h"

namespace cascade {

/// The engine demo shown until the game arrives: numbered blocks that slide across the platform
/// when swiped (the game's swipe input: a drag, arrow keys or WASD; or on their own when left alone), lean
/// into the motion on their bones, spring back, and merge with their equals.
class DemoBoard : public Component {
public:
    DemoBoard(Int2 size, Transform& platform, int32_t seed);
    ~DemoBoard() override;

    /// Slides every block towards a side; false when nothing can move that way.
    bool Swipe(Int2 direction);
    bool Moving() const { return _moving; }

protected:
    void Start() override;
    void Update() override;

private:
    struct Piece {
        showcase::Block* block = nullptr;
        Int2 cell;
        // Motion of the current swipe.
        Int2 from, to;
        showcase::Block* mergeInto = nullptr;
        // Springs of the body: the bend and a squash for pops.
        float bendX = 0, bendZ = 0, bendVX = 0, bendVZ = 0;
        float squash = 0, squashV = 0;
        float appear = 1;  // 0..1 while popping in
        Vec3 lastPosition;
    };

    showcase::Block*& At(Int2 cell) { return _grid[size_t(cell.y * _size.x + cell.x)]; }
    Piece* PieceOf(showcase::Block* block);
    void Spawn(Int2 cell, int value, bool animate);
    void SpawnRandom();
    void ResetBoard();
    void Animate(float dt);

    Int2 _size;
    Transform* _platform;
    RandomState _random;
    std::vector<showcase::Block*> _grid;
    std::vector<Piece> _pieces;
    bool _moving = false;
    float _moveTime = 0, _moveDuration = 0;
    float _idle = 0;
    std::unique_ptr<MobileInput> _input;  // its loops end with it
};

/// Builds the demo into the active scene: camera, platform and a board of blocks.
DemoBoard& BuildDemoScene(Int2 boardSize, int32_t seed);

}  // namespace cascade
