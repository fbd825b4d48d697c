#include "engine/platform/browser_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <utility>

namespace {
bool g_asleep = false;
}  // namespace

// The page's listeners and its timer call this by name.
extern "C" EMSCRIPTEN_KEEPALIVE void cascade_wake() {
    if (!std::exchange(g_asleep, false)) return;
    EM_ASM({
        if (Module.cascadeTimer) clearTimeout(Module.cascadeTimer);
        Module.cascadeTimer = 0;
    });
    emscripten_resume_main_loop();
}
#endif

namespace cascade {

void BrowserPage::Sleep(double seconds) {
#ifdef __EMSCRIPTEN__
    g_asleep = true;
    emscripten_pause_main_loop();
    EM_ASM(
        {
            if (!Module.cascadeWakeOn) {
                Module.cascadeWakeOn = true;
                var wake = function() { Module._cascade_wake(); };
                ("pointerdown pointermove pointerup pointercancel mousedown mousemove mouseup touchstart " +
                 "touchmove touchend touchcancel keydown keyup wheel resize orientationchange focus blur " +
                 "visibilitychange")
                    .split(" ")
                    .forEach(function(type) { window.addEventListener(type, wake, true); });
            }
            if (Module.cascadeTimer) clearTimeout(Module.cascadeTimer);
            Module.cascadeTimer = $0 < 1e9 ? setTimeout(function() {
                Module.cascadeTimer = 0;
                Module._cascade_wake();
            }, Math.max(0, $0 * 1000)) : 0;
        },
        seconds);
#else
    (void)seconds;
#endif
}

void BrowserPage::Wake() {
#ifdef __EMSCRIPTEN__
    cascade_wake();
#endif
}

}  // namespace cascade
