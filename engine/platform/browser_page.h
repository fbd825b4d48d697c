#pragma once

namespace cascade {

/// The browser's page as the frame loop's device: at rest the page asks for no animation frames
/// at all, its main loop paused until input, the rest's deadline or a wake from outside a frame
/// (a fetch that ended) starts it again. Outside the browser both calls do nothing.
class BrowserPage {
public:
    /// Pauses the page's main loop for `seconds` (1e9 or more: until input or Wake).
    static void Sleep(double seconds);
    /// Ends the page's sleep at once, for whatever outside a frame may need one (input wakes it
    /// by itself). Does nothing while awake.
    static void Wake();
};

}  // namespace cascade
