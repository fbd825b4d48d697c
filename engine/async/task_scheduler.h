#pragma once

namespace cascade {

/// Resumes the coroutines of the game from the frame loop.
class TaskScheduler {
public:
    static TaskScheduler& Main();
    /// Resumes every continuation whose wait is over (next frame, delay, condition).
    void Update();
    /// Resumes the waits for the end of the frame.
    void EndOfFrame();
};

}  // namespace cascade
