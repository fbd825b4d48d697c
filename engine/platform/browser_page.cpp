#include "engine/platform/browser_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/stack.h>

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

void BrowserPage::Run(void (*frame)(void*), void* arg) {
#ifdef __EMSCRIPTEN__
    // Leaving for the browser unwinds the C++ stack through emscripten's exception wrappers,
    // which give the stack back up to main's frame. The caller's locals would then lie in free
    // stack that every later call from the page (frames, touches, fetches) overwrites; so once
    // main has returned to the page, the stack starts below this call for good.
    uintptr_t below = (emscripten_stack_get_current() - 4096) & ~uintptr_t(15);
    EM_ASM(
        {
            var top = $0;
            var settled = false;
            var settle = function() {
                if (settled) return;
                settled = true;
                stackRestore(top);
            };
            Module.postRun = Module.postRun || [];
            if (typeof Module.postRun == "function") Module.postRun = [Module.postRun];
            Module.postRun.unshift(settle);
            var before = Module.preMainLoop;
            Module.preMainLoop = function() {
                settle();
                if (before) return before();
            };
        },
        below);
    emscripten_set_main_loop_arg(frame, arg, 0, true);
#else
    (void)frame;
    (void)arg;
#endif
}

void BrowserPage::Stop() {
#ifdef __EMSCRIPTEN__
    emscripten_cancel_main_loop();
#endif
}

void BrowserPage::SetFrameInterval(int interval) {
#ifdef __EMSCRIPTEN__
    emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
#else
    (void)interval;
#endif
}

void BrowserPage::ShowFramesRun(int64_t frames) {
#ifdef __EMSCRIPTEN__
    EM_ASM({ Module.cascadeFrames = $0; }, double(frames));
#else
    (void)frames;
#endif
}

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
