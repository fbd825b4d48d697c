// Boards and swipes from bytes: the board model and the real engine must leave the same board
// after every swipe.

#include <cstdio>
#include <unordered_set>

#include "fuzz/fuzz_target.h"
#include "game/tools/model_check.h"

using namespace cascade;

namespace {

// Most mutations of a short input leave the board, the swipes and the seed as they were (a bit
// the decoding does not read, a byte past the swipes), and a comparison builds a whole scene:
// a board already compared is not compared again. Keyed by a 64-bit hash of what the comparison
// is given, bounded so that a long run does not grow without end.
class PlayedBoards {
public:
    ~PlayedBoards() {
        if (_boards > 0)
            std::fprintf(stderr, "fuzz_board_model: %llu boards, %llu of them compared, %llu already compared\n",
                         _boards, _boards - _skipped, _skipped);
    }

    /// False when the same board, swipes and seed were compared before.
    bool FirstTime(const Level& level, const std::string& swipes, uint8_t seed) {
        ++_boards;
        uint64_t hash = 14695981039346656037ull;
        auto add = [&](int64_t value) {
            for (int i = 0; i < 8; ++i) {
                hash ^= uint8_t(value >> (8 * i));
                hash *= 1099511628211ull;
            }
        };
        add(level.Size().x);
        add(level.Size().y);
        add(int64_t(level.LevelType()));
        add(seed);
        for (const Level::EntityDescription& d : level.entities) {
            add(int64_t(d.type));
            add(d.position.x);
            add(d.position.y);
            add(d.extraValue);
        }
        add(-1);
        for (char c : swipes) add(c);
        if (_seen.contains(hash)) {
            ++_skipped;
            return false;
        }
        if (_seen.size() < kLimit) _seen.insert(hash);
        return true;
    }

private:
    static constexpr size_t kLimit = size_t(1) << 21;
    std::unordered_set<uint64_t> _seen;
    unsigned long long _boards = 0, _skipped = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    if (size < 4) return 0;
    // Bytes 0-1: the size; then one byte a cell (its kind and value) and the rest as swipes.
    const Int2 boardSize{1 + data[0] % 6, 1 + data[1] % 6};
    const bool boss = data[2] & 1;
    size_t at = 3;
    Level level;
    level.name = "Fuzz";
    level.SetSize(boardSize);
    level.SetLevelType(boss ? LevelType::Boss : LevelType::Default);
    int maxValue = 1;
    bool anyBlock = false;
    for (int y = 0; y < boardSize.y; ++y)
        for (int x = 0; x < boardSize.x && at < size; ++x) {
            const uint8_t b = data[at++];
            const int kind = b % 16, value = 1 + (b >> 4) % 4;
            Level::EntityDescription d{EntityTypes::None, {x, y}, 0};
            if (kind < 7) {
                d.type = EntityTypes::Block;
                d.extraValue = value;
                maxValue = std::max(maxValue, value);
                anyBlock = true;
            } else if (kind == 8)
                d.type = EntityTypes::Wall;
            else if (kind == 9)
                d.type = EntityTypes::MovingWall;
            else if (kind == 10)
                d.type = EntityTypes::Key;
            else if (kind == 11)
                d.type = EntityTypes::Lock;
            else if (kind == 12)
                d.type = EntityTypes::Magnet;
            else if (kind == 13) {
                d.type = EntityTypes::MathGate;
                d.extraValue = value;
            }
            if (d.type != EntityTypes::None) level.entities.push_back(d);
        }
    if (!anyBlock) return 0;
    if (boss) level.entities.push_back({EntityTypes::Boss, {-1, -1}, maxValue + 1 + (data[2] >> 1) % 3});
    std::string swipes;
    for (; at < size && swipes.size() < 40; ++at) swipes += "URDL"[data[at] % 4];
    static PlayedBoards played;
    if (!played.FirstTime(level, swipes, data[2])) return 0;
    std::optional<std::string> difference = FindModelDifference(level, swipes, int32_t(data[2]));
    FUZZ_CHECK(!difference, difference ? *difference : "");
    return 0;
}
