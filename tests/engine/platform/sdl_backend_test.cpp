// The desktop backend on SDL's offscreen driver: a real window with no display, fed the events
// the system would send.
#include "engine/platform/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/platform/input.h"
#include "engine/platform/render_device.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_render_device.h"

namespace cascade {
namespace {

// Open makes the window, the small helpers queue made-up SDL events, and Frame hands the queue to
// the backend. Input read before Frame still shows the frame before.
class SdlBackendTest : public testing::Test {
protected:
    // The final 0 keeps a driver already set in the environment.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    // Software drawing keeps these tests quick; the renderers have their own tests.
    void Open(SdlBackendOptions options = {}) {
        // Replaces whatever the caller's options say about software drawing.
        options.software = true;
        std::string error;
        backend = SdlBackend::Create(options, &error);
        ASSERT_NE(backend, nullptr) << error;
        // The skip, like a failed assertion, returns from Open alone. That is why each test checks
        // backend and IsSkipped right after calling it.
        if (backend->Offscreen()) GTEST_SKIP() << "SDL's offscreen driver cannot open a window here";
        SDL_PumpEvents();
        // The pump first brings waiting events into the queue, so the flush can drop them and a
        // test sees little but what it pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
    }
    // One frame's worth of events, as the frame loop takes them.
    void Frame() {
        InputState& input = InputState::Current();
        // Must come before the events are taken: it clears what belongs to a single frame, such as
        // a key's down state and the wheel's turn, and would otherwise wipe the new input.
        input.BeginFrame();
        backend->PumpEvents(input);
    }
    // SDL_PushEvent copies the event, so the helpers can pass a local. It returns 1 when the event
    // is queued, 0 when a filter drops it and a negative number on an error.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void Mouse(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x, e.button.y = y;
        Push(e);
    }
    void MouseMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x, e.motion.y = y;
        Push(e);
    }
    // SDL gives finger positions as fractions from 0 to 1 of the window, unlike the mouse's window
    // points.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x, e.tfinger.y = y;
        Push(e);
    }
    // Sets the scancode and leaves the key symbol at 0, so the key has to be recognised by its
    // place on the keyboard.
    void KeyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }

    std::unique_ptr<SdlBackend> backend;
};

TEST_F(SdlBackendTest, WindowFollowsItsOptionsAndTellsTheScreen) {
    struct Case {
        const char* what;
        Int2 size;
        bool fullscreen;
    };
    const Case cases[] = {{"portrait by default", SdlBackendOptions{}.size, false},
                          {"a size asked for", {720, 480}, false},
                          {"fullscreen", {540, 1170}, true}};
    EXPECT_EQ(SdlBackendOptions{}.size, Int2(540, 1170));
    for (const Case& c : cases) {
        SdlBackendOptions options;
        options.title = "Cascade test window";
        options.size = c.size;
        options.fullscreen = c.fullscreen;
        // Otherwise a window might be made smaller to suit the display, and the exact size below
        // would not hold.
        options.fitToDisplay = false;
        Open(options);
        if (!backend || IsSkipped()) return;
        EXPECT_EQ(backend->Title(), "Cascade test window") << c.what;
        EXPECT_TRUE(backend->IsResizable()) << c.what;
        EXPECT_TRUE(backend->AllowsHighDpi()) << c.what;
        EXPECT_EQ(backend->IsFullscreen(), c.fullscreen) << c.what;
        // The screen is checked against the output's pixels and not the window's points, since the
        // two can differ on a high-density display.
        Int2 pixels = backend->Device().OutputSize();
        // A fullscreen window may take the display's size in place of the one asked for.
        if (!c.fullscreen) {
            EXPECT_EQ(backend->WindowSize(), c.size) << c.what;
        }
        EXPECT_EQ(Screen::Width(), pixels.x) << c.what;
        EXPECT_EQ(Screen::Height(), pixels.y) << c.what;
        Rect safe = Screen::SafeArea();
        EXPECT_EQ(safe.width, float(pixels.x)) << c.what << ": a desktop window is safe throughout";
        EXPECT_EQ(safe.height, float(pixels.y)) << c.what;
        // Closes this window before the next Open; plain assignment there would create the new one
        // while the old still exists.
        backend.reset();
    }

    Open();
    if (!backend || IsSkipped()) return;
    backend->SetTitle("Renamed");
    EXPECT_EQ(backend->Title(), "Renamed");
    // Goes to SDL directly, as a user's resize would, so the screen learns of it from the events
    // taken in Frame.
    SDL_SetWindowSize(backend->NativeWindow(), 600, 900);
    Frame();
    EXPECT_EQ(backend->WindowSize(), Int2(600, 900));
    EXPECT_EQ(Screen::Width(), 600) << "a resized window tells the screen";
    EXPECT_EQ(Screen::Height(), 900);
    EXPECT_EQ(backend->Device().OutputSize(), Int2(600, 900));
}

TEST_F(SdlBackendTest, TheMouseIsAMouseAndFingerZero) {
    Open();
    if (!backend || IsSkipped()) return;
    // Window points have y down; the engine's screen has y up.
    Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // 200 points down a window 1170 high is 970 up from the bottom.
    EXPECT_EQ(Input::MousePosition(), Vec2(100, 1170 - 200));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    MouseMotion(130, 180);
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The pointer went from (100, 200) to (130, 180) in window points: 30 to the right and, with y
    // turned over, 20 up.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(30, 20));

    Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 130, 180);
    // The right button goes down in the frame where the left comes up, so a touch made by the
    // right button would show here as a second one.
    Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 130, 180);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and is gone in the next.
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0) << "only the left button touches";
}

TEST_F(SdlBackendTest, WheelNotchesAddUpInTheirFrameAndAFlippedWheelTurnsTheOtherWay) {
    Open();
    if (!backend || IsSkipped()) return;
    auto wheel = [this](int y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        Push(e);
    };
    wheel(1, SDL_MOUSEWHEEL_NORMAL);
    wheel(2, SDL_MOUSEWHEEL_NORMAL);
    Frame();
    // Both events fall in one frame, so their 1 and 2 are added; keeping the last alone would give
    // 2.
    EXPECT_EQ(Input::MouseScroll(), 3);
    EXPECT_FALSE(InputState::Current().Idle()) << "a turned wheel wakes a resting loop";
    wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    Frame();
    EXPECT_EQ(Input::MouseScroll(), -1) << "natural scrolling reports the finger's way";
    Frame();
    EXPECT_EQ(Input::MouseScroll(), 0) << "the next frame starts from nothing";
}

TEST_F(SdlBackendTest, FingersAreTouchesNumberedFromOne) {
    Open();
    if (!backend || IsSkipped()) return;
    // Finger positions are fractions of the window, y down.
    Finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 502, 0.75f, 0.25f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    // On the 540 by 1170 window, 0.25 across is 135, and half way down is 585 from either end.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(135, 585));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    // 0.75 of 540 is 405; a quarter down from the top is three quarters up from the bottom.
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(405, 1170 * 0.75f));
    EXPECT_FALSE(Input::GetMouseButton(0)) << "a finger is not the mouse";

    Finger(SDL_FINGERUP, 501, 0.25f, 0.5f);
    Finger(SDL_FINGERMOTION, 777, 0.5f, 0.5f);  // a finger never seen going down is ignored
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // Finger 501 ended in the frame before, so its number 1 is free again while 502 keeps 2. The
    // new finger is listed after 502, hence index 1.
    Finger(SDL_FINGERDOWN, 503, 0.1f, 0.1f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1) << "the lowest free number is reused";

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The system may never send the releases once the window has lost focus, so touches still held
    // must end here.
    Push(focus);
    Frame();
    for (int i = 0; i < Input::TouchCount(); ++i)
        EXPECT_EQ(Input::GetTouch(i).phase, TouchPhase::Canceled) << "losing focus cancels every touch";
}

TEST_F(SdlBackendTest, KeysGiveTheirStateAndOneDownEvent) {
    Open();
    if (!backend || IsSkipped()) return;
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F1);
    // The keypad's Enter and the main one give the game the same key.
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER);
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK);  // no key of the game's
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Left));
    EXPECT_TRUE(Input::GetKey(KeyCode::Left));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Enter));
    // Caps Lock has no KeyCode, and it must not be recorded as a press of Unknown either.
    EXPECT_FALSE(Input::GetKey(KeyCode::Unknown));

    // SDL sends further down events while a key is held, marked by the repeat field; they must not
    // count as new presses.
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, true);  // auto-repeat while held
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Left));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Left)) << "a held key goes down once";

    KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Left));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Left));

    EXPECT_FALSE(backend->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frame();
    // Quitting is reported as a request that can be read from the backend; taking the event does
    // not itself close the window.
    EXPECT_TRUE(backend->QuitRequested());
}

TEST_F(SdlBackendTest, WaitingForTheNextFrameSleeps) {
    Open();
    if (!backend || IsSkipped()) return;
    // std::clock counts processor time and Now the time that passes: a wait that spins for 0.2 s
    // would use about 0.2 s of both, a sleeping one hardly any of the first.
    std::clock_t cpuStart = std::clock();
    double start = backend->Now();
    backend->WaitUntil(start + 0.2);
    double waited = backend->Now() - start;
    double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    EXPECT_GE(waited, 0.2);
    EXPECT_LT(cpu, 0.1) << "the wait gives the core back instead of spinning";
    start = backend->Now();
    backend->WaitUntil(start - 1);
    EXPECT_LT(backend->Now() - start, 0.05) << "a time already past does not wait";
}

}  // namespace
}  // namespace cascade

namespace cascade {
namespace {

// The name has to be looked for anywhere in the string, as zink puts llvmpipe in the middle. LLVM
// alone proves nothing: the Radeon's string has it too, for a real GPU.
TEST(SoftwareGlTest, RendererStringsOfCpuRasterisersAreKnownAndGpusAreNot) {
    struct Case {
        const char* renderer;
        bool cpu;
    };
    for (Case c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                   Case{"Software Rasterizer", true}, Case{"Mesa X11 swrast", true},
                   Case{"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
                   Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                   Case{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", false},
                   Case{"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false}, Case{"", false}})
        EXPECT_EQ(SdlRenderDevice::IsSoftwareGl(c.renderer), c.cpu) << c.renderer;
}

// Where SDL's GPU renderer is OpenGL on the CPU, a window draws in software unless told.
TEST(SoftwareGlTest, AWindowOnASoftwareGlDrawsInSoftwareUnlessGpuIsAsked) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlBackendOptions forced;
    // The first window insists on the GPU renderer, which is the way to learn what OpenGL runs on
    // here.
    forced.gpu = true;
    std::string gl;
    {
        auto backend = SdlBackend::Create(forced);
        ASSERT_NE(backend, nullptr);
        // In the test's own body a skip ends the whole test, so no flag has to be checked
        // afterwards as in the fixture's tests.
        if (backend->Offscreen()) GTEST_SKIP() << "SDL's offscreen driver cannot open a window here";
        auto& device = static_cast<SdlRenderDevice&>(backend->Device());
        // Kept in a string outside this block, because the device is gone when the messages below
        // use it.
        gl = device.GlRenderer();
        if (!SdlRenderDevice::IsSoftwareGl(gl)) GTEST_SKIP() << "OpenGL here is \"" << gl << "\", not on the CPU";
        EXPECT_FALSE(device.IsSoftware()) << "--gpu keeps OpenGL";
    }
    // Default options ask for neither GPU nor software, so the choice is the backend's. The first
    // window has been closed by the end of its block.
    auto backend = SdlBackend::Create({});
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->Device().IsSoftware()) << "SDL offered OpenGL on \"" << gl << "\"";
    EXPECT_EQ(backend->Device().Name(), "software");
    EXPECT_GT(backend->Device().OutputSize().x, 0);
}

}  // namespace
}  // namespace cascade

namespace cascade {
namespace {

// The background layer is copied to a software window every frame: in the window's own format
// that is a copy, in any other a conversion of every pixel.
TEST(SoftwareWindowTest, TargetsAreMadeInTheWindowsOwnFormat) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlBackendOptions options;
    options.software = true;
    auto backend = SdlBackend::Create(options);
    ASSERT_NE(backend, nullptr);
    if (backend->Offscreen()) GTEST_SKIP() << "SDL's offscreen driver cannot open a window here";
    auto& device = static_cast<SdlRenderDevice&>(backend->Device());
    // The backend's window is found by its SDL number. Numbers go up as windows are made, so
    // earlier tests in the same process may have used the low ones; the search stops at 15.
    SDL_Window* window = SDL_GetWindowFromID(1);
    for (Uint32 id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    // The surface belongs to the window and must not be freed here.
    SDL_Surface* frame = SDL_GetWindowSurface(window);
    ASSERT_NE(frame, nullptr) << SDL_GetError();
    // The right side is a std::string, so the names are compared as text and not as pointers, and
    // a failure prints readable formats.
    EXPECT_EQ(SDL_GetPixelFormatName(device.TargetFormat()), std::string(SDL_GetPixelFormatName(frame->format->format)));
    // The format must also be one in which a target can really be made.
    EXPECT_NE(device.CreateTarget({64, 64}), kNoTexture);
}

}  // namespace
}  // namespace cascade
