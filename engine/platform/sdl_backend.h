#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/int2.h"
#include "engine/platform/backend.h"
#include "engine/platform/input.h"

struct SDL_Window;
union SDL_Event;

namespace cascade {

class RenderDevice;
class SdlRenderDevice;

struct SdlBackendOptions {
    std::string title = "Cascade";
    /// Window size in screen points (pixels on a HiDPI screen are more).
    Int2 size{540, 1170};
    /// When the size was not asked for, a window taller than the display shrinks to fit it.
    bool fitToDisplay = true;
    bool fullscreen = false;
    /// SDL's software renderer even where a GPU renderer exists.
    bool software = false;
    /// The GPU renderer even when its OpenGL runs on the CPU (Mesa's llvmpipe, softpipe,
    /// swrast), where the software renderer is taken otherwise, being faster and far smaller.
    bool gpu = false;
};

/// The desktop backend: a resizable HiDPI-aware window with its renderer, mouse (also as finger
/// 0), keyboard and touch screens as input, and pacing by sleeping. With no display it still
/// runs: SDL_VIDEODRIVER=offscreen opens its window on SDL's offscreen driver (a GPU renderer
/// through EGL where Mesa provides one), and SDL_VIDEODRIVER=dummy, or an offscreen driver that
/// cannot open a window, draws with the software renderer into memory.
class SdlBackend final : public Backend {
public:
    /// nullptr, with the reason, when SDL cannot start.
    static std::unique_ptr<SdlBackend> Create(const SdlBackendOptions& options, std::string* error = nullptr);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;  // owns the window
    SdlBackend& operator=(const SdlBackend&) = delete;

    std::string Name() const override;
    double Now() override;
    void PumpEvents(InputState& input) override;
    bool QuitRequested() const override { return _quit; }
    void Present() override;
    void WaitUntil(double time) override;
    /// SDL's wait for an event with a timeout. Where SDL would poll every millisecond to wait
    /// (drivers without a wait of their own, joysticks attached) it looks once a frame instead.
    bool WaitForEvent(double time) override;
    bool HasPendingEvents() override;

    RenderDevice& Device();
    /// Drawing into memory, without a window.
    bool Offscreen() const { return _window == nullptr; }
    void RequestQuit() { _quit = true; }
    void SetTitle(const std::string& title);
    /// The window's title as the system shows it (the requested one without a window).
    std::string Title() const;
    /// The window in screen points; its drawable size in pixels is Screen's (more on HiDPI).
    Int2 WindowSize() const { return _windowSize; }
    bool IsResizable() const;
    bool IsFullscreen() const;
    bool AllowsHighDpi() const;
    /// The SDL window, for platform code and its tests; nullptr when drawing into memory.
    SDL_Window* NativeWindow() const { return _window; }

    /// The engine key for an SDL scancode; KeyCode::Unknown for keys the game does not use.
    static KeyCode KeyFromScancode(int scancode);

private:
    SdlBackend() = default;
    // Opens the window and its renderer; the reason when it cannot.
    std::string OpenWindow(const SdlBackendOptions& options, Int2 size, bool fitToDisplay);
    void UpdateScreen();
    Vec2 WindowToScreen(float x, float y) const;
    void Handle(const SDL_Event& event, InputState& input);

    SDL_Window* _window = nullptr;
    std::string _title;
    std::unique_ptr<SdlRenderDevice> _device;
    bool _quit = false;
    bool _videoStarted = false;
    double _frequency = 1;
    uint64_t _start = 0;
    Int2 _windowSize;                 // points
    Int2 _drawableSize;               // pixels
    std::map<int64_t, int> _fingers;  // SDL finger id -> engine finger id (1 and up; 0 is the mouse)
};

}  // namespace cascade
