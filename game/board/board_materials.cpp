#include "game/board/board_materials.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace cascade {
namespace {
struct Key {
    const Material* look;
    float r, g, b, a;
    bool operator<(const Key& o) const {
        return std::tie(look, r, g, b, a) < std::tie(o.look, o.r, o.g, o.b, o.a);
    }
};

// The tinted materials remember the look they were made from, so tinting one again keeps the look.
std::map<const Material*, MaterialPtr>& Origins() {
    static std::map<const Material*, MaterialPtr> origins;
    return origins;
}
std::map<Key, MaterialPtr>& Cache() {
    static std::map<Key, MaterialPtr> cache;
    return cache;
}

// Every block is built with a look of its own, so the cache gains entries with every block ever
// made. Whenever it has doubled, the tints only the cache still holds are let go, and with them
// the looks only they kept (a look in the cache's keys stays alive while a tint of it does).
constexpr size_t kFewestToSweep = 256;
size_t g_sweepAt = kFewestToSweep;

void LetGoOfUnused() {
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.use_count() == 1) {
            Origins().erase(it->second.get());
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
    g_sweepAt = std::max(kFewestToSweep, 2 * cache.size());
}
}  // namespace

MaterialPtr TintedMaterial(const MaterialPtr& look, Color color) {
    MaterialPtr base = look;
    if (base) {
        auto origin = Origins().find(base.get());
        if (origin != Origins().end()) base = origin->second;
    }
    Key key{base.get(), color.r, color.g, color.b, color.a};
    auto [entry, made] = Cache().try_emplace(key);
    if (!made) return entry->second;
    MaterialPtr material = base ? std::make_shared<Material>(*base) : std::make_shared<Material>();
    material->color = color;
    entry->second = material;
    if (base) Origins()[material.get()] = base;
    if (Cache().size() >= g_sweepAt) LetGoOfUnused();
    return material;
}

}  // namespace cascade
