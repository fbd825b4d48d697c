/*
 * Keeps a board's entities in a fixed array of slots and answers questions about them. FromLevel
 * checks each level entity and hands it to Add, which fills the next unused slot. A dead piece
 * keeps its slot with `alive` off, so the counting, searching and describing loops walk the used
 * slots and skip the dead. Slot order is the list order, and Add preserves it when it packs the
 * living.
 */
#include "game/solver/board_model.h"

#include <stdexcept>
#include <string>

#include "game/levels/level.h"

namespace cascade {

BoardModel::BoardModel(Int2 size) {
    // Checked before the casts below, since int8_t would silently wrap a larger side, such as 256
    // to 0.
    if (size.x < 1 || size.y < 1 || size.x > kMaxSide || size.y > kMaxSide)
        throw std::invalid_argument("a board of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
                                    " cells; the model takes 1 to " + std::to_string(kMaxSide) + " a side");
    _width = int8_t(size.x);
    _height = int8_t(size.y);
}

BoardModel BoardModel::FromLevel(const Level& level) {
    BoardModel board(level.Size());
    for (size_t i = 0; i < level.entities.size(); ++i) {
        const Level::EntityDescription& d = level.entities[i];
        if (!IsPlaceableEntityType(int32_t(d.type)))
            throw std::invalid_argument("entity " + std::to_string(i) + " has no placeable type");
        // Nothing is dead on a fresh board, so entity i lands in slot i.
        board.Add(d.type, d.position, d.extraValue);
    }
    return board;
}

int BoardModel::Add(EntityTypes type, Int2 cell, int32_t value, bool frozen) {
    // Packing renumbers the slots: an index returned by an earlier Add may name another piece
    // afterwards.
    if (_count == kMaxEntities) {
        // Long boss games: the dead make room; the order of the living is the list order.
        int k = 0;
        // k never runs ahead of s, so a piece is copied only onto a slot already read: with slots
        // 0 and 2 alive, slot 2 moves to 1.
        for (int s = 0; s < _count; ++s)
            if (_pieces[size_t(s)].alive) _pieces[size_t(k++)] = _pieces[size_t(s)];
        for (int s = k; s < _count; ++s) _pieces[size_t(s)] = Piece{};
        _count = int16_t(k);
    }
    // Still full after packing means that every slot is alive.
    if (_count == kMaxEntities)
        throw std::invalid_argument("more than " + std::to_string(kMaxEntities) + " entities");
    if (type == EntityTypes::Boss)
        cell = {-1, -1};
    else if (!OnGrid(cell.x, cell.y))
        throw std::invalid_argument("the cell (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) +
                                    ") is outside the board");
    Piece& p = _pieces[size_t(_count)];
    p.kind = uint8_t(type);
    p.x = int8_t(cell.x);
    p.y = int8_t(cell.y);
    p.value = value;
    p.alive = true;
    p.frozen = frozen;
    return _count++;
}

int BoardModel::LiveCount() const {
    int n = 0;
    for (int s = 0; s < _count; ++s) n += _pieces[size_t(s)].alive;
    return n;
}

int BoardModel::BlockCount() const {
    int n = 0;
    for (int s = 0; s < _count; ++s)
        n += _pieces[size_t(s)].alive && _pieces[size_t(s)].Type() == EntityTypes::Block;
    return n;
}

int BoardModel::FirstBlockWithValue(int32_t value) const {
    for (int s = 0; s < _count; ++s) {
        const Piece& p = _pieces[size_t(s)];
        if (p.alive && p.Type() == EntityTypes::Block && p.value == value) return s;
    }
    return -1;
}

bool BoardModel::operator==(const BoardModel& other) const {
    // _count includes dead slots, so boards with the same living pieces but different numbers of
    // used slots are unequal.
    if (_width != other._width || _height != other._height || _count != other._count) return false;
    for (int s = 0; s < _count; ++s) {
        const Piece& a = _pieces[size_t(s)];
        const Piece& b = other._pieces[size_t(s)];
        // Dead slots match whatever they still hold.
        if (a.alive != b.alive) return false;
        if (a.alive && !(a == b)) return false;
    }
    return true;
}

std::string BoardModel::Describe() const {
    std::string out;
    for (int s = 0; s < _count; ++s) {
        const Piece& p = _pieces[size_t(s)];
        if (!p.alive) continue;
        if (!out.empty()) out += ' ';
        out += std::string(EntityTypeName(p.Type())) + "(" + std::to_string(p.x) + "," + std::to_string(p.y) +
               ")";
        if (p.Type() == EntityTypes::Block || p.Type() == EntityTypes::MathGate)
            out += "=" + std::to_string(p.value);
        if (p.frozen) out += "F";
    }
    return out;
}

}  // namespace cascade
