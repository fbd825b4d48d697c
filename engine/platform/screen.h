#pragma once

#include "engine/core/rect.h"

namespace cascade {

/// The drawable size of the window (or the headless frame) in pixels, and the part of it that is
/// safe from notches and rounded corners. Rectangles have their origin at the bottom left.
class Screen {
public:
    static int Width();
    static int Height();
    static Rect SafeArea();
    /// Pixels per inch; 96 when the platform cannot tell.
    static float Dpi();

    /// Set by the backend when the window opens or changes size.
    static void Set(int width, int height, Rect safeArea, float dpi = 96.0f);
    static void Set(int width, int height) { Set(width, height, Rect(0, 0, float(width), float(height))); }
};

}  // namespace cascade
