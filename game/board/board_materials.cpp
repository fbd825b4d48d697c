/*
 * Hands out one shared material per look and colour from two process-wide maps. TintedMaterial
 * first traces a tinted material back to its untinted look, then finds or creates the cache entry.
 */
#include "game/board/board_materials.h"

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
}  // namespace

MaterialPtr TintedMaterial(const MaterialPtr& look, Color color) {
    MaterialPtr base = look;
    if (base) {
        auto origin = Origins().find(base.get());
        if (origin != Origins().end()) base = origin->second;
    }
    Key key{base.get(), color.r, color.g, color.b, color.a};
    // On a first request operator[] inserts a null pointer, which is filled in place through the
    // reference.
    MaterialPtr& material = Cache()[key];
    if (!material) {
        material = base ? std::make_shared<Material>(*base) : std::make_shared<Material>();
        material->color = color;
        // Holding the base here also keeps it alive, so its address in the cache key cannot pass
        // to another material.
        if (base) Origins()[material.get()] = base;
    }
    return material;
}

}  // namespace cascade
