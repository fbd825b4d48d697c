#include "game/ui/special_color.h"

#include "game/levels/settings.h"

namespace cascade {

Color SpecialLevelColor(const Settings& settings, int32_t specialLevelsPlayed, Color fallback) {
    const auto& blocks = settings.BlockColors();
    if (!blocks || blocks->Materials().empty()) return fallback;
    const auto& materials = blocks->Materials();
    int64_t count = int64_t(materials.size());
    // A count read back from a damaged store may be negative: wrap it all the same.
    int64_t index = ((int64_t(specialLevelsPlayed) % count) + count) % count;
    return materials[size_t(index)];
}

}  // namespace cascade
