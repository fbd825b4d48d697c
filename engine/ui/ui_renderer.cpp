/*
 * Draws the interface's command list on a render device. For each command it measures how densely
 * the texture is sampled on screen, swaps in a smaller averaged copy when there are clearly more
 * texels than pixels, and sends the geometry as one triangle batch or, on devices that prefer flat
 * shapes, as rectangles with triangle batches between them. The shrunken copies are kept between
 * draws, while the statistics start again with each draw. Attach hooks a renderer of its own into
 * a pipeline as an overlay.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/scene/scene.h"

namespace cascade {
namespace {

/// One axis of an area-averaging resize: every output texel is the mean of the source texels it
/// covers, partly covered ones in part. Colours are weighted by alpha (premultiplied while
/// summed), so transparent texels do not darken the edges.
std::vector<float> ShrinkAxis(const std::vector<float>& in, int width, int height, int to, bool alongX) {
    int from = alongX ? width : height;
    int across = alongX ? height : width;
    std::vector<float> out(size_t(alongX ? to * height : width * to) * 4, 0.0f);
    float scale = float(from) / float(to);
    for (int line = 0; line < across; ++line)
        for (int i = 0; i < to; ++i) {
            // Texel i covers the source span from lo to hi. Shrinking 5 texels to 2 gives a scale
            // of 2.5: the first result takes texels 0 and 1 whole and half of texel 2, and the sum
            // is divided by 2.5.
            float lo = float(i) * scale, hi = lo + scale;
            float sum[4] = {0, 0, 0, 0};
            for (int s = int(lo); s < from && float(s) < hi; ++s) {
                float w = std::min(hi, float(s + 1)) - std::max(lo, float(s));
                if (w <= 0) continue;
                size_t src = size_t(alongX ? line * width + s : s * width + line) * 4;
                for (int c = 0; c < 4; ++c) sum[c] += in[src + size_t(c)] * w;
            }
            size_t dst = size_t(alongX ? line * to + i : i * width + line) * 4;
            for (int c = 0; c < 4; ++c) out[dst + size_t(c)] = sum[c] / scale;
        }
    return out;
}

PixelImage Shrink(const PixelImage& image, int width, int height) {
    int w = image.Width(), h = image.Height();
    std::vector<float> buffer(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba8& p = image.At(x, y);
            float a = float(p.a) / 255.0f;
            float* q = &buffer[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Colour stays in 0 to 255 times alpha, while alpha itself runs from 0 to 1; the end
            // of this function undoes both.
            q[0] = float(p.r) * a, q[1] = float(p.g) * a, q[2] = float(p.b) * a, q[3] = a;
        }
    buffer = ShrinkAxis(buffer, w, h, width, true);
    // The first pass has already changed the row length, so this one must be given the new width
    // with the old height.
    buffer = ShrinkAxis(buffer, width, h, height, false);
    PixelImage out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float* q = &buffer[(size_t(y) * size_t(width) + size_t(x)) * 4];
            float a = q[3];
            // Dividing by an alpha this small would be meaningless, so the texel keeps the value
            // the new image gave it.
            if (a <= 1e-6f) continue;
            // Adding a half before the cut to an integer rounds to nearest; at the top, 255.5
            // still becomes 255.
            auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
            out.At(x, y) = {byte(q[0] / a), byte(q[1] / a), byte(q[2] / a), byte(a * 255.0f)};
        }
    return out;
}

/// Texels of the texture per screen pixel over a command's triangles.
float TexelsPerPixel(const UIDrawCommand& command, const Texture& texture) {
    double screen = 0, texels = 0;
    const auto& v = command.vertices;
    for (size_t i = 0; i + 2 < command.indices.size(); i += 3) {
        const UIVertex &a = v[command.indices[i]], &b = v[command.indices[i + 1]],
                       &c = v[command.indices[i + 2]];
        // Each cross product is twice a triangle's area, and the doubling cancels in the ratio. A
        // whole 100 x 100 texture on a 50 x 50 quad gives screen 5000 and texels 2, so the result
        // is sqrt(2 * 10000 / 5000) = 2.
        screen += std::fabs(double(b.position.x - a.position.x) * (c.position.y - a.position.y) -
                            double(c.position.x - a.position.x) * (b.position.y - a.position.y));
        texels += std::fabs(double(b.uv.x - a.uv.x) * (c.uv.y - a.uv.y) -
                            double(c.uv.x - a.uv.x) * (b.uv.y - a.uv.y));
    }
    // Without any area on screen there is no ratio; 1 makes Level keep the texture as it is.
    if (screen <= 0) return 1;
    return float(std::sqrt(texels * double(texture.Width()) * double(texture.Height()) / screen));
}

/// Two triangles of a command that make an upright rectangle of one colour, with the texture
/// running along its sides the right way up: a copy of part of the texture.
struct UprightQuad {
    Rect destination;
    Rect source;
    Rgba8 color;
};

// Reads six indices from `first`, so the caller must check that they exist. `out` is written only
// on success.
bool FindUprightQuad(const UIDrawCommand& command, size_t first, bool textured, UprightQuad& out) {
    const auto& idx = command.indices;
    // The corners as Image and Text emit them: (a, b, c) and (c, d, a).
    uint32_t a = idx[first], b = idx[first + 1], c = idx[first + 2], d = idx[first + 4];
    if (idx[first + 3] != c || idx[first + 5] != a || d == a || d == b || d == c || a == b || b == c ||
        a == c)
        return false;
    const UIVertex* corners[4] = {&command.vertices[a], &command.vertices[b], &command.vertices[c],
                                  &command.vertices[d]};
    Rgba8 color = Rgba8::From(corners[0]->color);
    float minX = corners[0]->position.x, maxX = minX, minY = corners[0]->position.y, maxY = minY;
    for (const UIVertex* v : corners) {
        // Colours are compared after conversion to bytes, so differences too small to show do not
        // matter.
        if (Rgba8::From(v->color) != color) return false;
        minX = std::min(minX, v->position.x), maxX = std::max(maxX, v->position.x);
        minY = std::min(minY, v->position.y), maxY = std::max(maxY, v->position.y);
    }
    constexpr float kEps = 0.01f;
    float u[2] = {-1, -1}, v[2] = {-1, -1};  // u at the left and right, v at the bottom and top
    int seen = 0;
    for (const UIVertex* p : corners) {
        bool left = std::fabs(p->position.x - minX) < kEps, right = std::fabs(p->position.x - maxX) < kEps;
        bool bottom = std::fabs(p->position.y - minY) < kEps, top = std::fabs(p->position.y - maxY) < kEps;
        // Rejects a corner lying on neither side, as in a turned quad, and one lying on both, as
        // in a quad thinner than kEps.
        if (left == right || bottom == top) return false;
        int corner = (right ? 1 : 0) | (top ? 2 : 0);
        if (seen & (1 << corner)) return false;
        seen |= 1 << corner;
        if (!textured) continue;
        float& cu = u[right ? 1 : 0];
        float& cv = v[top ? 1 : 0];
        // -1 marks a side not met yet. The second corner on that side must then agree with the
        // first, or the texture would run askew.
        if (cu < 0)
            cu = p->uv.x;
        else if (std::fabs(cu - p->uv.x) > 1e-4f)
            return false;
        if (cv < 0)
            cv = p->uv.y;
        else if (std::fabs(cv - p->uv.y) > 1e-4f)
            return false;
    }
    if (textured && (u[0] >= u[1] || v[1] >= v[0])) return false;  // mirrored or upside down
    // Whole pixels, so that the pieces of a sliced image meet without seams.
    float x0 = std::round(minX), x1 = std::round(maxX), y0 = std::round(minY), y1 = std::round(maxY);
    // Sides at 10.4 and 20.6 become 10 and 21, a width of 11; a neighbour starting at 20.6 rounds
    // to the same 21.
    out.destination = Rect(x0, y0, x1 - x0, y1 - y0);
    out.source = textured ? Rect(u[0], v[1], u[1] - u[0], v[0] - v[1]) : Rect(0, 0, 1, 1);
    out.color = color;
    return true;
}

}  // namespace

Texture* UIRenderer::Level(const TexturePtr& texture, float texelsPerPixel) {
    // Within a quarter octave of its size a texture is drawn as it is.
    int steps = texelsPerPixel > 1 ? int(std::lround(4 * std::log2(texelsPerPixel))) : 0;
    if (steps <= 0 || texture->Width() < 2 || texture->Height() < 2) return texture.get();
    Copies& copies = _copies[texture.get()];
    // The map is keyed by address, which a new texture may reuse after the old one is gone.
    // Comparing the owner catches that, and the version catches changed pixels; either way all
    // sizes are dropped.
    if (copies.source.lock() != texture || copies.version != texture->Version())
        copies = {texture, texture->Version(), {}};
    TexturePtr& copy = copies.bySteps[steps];
    if (!copy) {
        // At 3 texels per pixel there are 6 steps, so the factor is 2^1.5, about 2.83, and a width
        // of 256 becomes 91.
        float factor = std::exp2(float(steps) / 4);
        int w = std::max(1, int(std::lround(float(texture->Width()) / factor)));
        int h = std::max(1, int(std::lround(float(texture->Height()) / factor)));
        copy = std::make_shared<Texture>(Shrink(texture->GetImage(), w, h), true,
                                         texture->Name() + " (smaller)");
    }
    // Counts every use of a smaller copy, not just its making.
    ++_stats.downsampled;
    return copy.get();
}

void UIRenderer::Draw(const Scene& scene, RenderDevice& device) {
    Draw(BuildUIDrawList(scene), device);
}

void UIRenderer::Draw(const UIDrawList& list, RenderDevice& device) {
    _stats = {};
    std::erase_if(_copies, [](const auto& entry) { return entry.second.source.expired(); });
    bool rectangles = device.PrefersFlatShapes();
    for (const UIDrawCommand& command : list.commands) {
        if (command.indices.empty()) continue;
        Texture* source =
            command.texture ? Level(command.texture, TexelsPerPixel(command, *command.texture)) : nullptr;
        TextureId texture = source ? source->Handle(device) : kNoTexture;
        if (source && texture == kNoTexture) continue;  // refused by the device: draw nothing
        _vertices.clear();
        _indices.clear();
        // Sends the gathered triangles with this command's texture and blend, then empties the
        // buffers; with nothing gathered it does nothing.
        auto flush = [&] {
            if (_indices.empty()) return;
            device.DrawGeometry(_vertices, _indices, texture, command.blend);
            ++_stats.drawCalls;
            _stats.triangles += int(_indices.size() / 3);
            _vertices.clear();
            _indices.clear();
        };
        if (!rectangles) {
            for (const UIVertex& v : command.vertices)
                _vertices.push_back({v.position, Rgba8::From(v.color), v.uv});
            _indices.assign(command.indices.begin(), command.indices.end());
            flush();
            continue;
        }
        // Rectangle copies are far faster than triangles on such a device; the drawing order is
        // kept, so overlapping pieces blend as they would have.
        const auto& idx = command.indices;
        // The step is taken in the body: six indices for a rectangle, three for a lone triangle.
        for (size_t i = 0; i + 2 < idx.size();) {
            UprightQuad quad;
            if (i + 5 < idx.size() && FindUprightQuad(command, i, source != nullptr, quad)) {
                // Triangles gathered earlier must go out first, or they would land on top of this
                // rectangle.
                flush();
                // Rounding can leave no width or height, as with sides at 10.1 and 10.4; such a
                // quad is skipped but still used up.
                if (quad.destination.width > 0 && quad.destination.height > 0) {
                    device.DrawRect(quad.destination, texture, quad.source, quad.color, command.blend);
                    ++_stats.drawCalls;
                    ++_stats.rectangles;
                }
                i += 6;
                continue;
            }
            for (size_t k = 0; k < 3; ++k) {
                const UIVertex& v = command.vertices[idx[i + k]];
                // The batch holds only its own vertices, so indices are counted afresh from zero
                // after each flush.
                _indices.push_back(int32_t(_vertices.size()));
                _vertices.push_back({v.position, Rgba8::From(v.color), v.uv});
            }
            i += 3;
        }
        flush();
    }
}

// The callback shares ownership of the renderer, keeping its copies alive between frames, but
// holds the scene by reference, so the scene must outlive the overlay.
RenderPipeline::OverlayId UIRenderer::Attach(RenderPipeline& pipeline, const Scene& scene, int order) {
    auto renderer = std::make_shared<UIRenderer>();
    return pipeline.AddOverlay([renderer, &scene](RenderDevice& device) { renderer->Draw(scene, device); },
                               order);
}

// The scene is asked for at each draw, so the function may return a different one from frame to
// frame.
RenderPipeline::OverlayId UIRenderer::Attach(RenderPipeline& pipeline, std::function<const Scene&()> scene,
                                             int order) {
    auto renderer = std::make_shared<UIRenderer>();
    return pipeline.AddOverlay(
        [renderer, scene = std::move(scene)](RenderDevice& device) { renderer->Draw(scene(), device); },
        order);
}

}  // namespace cascade
