/*
 * Runs the engine on SDL: opens a window or a drawing surface in memory, translates SDL events
 * into InputState, keeps time, and rests until a deadline or an event. Create picks the video path
 * and renderer, and a backend it returns has a device but not necessarily a window, which is why
 * window calls are guarded. UpdateScreen records the window and drawable sizes, which the event
 * handlers then use to turn positions into screen pixels with the origin at the bottom left.
 * PumpEvents empties the queue through Handle, while the waiting methods leave events in it for
 * the next pump.
 */
#include "engine/platform/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#if defined(__linux__) && !defined(__ANDROID__)
#include <unistd.h>

#include <filesystem>
#include <system_error>
// Defined only for desktop Linux, where the device nodes can tell whether a graphics card is
// within reach; elsewhere the check is compiled out.
#define CASCADE_GPU_DEVICES 1
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_render_device.h"

namespace cascade {
namespace {
// An unset variable becomes an empty string, because a std::string cannot be built from a null
// pointer.
std::string VideoDriverHint() {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver ? std::string(driver) : std::string();
}

// SDL counts left, middle, right, while the engine counts left, right, middle, so the numbers
// cannot be passed on directly. Other buttons give -1, which Handle drops.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

#ifdef CASCADE_GPU_DEVICES
// Mesa reaches a graphics card through /dev/dri, NVIDIA's own driver through /dev/nvidiactl;
// with neither to open, any OpenGL SDL finds runs on the CPU.
bool GpuDeviceReachable() {
    // Both reading and writing are asked for: a node that exists but is closed to this user is no
    // use for drawing.
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    // With an error code, opening a missing /dev/dri gives an empty range instead of throwing, and
    // the function falls through to false.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
    return false;
}
#endif
}  // namespace

// Scancodes name physical key positions, so WASD stays in the same place on any keyboard layout.
// Keys without a counterpart become Unknown, which InputState::KeyChange ignores.
KeyCode SdlBackend::KeyFromScancode(int scancode) {
    switch (SDL_Scancode(scancode)) {
        case SDL_SCANCODE_UP:
            return KeyCode::Up;
        case SDL_SCANCODE_DOWN:
            return KeyCode::Down;
        case SDL_SCANCODE_LEFT:
            return KeyCode::Left;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::Right;
        case SDL_SCANCODE_W:
            return KeyCode::W;
        case SDL_SCANCODE_A:
            return KeyCode::A;
        case SDL_SCANCODE_S:
            return KeyCode::S;
        case SDL_SCANCODE_D:
            return KeyCode::D;
        case SDL_SCANCODE_R:
            return KeyCode::R;
        case SDL_SCANCODE_P:
            return KeyCode::P;
        case SDL_SCANCODE_T:
            return KeyCode::T;
        case SDL_SCANCODE_M:
            return KeyCode::M;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Enter;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_Z:
            return KeyCode::Z;
        case SDL_SCANCODE_Y:
            return KeyCode::Y;
        case SDL_SCANCODE_G:
            return KeyCode::G;
        case SDL_SCANCODE_H:
            return KeyCode::H;
        case SDL_SCANCODE_V:
            return KeyCode::V;
        case SDL_SCANCODE_O:
            return KeyCode::O;
        case SDL_SCANCODE_U:
            return KeyCode::U;
        // The GUI keys count as Control as well, so shortcuts work with the Command key of a Mac.
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
            return KeyCode::Control;
        case SDL_SCANCODE_EQUALS:  // the plus sits on it without shift
        case SDL_SCANCODE_KP_PLUS:
            return KeyCode::Plus;
        case SDL_SCANCODE_MINUS:
        case SDL_SCANCODE_KP_MINUS:
            return KeyCode::Minus;
        default:
            break;
    }
    // Digits and function keys are consecutive in both enumerations, so the offset carries over:
    // SDL_SCANCODE_3 lies 2 past SDL_SCANCODE_1 and gives Digit3. Inserting a key inside either
    // run of KeyCode would break this. 9 and 0 have no KeyCode and end as Unknown.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_8)
        return KeyCode(int(KeyCode::Digit1) + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return KeyCode(int(KeyCode::F1) + (scancode - SDL_SCANCODE_F1));
    return KeyCode::Unknown;
}

// Returns null with the reason in `error`, if given, when nothing can be drawn to. Whatever was
// opened before a failure is released by the destructor as the unique_ptr goes.
std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendOptions& options, std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<SdlBackend> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    backend->_title = options.title;
    // Touch and mouse stay apart: fingers come as touches, the mouse as the mouse (and finger 0).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL keeps the screensaver off by default; this hint leaves it to the system's settings.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    std::string driver = VideoDriverHint();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return fail(std::string("SDL: ") + SDL_GetError());
    // The clock starts here, so Now counts seconds from creation.
    backend->_frequency = double(SDL_GetPerformanceFrequency());
    backend->_start = SDL_GetPerformanceCounter();

    Int2 size{std::max(1, options.size.x), std::max(1, options.size.y)};
    // "offscreen" has no display but real windows, with a GPU renderer through EGL where Mesa
    // provides one; "dummy" has neither, so the frame is drawn into memory.
    bool memoryOnly = driver == "dummy";
    // With this driver a failure to start video or open a window is not fatal: its reason is kept
    // for the log and drawing falls back to memory. On a real display the same failures end
    // Create.
    bool headlessDriver = driver == "offscreen";
    std::string windowError;
    if (!memoryOnly) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (!headlessDriver)
                return fail(std::string("no display to open a window on (") + SDL_GetError() +
                            "); run with --headless, or set SDL_VIDEODRIVER=offscreen");
            windowError = SDL_GetError();
        } else {
            // Tells the destructor that the video subsystem is there to be shut down.
            backend->_videoStarted = true;
            // A copy, so that the choice of renderer can be overridden without touching the
            // caller's options.
            SdlBackendOptions chosen = options;
#ifdef CASCADE_GPU_DEVICES
            // Known without loading a GL driver, which once loaded stays (llvmpipe: 60 MB).
            if (!options.software && !options.gpu && !GpuDeviceReachable()) {
                Log::Info("No graphics card to reach (/dev/dri, /dev/nvidiactl): OpenGL would run on the CPU, ",
                          "where the software renderer is faster and smaller: drawing in software ",
                          "(--gpu asks for OpenGL all the same)");
                chosen.software = true;
            }
#endif
            windowError = backend->OpenWindow(chosen, size, !headlessDriver);
            if (!windowError.empty() && !headlessDriver) return fail(windowError);
        }
    }
    // Reached without a window for the "dummy" driver, or for "offscreen" after a failure.
    // OpenWindow leaves _window null whenever it reports an error, so this test is enough.
    if (!backend->_window) {
        std::string reason;
        backend->_device = SdlRenderDevice::CreateOffscreen(size.x, size.y, &reason);
        if (!backend->_device) return fail("cannot draw offscreen: " + reason);
        Log::Info("No display (SDL_VIDEODRIVER=", driver, windowError.empty() ? "" : ": ", windowError,
                  "): drawing into memory");
    }
    // Needs the device for its output size, and has to come before the first event, whose position
    // is scaled by the sizes stored here.
    backend->UpdateScreen();
    Log::Info("Window \"", backend->Title(), "\" drawn with ", backend->_device->Name(), " at ",
              backend->_drawableSize.x, "x", backend->_drawableSize.y);
    return backend;
}

// Returns an empty string on success and the reason otherwise. On success both _window and _device
// are set; on failure both are null.
std::string SdlBackend::OpenWindow(const SdlBackendOptions& options, Int2 size, bool fitToDisplay) {
    if (fitToDisplay && options.fitToDisplay && !options.fullscreen) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && size.y > usable.h - 40) {
            // Keep the phone's proportions and fit the height, leaving room for decorations.
            float k = float(usable.h - 40) / float(size.y);
            // Only the height decides. A 600 by 1200 request on a display with 640 usable rows
            // gives k = 600 / 1200 = 0.5 and a window of 300 by 600. The lower bound of 1 keeps a
            // very narrow size from truncating to zero.
            size = {std::max(1, int(float(size.x) * k)), std::max(1, int(float(size.y) * k))};
        }
    }
    if (options.fullscreen) {
        // Opened at the display's size: without a window manager to honour the fullscreen flag
        // the window would keep the phone's size while the frame is drawn for the whole display.
        SDL_Rect display;
        if (SDL_GetDisplayBounds(0, &display) == 0 && display.w > 0 && display.h > 0)
            size = {display.w, display.h};
    }
    // With high DPI allowed, the drawable can have more pixels than the window has units, so
    // UpdateScreen measures the two separately.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                               size.y, flags);
    if (!_window) return std::string("cannot open a window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(_window, 180, 240);
    std::string reason;
    _device = SdlRenderDevice::CreateForWindow(_window, options.software, &reason);
    // An empty GL name skips this choice and keeps the device as it is. Otherwise the name tells
    // whether OpenGL really runs on a card, which is known only once the device exists.
    if (_device && !_device->GlRenderer().empty()) {
        const std::string gl = _device->GlRenderer();
        if (!SdlRenderDevice::IsSoftwareGl(gl)) {
            Log::Info("OpenGL renderer \"", gl, "\": drawing on the GPU");
        } else if (options.gpu) {
            Log::Info("OpenGL renderer \"", gl, "\" runs on the CPU; kept, as --gpu asks");
        } else {
            Log::Info("OpenGL renderer \"", gl, "\" runs on the CPU, where the software renderer is ",
                      "faster and smaller: drawing in software (--gpu keeps OpenGL)");
            // A new window, so that SDL lets the GL driver go with the old one.
            _device.reset();
            // The device is dropped before its window, as in the destructor. The second window
            // repeats the first one's size and flags, and its device is made with the software
            // flag on.
            SDL_DestroyWindow(_window);
            _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       size.x, size.y, flags);
            if (!_window) return std::string("cannot open a window: ") + SDL_GetError();
            SDL_SetWindowMinimumSize(_window, 180, 240);
            _device = SdlRenderDevice::CreateForWindow(_window, true, &reason);
        }
    }
    if (!_device) {
        // Clearing the pointer matters: Create takes a null _window as the sign to draw into
        // memory, and the destructor would otherwise destroy the window twice.
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return "cannot draw in the window: " + reason;
    }
    return {};
}

// Taken down in reverse order of creation: the device draws into the window, and the window
// belongs to the video subsystem.
SdlBackend::~SdlBackend() {
    _device.reset();
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

std::string SdlBackend::Name() const {
    return "sdl (" + _device->Name() + ")";
}

RenderDevice& SdlBackend::Device() {
    return *_device;
}

void SdlBackend::SetTitle(const std::string& title) {
    _title = title;
    if (_window) SDL_SetWindowTitle(_window, title.c_str());
}

std::string SdlBackend::Title() const {
    // The title is read back from SDL, so it is the one the window really has; without a window
    // the stored copy answers.
    return _window ? std::string(SDL_GetWindowTitle(_window)) : _title;
}

bool SdlBackend::IsResizable() const {
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_RESIZABLE);
}
bool SdlBackend::IsFullscreen() const {
    return _window && (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}
bool SdlBackend::AllowsHighDpi() const {
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_ALLOW_HIGHDPI);
}

// The start is subtracted while both counts are still integers, so no precision is lost to a large
// counter value before the division.
double SdlBackend::Now() {
    return double(SDL_GetPerformanceCounter() - _start) / _frequency;
}

// Publishes the drawable size, safe area and density to Screen, and stores both sizes for
// converting pointer positions. Runs once in Create and again on every size event. Without a
// window the two sizes are equal, so the scale is 1.
void SdlBackend::UpdateScreen() {
    Int2 drawable = _device->OutputSize();
    Int2 window = drawable;
    if (_window) SDL_GetWindowSize(_window, &window.x, &window.y);
    _windowSize = window;
    _drawableSize = drawable;
    float dpi = 96;
    if (_window) {
        float ddpi = 0;
        // The display's density is scaled to drawable pixels: 96 on a window 800 wide with a
        // drawable 1600 wide becomes 192. If SDL cannot tell, 96 stays.
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
            dpi = ddpi * float(drawable.x) / float(std::max(1, window.x));
    }
#ifdef __EMSCRIPTEN__
    // A phone's browser: the page's safe-area insets in CSS pixels, top, right, bottom, left.
    double insets[4] = {};
    // The insets start at zero and stay so when the page does not provide the function, which
    // makes the whole canvas the safe area.
    EM_ASM(
        {
            if (Module.cascadeSafeArea) Module.cascadeSafeArea($0);
        },
        insets);
    // Drawable pixels per CSS pixel: a drawable 1170 wide in a window 390 wide gives 3, so an
    // inset of 47 becomes 141 pixels and the density 288.
    float k = float(drawable.x) / float(std::max(1, window.x));
    float top = float(insets[0]) * k, right = float(insets[1]) * k, bottom = float(insets[2]) * k,
          left = float(insets[3]) * k;
    // The rectangle starts at the left and bottom insets because its origin is at the bottom left.
    // Insets larger than the drawable give a size of zero, not a negative one.
    Screen::Set(drawable.x, drawable.y,
                Rect(left, bottom, std::max(0.0f, float(drawable.x) - left - right),
                     std::max(0.0f, float(drawable.y) - top - bottom)),
                96.0f * k);
    (void)dpi;
#else
    // Desktop windows have no notch or rounded corners: the whole window is safe.
    Screen::Set(drawable.x, drawable.y, Rect(0, 0, float(drawable.x), float(drawable.y)), dpi);
#endif
}

// Scales window units to drawable pixels and flips y. In a 400 by 800 window with an 800 by 1600
// drawable, the point (100, 200) becomes (200, 1200).
Vec2 SdlBackend::WindowToScreen(float x, float y) const {
    float kx = float(_drawableSize.x) / float(std::max(1, _windowSize.x));
    float ky = float(_drawableSize.y) / float(std::max(1, _windowSize.y));
    return {x * kx, float(_drawableSize.y) - y * ky};
}

void SdlBackend::PumpEvents(InputState& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event, input);
}

// Events are applied one by one in queue order, so a resize takes effect on the positions of the
// mouse and finger events that follow it.
void SdlBackend::Handle(const SDL_Event& event, InputState& input) {
    switch (event.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateScreen();
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases that happen while another window has the focus may not arrive here, and
                // keys would stay held. The finger table is emptied along with the touches, so
                // later events of those fingers find no id and are ignored.
                input.ReleaseAll();
                _fingers.clear();
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped before it reaches the input, where even an ignored key event
            // would mark the frame as changed.
            if (!event.key.repeat)
                input.KeyChange(KeyFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // A mouse event that SDL made from a touch is skipped, here and for wheel and buttons,
            // since the finger already arrives as an event of its own.
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                input.MouseMove(WindowToScreen(float(event.motion.x), float(event.motion.y)));
            break;
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports the opposite sign; negating it keeps positive meaning up.
            if (event.wheel.which != SDL_TOUCH_MOUSEID)
                input.MouseWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                int button = MouseButtonIndex(event.button.button);
                if (button >= 0)
                    input.MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN,
                                      WindowToScreen(float(event.button.x), float(event.button.y)));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are normalised to the window; y grows downwards.
            Vec2 p{event.tfinger.x * float(_drawableSize.x),
                   (1.0f - event.tfinger.y) * float(_drawableSize.y)};
            // SDL's finger ids can be any 64-bit number, so _fingers maps each to a small id for
            // as long as the finger is down.
            int64_t sdlId = int64_t(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                int id = 1;  // the lowest free id, so a lone finger is always 1
                // With ids 1 and 3 in use the search stops at 2. It starts from 1 because 0
                // belongs to the finger the mouse simulates.
                while (std::any_of(_fingers.begin(), _fingers.end(),
                                   [&](const auto& f) { return f.second == id; }))
                    ++id;
                _fingers[sdlId] = id;
                input.TouchDown(id, p);
            } else {
                auto it = _fingers.find(sdlId);
                // A finger without an entry was never seen going down, or was forgotten when the
                // focus was lost.
                if (it == _fingers.end()) break;
                if (event.type == SDL_FINGERMOTION) {
                    input.TouchMove(it->second, p);
                } else {
                    input.TouchUp(it->second, p);
                    // Erasing frees the id for the next finger, and must come after TouchUp, which
                    // reads it through the iterator.
                    _fingers.erase(it);
                }
            }
            break;
        }
        default:
            break;
    }
}

void SdlBackend::Present() {
    _device->Present();
}

namespace {
// SDL waits in the system only on drivers with a wait of their own and while no joystick or
// sensor needs polling; otherwise SDL_WaitEventTimeout wakes every millisecond to poll.
bool SdlWaitsInTheSystem() {
    // Null means no video driver is running, as when drawing into memory, so the caller has to
    // poll.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    std::string name(driver);
    if (name == "offscreen" || name == "dummy" || name == "evdev") return false;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0) return false;
    if (SDL_WasInit(SDL_INIT_SENSOR) && SDL_NumSensors() > 0) return false;
    return true;
}
}  // namespace

// Rests until the deadline, a quit, a positive WakeCheck or an event, and returns true for each of
// them, so the result does not say which it was. Each single wait is capped, so even an infinite
// `time` is looked at again regularly.
bool SdlBackend::WaitForEvent(double time) {
    constexpr double kLookEvery = 1.0 / 60.0;  // at most a frame late where SDL cannot wait itself
    // A quit asked from outside any frame (a signal's handler) is looked at this often.
    constexpr double kQuitLook = 0.25;
    const bool systemWait = SdlWaitsInTheSystem();
    for (;;) {
        // Measured afresh on each pass, since a wait may end early or late.
        double remaining = time - Now();
        if (remaining <= 0 || _quit || WakeCheck()) return true;
        if (systemWait) {
            // Milliseconds rounded up, so a deadline is never woken for just before it is due.
            double ms = std::ceil(std::min(remaining, kQuitLook) * 1000.0);
            // The null pointer leaves the event in the queue, where PumpEvents finds it. A wait
            // that merely ran out goes round again to check the deadline, the quit flag and
            // WakeCheck.
            if (SDL_WaitEventTimeout(nullptr, int(ms))) return true;
            continue;
        }
        // Here SDL cannot wait by itself, so the queue is checked between sleeps of at most a
        // sixtieth of a second.
        if (HasPendingEvents()) return true;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(remaining, kLookEvery)));
    }
}

bool SdlBackend::HasPendingEvents() {
    // SDL_HasEvents only looks at what is already queued, so the system's events must be gathered
    // first. Neither call removes anything.
    SDL_PumpEvents();
    // SDL's own marker of a finished poll is no event of the player's.
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_POLLSENTINEL - 1) || SDL_HasEvents(SDL_POLLSENTINEL + 1, SDL_LASTEVENT);
}

// Unlike WaitForEvent, this sleeps through events and quit requests until the time is reached; a
// time already past returns at once.
void SdlBackend::WaitUntil(double time) {
    double remaining = time - Now();
    if (remaining <= 0) return;
    // A sleep, not a spin: the thread gives the core back until the next frame is due.
    std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

}  // namespace cascade
