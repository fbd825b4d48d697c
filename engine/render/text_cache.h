#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/platform/text_rasterizer.h"
#include "engine/render/texture.h"

namespace cascade {

/// Rasterised lines of text as textures, kept so that a label is rasterised once and not every
/// frame. The least recently used entries go when the cache is full.
class TextCache {
public:
    struct Entry {
        TexturePtr texture;   ///< nullptr when there is nothing to draw
        int padding = 0;      ///< pixels of outline and shadow margin on every side
        int pixelSize = 0;
        uint64_t lastUse = 0;
    };

    static TextCache& Shared();
    explicit TextCache(size_t capacity = 512) : _capacity(capacity) {}

    /// The texture of a text in a style, rasterising it on a miss.
    const Entry& Get(std::string_view text, const TextStyle& style);
    size_t Size() const { return _entries.size(); }
    /// Rasterisations since the start, for checking that labels are not redrawn every frame.
    uint64_t Misses() const { return _misses; }
    void Clear();

private:
    static std::string Key(std::string_view text, const TextStyle& style);

    size_t _capacity;
    uint64_t _clock = 0;
    uint64_t _misses = 0;
    std::unordered_map<std::string, Entry> _entries;
};

}  // namespace cascade
