/*
 * Runs one frame by interleaving the runner's phases with the context's scheduler and tweens.
 */
#include "engine/app/frame_order.h"

#include "engine/app/frame_context.h"
#include "engine/async/task_scheduler.h"
#include "engine/core/time.h"
#include "engine/tween/tween_manager.h"

namespace cascade {

void RunFrame(FrameContext& context, double realSeconds, FramePhases& phases) {
    FrameContext::Scope current(context);
    Time::BeginFrame(realSeconds);
    phases.LoadScenes();
    phases.ReadInput(context.Inputs());
    phases.FixedSteps();
    phases.UpdateComponents();
    context.Scheduler().Update();
    // The scheduler's update has already run, so a flow woken by a tween finishing here resumes
    // next frame.
    context.Tweens().Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
    context.Scheduler().EndOfFrame();
    phases.DestroyPending();
    phases.Draw();
}

}  // namespace cascade
