// Boards and swipes from bytes: the board model and the real engine must leave the same board
// after every swipe.

#include "fuzz/fuzz_target.h"
#include "game/tools/model_check.h"

using namespace cascade;

// Decodes a level of at most 6 by 6 cells and up to 40 swipes, and fails when FindModelDifference
// returns a text. One cursor reads the cells first and the swipes from what is left, so a short
// input leaves cells empty. Levels without a block are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    if (size < 4) return 0;
    // Bytes 0-1: the size; then one byte a cell (its kind and value) and the rest as swipes.
    const Int2 boardSize{1 + data[0] % 6, 1 + data[1] % 6};
    // Bit 0 picks the boss level; the higher bits vary the boss's value below.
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
            // Byte 0x25 gives kind 5, a block, and value 1 + 2 = 3. Kinds 7, 14 and 15 leave the
            // cell empty.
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
    // Lies 1 to 3 above the highest block, at a cell outside the grid.
    if (boss) level.entities.push_back({EntityTypes::Boss, {-1, -1}, maxValue + 1 + (data[2] >> 1) % 3});
    std::string swipes;
    for (; at < size && swipes.size() < 40; ++at) swipes += "URDL"[data[at] % 4];
    std::optional<std::string> difference = FindModelDifference(level, swipes, int32_t(data[2]));
    FUZZ_CHECK(!difference, difference ? *difference : "");
    return 0;
}
