#pragma once

namespace cascade {

class FrameContext;
class InputState;

/// The parts of a frame that belong to whoever runs it (scenes, a backend, a renderer). RunFrame
/// calls them in the one frame order; a runner overrides the ones it has.
class FramePhases {
public:
    virtual ~FramePhases() = default;

    /// A build step of the scene being loaded, or its activation.
    virtual void LoadScenes() {}
    /// The platform's events become the input state.
    virtual void ReadInput(InputState& input) { (void)input; }
    /// As many fixed steps as the elapsed scaled time asks for.
    virtual void FixedSteps() {}
    /// Start for new components, then every component's Update, then LateUpdate.
    virtual void UpdateComponents() {}
    /// Objects and components destroyed during the frame are removed.
    virtual void DestroyPending() {}
    /// The world and the interface are drawn and presented.
    virtual void Draw() {}
};

/// Runs one frame of `context`, current for the frame, in the order every frame has:
///  0. the clock begins the frame with `realSeconds` of real time;
///  1. scene loading, before anything of the frame runs, so no callback sees its scene go;
///  2. input;
///  3. fixed steps;
///  4. components: Start, Update, LateUpdate;
///  5. the scheduler resumes coroutines whose wait is over;
///  6. tweens advance and their callbacks run;
///  7. end-of-frame waits resume, then deferred destruction;
///  8. drawing.
void RunFrame(FrameContext& context, double realSeconds, FramePhases& phases);

}  // namespace cascade
