#pragma once

#include <memory>
#include <string>

#include "engine/platform/text_rasterizer.h"
#include "engine/ui/graphic.h"

namespace cascade {

/// Turns one line of text into pixels. By default the platform's text rasteriser (SDL2_ttf with
/// the game's rounded bold font); tests put in their own.
class ITextRasterizer {
public:
    virtual ~ITextRasterizer() = default;
    /// The line's pixels (the line box plus `padding` on every side); empty when nothing draws.
    virtual RasterizedText RasterizeLine(const std::string& utf8, const TextStyle& style) = 0;
    /// Distance between two baselines, in pixels.
    virtual int LineHeight(int pixelSize) = 0;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A text label in the interface's rounded bold font. Lines break at '\n' only. The text is
/// rasterised at the size it has on screen, so it stays crisp at any canvas scale, and only
/// again when it changes. It can carry a soft outline and a drop shadow of its own.
class Text final : public Graphic {
public:
    /// Replaces the rasteriser (nullptr: back to the platform's).
    static void SetRasterizer(ITextRasterizer* rasterizer);
    static ITextRasterizer& Rasterizer();

    Text();

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    /// Font size in canvas units.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size > 0 ? size : 1; }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a) { _alignment = a; }
    /// Shrinks the text (down to MinFontSize) so that it fits its rectangle.
    bool BestFit() const { return _bestFit; }
    void SetBestFit(bool on) { _bestFit = on; }
    float MinFontSize() const { return _minFontSize; }
    void SetMinFontSize(float size) { _minFontSize = size; }
    /// An outline of `width` font sizes (0: none).
    void SetOutline(Color color, float width);
    /// A drop shadow offset by `offset` font sizes (y up); a clear colour for none.
    void SetDropShadow(Color color, Vec2 offset);

    /// Size the text takes at its font size, in canvas units.
    Vec2 PreferredSize() const;
    /// Where the text's line boxes lie inside the rectangle after alignment and best fit.
    Rect TextRect() const;
    /// The font size actually used after best fit, in canvas units.
    float EffectiveFontSize() const;

protected:
    void PopulateMesh(UIMesh& mesh) const override;
    TexturePtr MainTexture() const override;

private:
    struct Layout {
        TexturePtr texture;  // all lines, aligned, with padding; none when nothing draws
        Vec2 pixels;         // size of the line boxes in pixels
        int padding = 0;     // pixels around them in the texture
        float pixelsPerUnit = 1;
        float fontSize = 0;
    };
    const Layout& GetLayout() const;
    Layout Build(float fontSize, float pixelsPerUnit, bool withPixels) const;
    float PixelsPerUnit() const;

    std::string _text;
    float _fontSize = 48;
    float _minFontSize = 10;
    bool _bestFit = false;
    TextAnchor _alignment = TextAnchor::MiddleCenter;
    TextStyle _style;

    mutable Layout _layout;
    mutable std::string _layoutKey;
};

}  // namespace cascade
