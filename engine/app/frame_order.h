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

/// Runs one frame of `context`, current for the frame. The clock begins the frame with
/// `realSeconds` of real time, then every frame has this order:
///  0. scene loading, before anything of the frame runs, so no callback sees its scene go;
///  1. input;
///  2. fixed steps;
///  3. components: Start, Update, LateUpdate;
///  4. the scheduler resumes coroutines whose wait is over;
///  5. tweens advance and their callbacks run;
///  6. end-of-frame waits resume, then deferred destruction;
///  7. drawing.
void RunFrame(FrameContext& context, double realSeconds, FramePhases& phases);

}  // namespace cascade
