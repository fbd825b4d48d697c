#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/vector.h"
#include "engine/platform/pixel_image.h"

namespace cascade {

/// How a line of text is painted: a fill over a soft outline and a drop shadow.
struct TextStyle {
    int pixelSize = 64;                          ///< font size in pixels
    Color fill = Color::White();
    Color outline = Color(0.08f, 0.10f, 0.20f, 0.42f);
    float outlineWidth = 0.035f;                 ///< in font sizes; 0 for none
    Color shadow = Color(0.03f, 0.04f, 0.10f, 0.30f);
    Vec2 shadowOffset = {0.0f, -0.055f};         ///< in font sizes, y up; zero for none
    /// Crop to the ink, so digits centre on what is drawn rather than on the line box.
    bool tightBounds = true;

    bool operator==(const TextStyle&) const = default;
};

/// The pixels of a rasterised line and where its text sits in them.
struct RasterizedText {
    PixelImage image;
    /// Pixels of margin on every side, taken by the outline and the shadow.
    int padding = 0;
};

/// Rasterises text with the game's rounded bold font (Quicksand Bold, else Comfortaa Bold, else
/// DejaVu Sans Bold; CASCADE_FONT names another file). Main thread only.
class TextRasterizer {
public:
    static TextRasterizer& Shared();
    TextRasterizer();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;  // owns open fonts
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    /// A font was found and opened.
    bool Available();
    const std::string& FontPath();

    /// One line of UTF-8 text; an empty image for an empty text or when no font is available.
    RasterizedText Render(std::string_view text, const TextStyle& style);
    /// The size in pixels of the text's line box at a font size; zero when unavailable.
    Vec2 Measure(std::string_view text, int pixelSize);

    /// Closes every open font (they reopen on demand).
    void CloseFonts();

private:
    struct Fonts {
        void* fill = nullptr;  // TTF_Font*; kept opaque so this header stays free of SDL
        void* outline = nullptr;
        int outlinePixels = -1;
    };
    bool Init();
    Fonts* Get(int pixelSize);

    bool _initTried = false;
    bool _ok = false;
    std::string _fontPath;
    std::map<int, Fonts> _fonts;
};

}  // namespace cascade
