#pragma once

#include <memory>
#include <string>

#include "engine/ui/graphic.h"

namespace cascade {

/// Turns one line of text into white pixels on a transparent background. The drawing backend
/// provides it (SDL2_ttf); without one, texts are measured by an estimate and not drawn.
class ITextRasterizer {
public:
    virtual ~ITextRasterizer() = default;
    /// The line in the font at a pixel size; nullptr when the font cannot be used.
    virtual std::shared_ptr<const Bitmap> RasterizeLine(const std::string& fontPath, int pixelSize,
                                                        const std::string& utf8) = 0;
    /// Distance between two baselines, in pixels.
    virtual int LineHeight(const std::string& fontPath, int pixelSize) = 0;
};

/// The interface's fonts: Debian's rounded bold faces, falling back to DejaVu Sans Bold.
class Fonts {
public:
    /// Quicksand Bold, else Comfortaa Bold, else DejaVu Sans Bold (empty if none is installed).
    static const std::string& Rounded();
    /// Comfortaa Bold, else the rounded default.
    static const std::string& RoundedAlternative();
    static const std::string& Fallback();
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

/// A text label. Lines break at '\n' only. The text is rasterised at the size it has on screen,
/// so it stays crisp at any canvas scale.
class Text final : public Graphic {
public:
    static void SetRasterizer(ITextRasterizer* rasterizer);
    static ITextRasterizer* Rasterizer();

    Text() { SetRaycastTarget(false); }

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    /// Font size in canvas units.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size > 0 ? size : 1; }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a) { _alignment = a; }
    const std::string& Font() const { return _font; }
    void SetFont(std::string path) { _font = std::move(path); }
    /// Shrinks the text (down to MinFontSize) so that it fits its rectangle.
    bool BestFit() const { return _bestFit; }
    void SetBestFit(bool on) { _bestFit = on; }
    float MinFontSize() const { return _minFontSize; }
    void SetMinFontSize(float size) { _minFontSize = size; }

    /// Size the text takes at its font size, in canvas units.
    Vec2 PreferredSize() const;
    /// Where the text block lies inside the rectangle after alignment and best fit.
    Rect TextRect() const;
    /// The font size actually used after best fit, in canvas units.
    float EffectiveFontSize() const;

protected:
    void PopulateMesh(UIMesh& mesh) const override;
    std::shared_ptr<const Bitmap> MainTexture() const override;

private:
    struct Layout {
        std::shared_ptr<const Bitmap> bitmap;  // all lines, aligned; none without a rasterizer
        Vec2 pixels;                           // block size in pixels
        float pixelsPerUnit = 1;
        float fontSize = 0;
    };
    const Layout& GetLayout() const;
    Layout Build(float fontSize, float pixelsPerUnit) const;
    float PixelsPerUnit() const;

    std::string _text;
    float _fontSize = 48;
    float _minFontSize = 10;
    bool _bestFit = false;
    TextAnchor _alignment = TextAnchor::MiddleCenter;
    std::string _font = Fonts::Rounded();

    mutable Layout _layout;
    mutable std::string _layoutKey;
};

}  // namespace cascade
