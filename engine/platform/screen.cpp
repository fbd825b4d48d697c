/*
 * Keeps one process-wide record of the drawable size, safe area and dpi, readable with default
 * values before Set is first called.
 */
#include "engine/platform/screen.h"

namespace cascade {
namespace {
struct ScreenState {
    int width = 540;
    int height = 1170;
    Rect safeArea{0, 0, 540, 1170};
    float dpi = 96;
};
ScreenState g;
}  // namespace

int Screen::Width() { return g.width; }
int Screen::Height() { return g.height; }
Rect Screen::SafeArea() { return g.safeArea; }
float Screen::Dpi() { return g.dpi; }

void Screen::Set(int width, int height, Rect safeArea, float dpi) {
    // At least 1, so callers can divide by the size.
    g.width = width > 0 ? width : 1;
    g.height = height > 0 ? height : 1;
    g.safeArea = safeArea;
    g.dpi = dpi > 0 ? dpi : 96.0f;
}

}  // namespace cascade
