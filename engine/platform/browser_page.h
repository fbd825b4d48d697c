#pragma once

#include <cstdint>

namespace cascade {

/// The browser's page as the frame loop's device: it drives the loop by its animation frames,
/// and at rest it asks for none at all, its main loop paused until input, the rest's deadline or
/// a wake from outside a frame (a fetch that ended) starts it again. Outside the browser every
/// call does nothing.
class BrowserPage {
public:
    /// From now on the page's animation frames call `frame(arg)`; never returns. What the caller
    /// keeps on its stack stays alive for the frames.
    static void Run(void (*frame)(void*), void* arg);
    /// No more animation frames.
    static void Stop();
    /// One animation frame in `interval` of the display's: a lower target rate skips some.
    static void SetFrameInterval(int interval);
    /// How many frames ran, where the browser test reads it to see the page rest.
    static void ShowFramesRun(int64_t frames);

    /// Pauses the page's main loop for `seconds` (1e9 or more: until input or Wake).
    static void Sleep(double seconds);
    /// Ends the page's sleep at once, for whatever outside a frame may need one (input wakes it
    /// by itself). Does nothing while awake.
    static void Wake();
};

}  // namespace cascade
