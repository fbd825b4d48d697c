/*
 * Maps a text and its style to a finished texture, rasterising on a miss. A counter stamps each
 * lookup, and a full cache evicts by those stamps before adding. The reference Get returns holds
 * only until the entry is evicted by a later Get or removed by Clear, so callers copy what they
 * keep.
 */
#include "engine/render/text_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cascade {

TextCache& TextCache::Shared() {
    static TextCache cache;
    return cache;
}

std::string TextCache::Key(std::string_view text, const TextStyle& s) {
    std::string key(text);
    // Marks where the text ends and the raw bytes of the style begin.
    key.push_back('\0');
    auto put = [&](const auto& value) {
        char bytes[sizeof(value)];
        std::memcpy(bytes, &value, sizeof(value));
        key.append(bytes, sizeof(value));
    };
    put(s.pixelSize), put(s.fill), put(s.outline), put(s.outlineWidth), put(s.shadow), put(s.shadowOffset);
    put(s.tightBounds);
    return key;
}

const TextCache::Entry& TextCache::Get(std::string_view text, const TextStyle& style) {
    std::string key = Key(text, style);
    auto it = _entries.find(key);
    if (it != _entries.end()) {
        it->second.lastUse = ++_clock;
        return it->second;
    }
    if (_entries.size() >= _capacity) {
        // Drop the older half at once, so a full cache does not scan on every miss.
        std::vector<uint64_t> uses;
        uses.reserve(_entries.size());
        for (auto& [k, e] : _entries) uses.push_back(e.lastUse);
        std::nth_element(uses.begin(), uses.begin() + std::ptrdiff_t(uses.size() / 2), uses.end());
        // Stamps are unique, so with 512 entries exactly the 256 oldest fall below the cut.
        uint64_t cut = uses[uses.size() / 2];
        std::erase_if(_entries, [&](const auto& kv) { return kv.second.lastUse < cut; });
    }
    ++_misses;
    RasterizedText raster = TextRasterizer::Shared().Render(text, style);
    Entry entry;
    // An empty image is cached too, with a null texture, so blank text is not rasterised again.
    if (!raster.image.Empty())
        entry.texture = std::make_shared<Texture>(std::move(raster.image), true, std::string(text));
    entry.padding = raster.padding;
    entry.pixelSize = style.pixelSize;
    entry.lastUse = ++_clock;
    return _entries.emplace(std::move(key), std::move(entry)).first->second;
}

void TextCache::Clear() { _entries.clear(); }

}  // namespace cascade
