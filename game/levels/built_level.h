#pragma once

#include <memory>
#include <vector>

#include "engine/core/int2.h"
#include "game/levels/cell.h"

namespace cascade {

class Block;
class Entity;

/// The cells of a board, indexed [x, y]: dimension 0 is the width, dimension 1 the height.
class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int width, int height)
        : _width(width), _height(height), _cells(size_t(width) * size_t(height)) {}

    int Width() const { return _width; }
    int Height() const { return _height; }
    Int2 Size() const { return {_width, _height}; }
    bool Contains(Int2 cell) const {
        return cell.x >= 0 && cell.y >= 0 && cell.x < _width && cell.y < _height;
    }

    Cell& operator()(int x, int y) { return _cells[Index(x, y)]; }
    const Cell& operator()(int x, int y) const { return _cells[Index(x, y)]; }
    Cell& operator[](Int2 cell) { return (*this)(cell.x, cell.y); }
    const Cell& operator[](Int2 cell) const { return (*this)(cell.x, cell.y); }

private:
    size_t Index(int x, int y) const { return size_t(y) * size_t(_width) + size_t(x); }

    int _width = 0;
    int _height = 0;
    std::vector<Cell> _cells;
};

/// What the level builder returns for a built board. The lists and the grid are shared objects:
/// the builder and the entities manager hold the same ones, so a block spawned or killed during
/// the level is seen by both. The entities themselves belong to the scene.
struct BuiltLevel {
    std::shared_ptr<std::vector<Block*>> Blocks = std::make_shared<std::vector<Block*>>();
    /// Every entity created from the level, blocks included, in creation order.
    std::shared_ptr<std::vector<Entity*>> Entities = std::make_shared<std::vector<Entity*>>();
    std::shared_ptr<CellGrid> Grid = std::make_shared<CellGrid>();
};

}  // namespace cascade
