#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "game/board/block_value.h"
#include "game/board/rules.h"
#include "game/solver/board_model.h"

// The swipe on the model: the one-pass resolution of a line and the step-by-step one it is
// checked against. The answers of the kinds come from the board's rules table.

namespace cascade {
namespace {

constexpr uint8_t kBlock = uint8_t(EntityTypes::Block);
constexpr uint8_t kWall = uint8_t(EntityTypes::Wall);
constexpr uint8_t kMagnet = uint8_t(EntityTypes::Magnet);
constexpr uint8_t kMovingWall = uint8_t(EntityTypes::MovingWall);
constexpr uint8_t kLock = uint8_t(EntityTypes::Lock);
constexpr uint8_t kMathGate = uint8_t(EntityTypes::MathGate);
constexpr uint8_t kKey = uint8_t(EntityTypes::Key);

constexpr int kCells = BoardModel::kMaxSide * BoardModel::kMaxSide;

/// A small list of slots that keeps its order on removal, as the engine's vectors do.
template <int N>
struct SlotList {
    uint8_t items[N];
    int size = 0;

    void Push(int slot) {
        if (size == N) throw std::logic_error("the board model's working list overflowed");
        items[size++] = uint8_t(slot);
    }
    void RemoveAt(int i) {
        std::memmove(items + i, items + i + 1, size_t(size - i - 1));
        --size;
    }
    int Find(int slot) const {
        for (int i = 0; i < size; ++i)
            if (items[i] == slot) return i;
        return -1;
    }
};

/// The rules table's answer of `standing` to `mover`.
const Answer& AnswerTo(const BoardModel::Piece& standing, const BoardModel::Piece& mover) {
    return AnswerOf(standing.Type(), MoverOf(mover.Type(), mover.value == standing.value));
}

/// The table's blocking answers by kind number, for the passes' inner loops: bit m is set when
/// the kind stops the movers of column m.
constexpr std::array<uint8_t, 256> kStopsColumns = [] {
    std::array<uint8_t, 256> stops{};
    for (int kind = 0; kind < 256; ++kind)
        for (int m = 0; m < kMoverCount; ++m)
            if (AnswerOf(EntityTypes(kind), Mover(m)).blocking == CollisionStrategy::Stop)
                stops[size_t(kind)] |= uint8_t(1 << m);
    return stops;
}();

/// Whether `standing` stops `mover` in front of it.
bool Stops(const BoardModel::Piece& standing, const BoardModel::Piece& mover) {
    return kStopsColumns[standing.kind] >> int(MoverOf(mover.Type(), mover.value == standing.value)) & 1;
}

}  // namespace

bool BoardModel::Movable(const Piece& p) {
    return !p.frozen && (p.kind == kBlock || p.kind == kKey || p.kind == kMovingWall);
}

ModelSwipe BoardModel::Swipe(Int2 direction) { return Resolve(direction, false); }

ModelSwipe BoardModel::SwipeStepByStep(Int2 direction) { return Resolve(direction, true); }

namespace {

// What the line's pass needs to know of a kind.
constexpr uint8_t kSlides = 1, kUnknownKind = 2;
constexpr std::array<uint8_t, 256> kKindClass = [] {
    std::array<uint8_t, 256> c{};
    for (uint8_t& k : c) k = kUnknownKind;
    for (uint8_t k : {kWall, kMagnet, kLock, kMathGate}) c[k] = 0;
    for (uint8_t k : {kBlock, kKey, kMovingWall}) c[k] = kSlides;
    return c;
}();

/// What stands in front of the entity being resolved, as the entities behind it will meet it.
struct Standing {
    enum Type : uint8_t { Edge, Barrier, Block, FrozenBlock, Lock, Magnet, Gate };
    int32_t value;
    int8_t d;  ///< cells from the front edge
    uint8_t slot;
    Type type;
};

}  // namespace

template <bool Horizontal, bool TowardsHigh>
__attribute__((always_inline)) inline ModelSwipe BoardModel::ResolveLineInOnePass(uint32_t occupied,
                                                                         const uint8_t* byDistance) {
    // Movers slide in lockstep, so one never catches up with another that still moves: taken front
    // to back, each entity's fate depends only on where those in front of it ended. They form a
    // stack from the front edge; an entity meets its top. Gates and magnets wait on the stack
    // for the first entity that crosses them; a lock waits for a key. Every mover moves one cell a
    // step until it stops, so the line takes one step more than the longest way travelled.
    const int last = (Horizontal ? _width : _height) - 1;
    auto place = [last](Piece& p, int d) {
        const int8_t at = int8_t(TowardsHigh ? last - d : d);
        if (Horizontal)
            p.x = at;
        else
            p.y = at;
    };
    Standing stack[kMaxSide + 1];
    int top = 0;
    stack[0] = {0, -1, 0, Standing::Edge};
    ModelSwipe result;
    int longest = 0;
    const uint32_t cells = occupied;
    while (occupied) {
        const int d = __builtin_ctz(occupied);
        occupied &= occupied - 1;
        const int s = byDistance[d];
        Piece& p = _pieces[size_t(s)];
        const uint8_t kind = p.kind;
        const int32_t value = p.value;
        int at = d;
        if (kind == kBlock && !p.frozen) {
            // The common case first: a block meets the top of the stack.
            int32_t v = value;
            for (;;) {
                Standing& t = stack[top];
                if (t.type == Standing::Block) {
                    if (t.value != v) {
                        at = t.d + 1;
                        stack[++top] = {v, int8_t(at), uint8_t(s), Standing::Block};
                        break;
                    }
                    _pieces[t.slot].alive = false;
                    ++result.merges;
                    v = AddToBlockValue(v, 1);
                    --top;
                } else if (t.type == Standing::Gate) {
                    v = AddToBlockValue(v, t.value);
                    _pieces[t.slot].alive = false;
                    --top;
                } else if ((t.type == Standing::FrozenBlock && t.value == v) || t.type == Standing::Magnet) {
                    if (t.type == Standing::FrozenBlock) {
                        ++result.merges;
                        v = AddToBlockValue(v, 1);
                    }
                    _pieces[t.slot].alive = false;
                    p.frozen = true;
                    at = t.d;
                    t = {v, int8_t(at), uint8_t(s), Standing::FrozenBlock};
                    break;
                } else {
                    at = t.d + 1;
                    stack[++top] = {v, int8_t(at), uint8_t(s), Standing::Block};
                    break;
                }
            }
            p.value = v;
        } else if (p.frozen) {
            // It takes the first step unless the entity in the next cell towards the front stood
            // through that step and stops it. That one has just been resolved; had it moved, it
            // would have left its cell, and standing it has not changed.
            const Piece* q = d > 0 && (cells >> (d - 1) & 1) ? &_pieces[byDistance[d - 1]] : nullptr;
            const bool stopped =
                q && q->alive && (Horizontal ? q->x : q->y) == (TowardsHigh ? last - (d - 1) : d - 1) &&
                Stops(*q, p);
            result.moved = result.moved || !stopped;
            // It never moves nor leaves its cell: nothing behind it reaches further.
            top = 0;
            stack[0] = {value, int8_t(d), uint8_t(s), kind == kBlock ? Standing::FrozenBlock : Standing::Barrier};
        } else if (kind == kKey || kind == kMovingWall) {
            // They pass over gates without using them up.
            int k = top;
            while (stack[k].type == Standing::Gate) --k;
            Standing& t = stack[k];
            if (t.type == Standing::Magnet) {
                _pieces[t.slot].alive = false;
                p.frozen = true;
                at = t.d;
                t = {0, int8_t(at), uint8_t(s), Standing::Barrier};
            } else if (t.type == Standing::Lock && kind == kKey) {
                _pieces[t.slot].alive = false;
                p.alive = false;
                at = t.d;
                for (int i = k; i < top; ++i) stack[i] = stack[i + 1];
                --top;
            } else {
                at = t.d + 1;
                const Standing self{0, int8_t(at), uint8_t(s), Standing::Barrier};
                if (k < top && stack[k + 1].d == at) {
                    stack[k + 1] = self;  // it stands on the gate, which nobody reaches any more
                } else {
                    for (int i = top; i > k; --i) stack[i + 1] = stack[i];
                    stack[k + 1] = self;
                    ++top;
                }
            }
        } else if (kind == kWall) {
            top = 0;
            stack[0] = {0, int8_t(d), uint8_t(s), Standing::Barrier};
        } else {
            const Standing::Type type = kind == kLock     ? Standing::Lock
                                        : kind == kMagnet ? Standing::Magnet
                                                          : Standing::Gate;
            stack[++top] = {value, int8_t(d), uint8_t(s), type};
        }
        place(p, at);
        longest = std::max(longest, d - at);
    }
    result.moved = result.moved || longest > 0;
    result.steps = 1 + longest;
    return result;
}

template <bool Horizontal, bool TowardsHigh>
ModelSwipe BoardModel::ResolveAlong(Int2 direction, bool stepByStep) {
    // Entities meet only along the swipe: each line (a row for a horizontal swipe, a column for a
    // vertical one) is resolved on its own. The swipe's steps are the longest line's.
    const int lines = Horizontal ? _height : _width;
    const int last = (Horizontal ? _width : _height) - 1;
    uint32_t occupied[kMaxSide] = {};
    uint8_t byDistance[kMaxSide][kMaxSide];
    uint32_t lineByLine = stepByStep ? ~0u : 0u;  // the lines resolved step by step
    uint8_t anyMovable = 0;
    for (int s = 0; s < _count; ++s) {
        const Piece& p = _pieces[size_t(s)];
        // The boss meets nobody.
        if (!p.alive || uint32_t(p.x) >= uint32_t(_width) || uint32_t(p.y) >= uint32_t(_height)) continue;
        const int line = Horizontal ? p.y : p.x;
        const int along = Horizontal ? p.x : p.y;
        const int d = TowardsHigh ? last - along : along;  // cells from the front edge
        const uint32_t bit = 1u << d;
        const uint8_t kind = kKindClass[p.kind];
        // Two in a cell: the list order decides, step by step.
        lineByLine |= uint32_t((occupied[line] & bit) != 0 || (kind & kUnknownKind)) << line;
        occupied[line] |= bit;
        byDistance[line][d] = uint8_t(s);
        anyMovable |= (kind & kSlides) & uint8_t(!p.frozen);
    }
    ModelSwipe result;
    if (!anyMovable) return result;
    for (int line = 0; line < lines; ++line) {
        ModelSwipe r;
        if (lineByLine >> line & 1) {
            uint8_t slots[kMaxEntities];
            int n = 0;
            bool moves = false;
            for (int s = 0; s < _count; ++s) {
                const Piece& p = _pieces[size_t(s)];
                if (p.alive && OnGrid(p.x, p.y) && (Horizontal ? p.y : p.x) == line) {
                    slots[n++] = uint8_t(s);
                    moves = moves || Movable(p) || p.frozen;
                }
            }
            // A line of frozen entities alone still takes the first step with the rest of the board.
            if (!moves) continue;
            r = ResolveLine(direction, slots, n);
        } else {
            // A line where nothing moves changes nothing and takes the one step that the board's
            // movable entities take anyway.
            r = ResolveLineInOnePass<Horizontal, TowardsHigh>(occupied[line], byDistance[line]);
        }
        result.moved = result.moved || r.moved;
        result.steps = std::max(result.steps, r.steps);
        result.merges += r.merges;
    }
    return result;
}

ModelSwipe BoardModel::Resolve(Int2 direction, bool stepByStep) {
    if (direction.x > 0) return ResolveAlong<true, true>(direction, stepByStep);
    if (direction.x < 0) return ResolveAlong<true, false>(direction, stepByStep);
    if (direction.y > 0) return ResolveAlong<false, true>(direction, stepByStep);
    return ResolveAlong<false, false>(direction, stepByStep);
}

ModelSwipe BoardModel::ResolveLine(Int2 direction, const uint8_t* line, int n) {
    ModelSwipe result;
    const int dx = direction.x, dy = direction.y;
    const int w = _width;
    // Live entities per cell and moving entities per cell: most questions of the engine ("who
    // else stands here", "who moves behind this obstacle") are answered by a count.
    uint8_t occupants[kCells];
    uint8_t movers[kCells];
    uint8_t inObstacles[kMaxEntities];  // occurrences in the obstacles list
    bool inMoving[kMaxEntities];
    SlotList<kMaxEntities * 2> moving;
    SlotList<kMaxEntities * 4> obstacles;

    auto cellOf = [w](const Piece& p) { return p.y * w + p.x; };
    {
        const Piece& p = _pieces[line[0]];
        const int first = dx != 0 ? p.y * w : p.x, stride = dx != 0 ? 1 : w, length = dx != 0 ? w : _height;
        for (int c = 0; c < length; ++c) occupants[first + c * stride] = movers[first + c * stride] = 0;
    }
    for (int k = 0; k < n; ++k) {
        inObstacles[line[k]] = 0;
        inMoving[line[k]] = false;
    }
    for (int k = 0; k < n; ++k) ++occupants[cellOf(_pieces[line[k]])];

    int movableMoving = 0;  // entries of the moving list that can still move
    auto addMoving = [&](int s) {
        moving.Push(s);
        inMoving[s] = true;
        ++movers[cellOf(_pieces[size_t(s)])];
        movableMoving += Movable(_pieces[size_t(s)]);
    };
    auto removeMovingAt = [&](int i) {
        const int s = moving.items[i];
        moving.RemoveAt(i);
        inMoving[s] = false;
        --movers[cellOf(_pieces[size_t(s)])];
        movableMoving -= Movable(_pieces[size_t(s)]);
    };
    auto removeMoving = [&](int s) {
        if (!inMoving[s]) return false;
        removeMovingAt(moving.Find(s));
        return true;
    };
    auto addObstacle = [&](int s) {
        obstacles.Push(s);
        ++inObstacles[s];
    };
    // The engine's kill: out of every list, every occurrence in the obstacles.
    auto kill = [&](int s) {
        Piece& p = _pieces[size_t(s)];
        p.alive = false;
        --occupants[cellOf(p)];
        if (inObstacles[s]) {
            int k = 0;
            for (int i = 0; i < obstacles.size; ++i)
                if (obstacles.items[i] != s) obstacles.items[k++] = obstacles.items[i];
            obstacles.size = k;
            inObstacles[s] = 0;
        }
        return removeMoving(s);
    };

    // Nothing becomes movable during a swipe: the edge pass needs only these.
    uint8_t movables[kMaxEntities];
    int movableCount = 0;
    for (int k = 0; k < n; ++k) {
        const int s = line[k];
        const Piece& p = _pieces[size_t(s)];
        if (Movable(p)) {
            movables[movableCount++] = uint8_t(s);
            addMoving(s);
        } else {
            addObstacle(s);
        }
        // A frozen entity takes the first step too (it is only dropped after its step).
        if (p.frozen) addMoving(s);
    }

    int iterations = 0;
    // A line without movers takes the board's first step only (it was called for its frozen).
    bool first = true;
    while (movableMoving > 0 || first) {
        first = false;
        // Penetration: each mover asks the first other entity in its cell.
        int merges = 0;
        for (int i = 0; i < moving.size; ++i) {
            const int ps = moving.items[i];
            Piece& P = _pieces[size_t(ps)];
            if (occupants[cellOf(P)] < 2) continue;
            int qs = -1;
            for (int k = 0; k < n; ++k) {
                const int s = line[k];
                const Piece& q = _pieces[size_t(s)];
                if (s != ps && q.alive && q.x == P.x && q.y == P.y) {
                    qs = s;
                    break;
                }
            }
            if (qs < 0) continue;
            Piece& Q = _pieces[size_t(qs)];
            const Answer& rule = AnswerTo(Q, P);
            // A gain comes with the answer, before its flags act, as a gate gives it.
            if (rule.gain != Gain::None) P.value = AddToBlockValue(P.value, GainOf(rule, Q.value));
            const PenetrationStrategy answer = Penetration(rule, Q.frozen);
            if (answer == PenetrationStrategy::None) continue;
            if (HasFlag(answer, PenetrationStrategy::Merge)) {
                P.value = AddToBlockValue(P.value, kMergeGain);
                ++merges;
            }
            if (HasFlag(answer, PenetrationStrategy::Freeze)) {
                addObstacle(ps);
                movableMoving -= Movable(P);
                P.frozen = true;
            }
            if (HasFlag(answer, PenetrationStrategy::Stop))
                if (removeMoving(ps)) --i;
            if (HasFlag(answer, PenetrationStrategy::KillPenetrator))
                if (kill(ps)) --i;
            if (HasFlag(answer, PenetrationStrategy::KillPenetrated))
                if (kill(qs)) --i;
        }
        result.merges += merges;

        // The edge, for every movable entity, stopped ones included.
        for (int k = 0; k < movableCount; ++k) {
            const int s = movables[k];
            const Piece& p = _pieces[size_t(s)];
            if (!p.alive || !Movable(p)) continue;
            if (OnGrid(p.x + dx, p.y + dy)) continue;
            removeMoving(s);
            if (!inObstacles[s]) addObstacle(s);
        }
        // Obstacles front to back; those stopped here stop the ones behind them in the same pass.
        for (int i = 0; i < obstacles.size; ++i) {
            const Piece& O = _pieces[obstacles.items[i]];
            const int bx = O.x - dx, by = O.y - dy;
            if (!OnGrid(bx, by) || movers[by * w + bx] == 0) continue;
            int mi = -1;
            for (int k = 0; k < moving.size; ++k) {
                const Piece& m = _pieces[moving.items[k]];
                if (m.x == bx && m.y == by) {
                    mi = k;
                    break;
                }
            }
            if (mi < 0) continue;
            const int ms = moving.items[mi];
            if (!Stops(O, _pieces[size_t(ms)])) continue;
            addObstacle(ms);
            removeMovingAt(mi);
        }
        if (moving.size > 0) ++iterations;

        // The step: movers advance one cell, frozen ones leave the list.
        ++result.steps;
        for (int i = 0; i < moving.size; ++i) {
            const int s = moving.items[i];
            Piece& p = _pieces[size_t(s)];
            if (Movable(p)) {
                --occupants[cellOf(p)];
                --movers[cellOf(p)];
                p.x = int8_t(p.x + dx);
                p.y = int8_t(p.y + dy);
                ++occupants[cellOf(p)];
                ++movers[cellOf(p)];
            } else {
                removeMovingAt(i);
                --i;
            }
        }
    }
    result.moved = iterations >= 1;
    return result;
}

}  // namespace cascade
