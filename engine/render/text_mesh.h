#pragma once

#include <string>

#include "engine/platform/text_rasterizer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace cascade {

/// A line of text in the world, centred on its object and lying in the object's x-y plane,
/// readable from the side its -z axis faces (turn the object 90° about x to lay it on a top
/// face). It is rasterised at about the size it covers on screen and kept until that changes.
class TextMesh : public Renderer {
public:
    TextMesh();

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    /// World height of one font size (a capital letter is about 0.7 of it).
    float CharacterSize() const { return _characterSize; }
    void SetCharacterSize(float size) { _characterSize = size > 0 ? size : 0; }
    /// Texts wider than this (world units, in the object's space) shrink to fit; 0 never shrinks.
    float MaxWidth() const { return _maxWidth; }
    void SetMaxWidth(float width) { _maxWidth = width > 0 ? width : 0; }

    Color GetColor() const { return _style.fill; }
    void SetColor(Color fill) { _style.fill = fill; }
    void SetOutline(Color color, float widthInSizes);
    void SetShadow(Color color, Vec2 offsetInSizes);
    /// Multiplies the whole label's opacity (fades).
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = alpha; }
    const TextStyle& Style() const { return _style; }

    /// The size of the drawn quad in the object's space, as of the last frame.
    Vec2 DrawnSize() const { return _drawnSize; }
    /// The font size in pixels of the texture drawn last frame; 0 before the first.
    int RasterSize() const { return _rasterSize; }

    void Render(RenderContext& context) override;

private:
    std::string _text;
    float _characterSize = 0.5f;
    float _maxWidth = 0;
    float _alpha = 1;
    TextStyle _style;
    float _widthPerSize = -1;  // line width per unit of font size; < 0 until measured
    // What is drawn now.
    TexturePtr _texture;
    TextStyle _rasterStyle;
    std::string _rasterText;
    int _rasterSize = 0;
    int _padding = 0;
    Vec2 _drawnSize;
};

}  // namespace cascade
