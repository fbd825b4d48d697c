// How the manager plays a sequence. A sequence keeps where it is: the loop, the linear position in
// it and the playhead, the time its parts were last brought to (the position through the loop's
// direction and the sequence's ease). Every step moves the playhead from where it was to where it
// should be, stopping at every time where something happens, at any depth of nesting, so parts and
// callbacks passed over in one long frame still play in timeline order and leftover time flows on.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace cascade {

using detail::SequenceEntry;
using detail::TweenCore;

namespace {
// A step that crosses more loops than this (a very short looping sequence after a long frame,
// or Complete() on thousands of loops) jumps over the middle ones instead of playing each.
constexpr double kMaxLoopsPerStep = 64;

double LoopIncrement(const TweenCore& seq, double increment, double loop) {
    return increment + (seq.loopType == LoopType::Incremental ? loop : 0);
}

/// Every nested sequence back to before its first loop, for a loop that starts afresh.
void ResetWalk(TweenCore& seq) {
    seq.started = false;
    seq.loop = 0;
    seq.position = 0;
    seq.playhead = -1;
    for (SequenceEntry& entry : seq.entries)
        if (entry.child && entry.child->isSequence) ResetWalk(*entry.child);
}
void ResetNestedWalks(TweenCore& seq) {
    for (SequenceEntry& entry : seq.entries)
        if (entry.child && entry.child->isSequence) ResetWalk(*entry.child);
}

/// Keeps the time nearest `from`, strictly between `from` and the best so far, towards `to`.
struct Nearest {
    double from, best;
    bool forward;
    void Consider(double time) {
        if (forward ? (time > from && time < best) : (time < from && time > best)) best = time;
    }
};
}  // namespace

void TweenManager::SequenceGoto(TweenCore& root, TweenCore& seq, double time, bool fire, double increment) {
    if (!BeginLoops(seq, time)) return;
    const double d = seq.duration;
    if (d <= 0) {
        PlayZeroLengthLoops(root, seq, fire, increment);
        return;
    }

    // Where it should be: an exact loop boundary belongs to the loop it ends.
    const double local = std::max(0.0, time - seq.delay);
    double targetLoop, targetPosition;
    if (seq.Finite() && local >= d * seq.loops) {
        targetLoop = seq.loops - 1;
        targetPosition = d;
    } else {
        targetLoop = std::max(0.0, std::ceil(local / d) - 1);
        targetPosition = std::clamp(local - targetLoop * d, 0.0, d);
    }

    const bool forward = targetLoop > seq.loop || (targetLoop == seq.loop && targetPosition >= seq.position);
    if (forward) {
        if (targetLoop - seq.loop > kMaxLoopsPerStep) {
            JumpToLoop(root, seq, targetLoop, fire, increment);
            if (root.killed) return;
        }
        while (seq.loop < targetLoop) {
            PlayTo(root, seq, d, fire, increment);
            if (root.killed) return;
            CrossLoopForward(root, seq, increment);
            if (root.killed) return;
        }
    } else {
        while (seq.loop > targetLoop) {
            PlayTo(root, seq, 0, fire, increment);
            if (root.killed) return;
            CrossLoopBackward(root, seq, increment);
            if (root.killed) return;
        }
    }
    PlayTo(root, seq, targetPosition, fire, increment);
}

bool TweenManager::BeginLoops(TweenCore& seq, double time) {
    if (seq.started) return true;
    if (time < seq.delay) return false;
    seq.started = true;
    seq.loop = 0;
    seq.position = 0;
    seq.playhead = -1;
    return true;
}

void TweenManager::PlayZeroLengthLoops(TweenCore& root, TweenCore& seq, bool fire, double increment) {
    if (seq.playhead >= 0) return;  // every loop passed at once, when the sequence began
    const int passes = seq.Finite() ? std::max(1, seq.loops) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) ResetNestedWalks(seq);
        seq.loop = pass;
        ChildrenGoto(root, seq, -1, 0, fire, LoopIncrement(seq, increment, pass));
        if (root.killed) return;
    }
    seq.playhead = 0;
}

void TweenManager::JumpToLoop(TweenCore& root, TweenCore& seq, double loop, bool fire, double increment) {
    PlayTo(root, seq, seq.duration, fire, increment);
    if (root.killed) return;
    CrossLoopForward(root, seq, increment);
    seq.loop = loop;
    if (seq.loopType == LoopType::Yoyo) {  // a backwards loop starts from the end
        double m = Map(seq, seq.loop, 0);
        ChildrenGoto(root, seq, seq.playhead, m, false, LoopIncrement(seq, increment, seq.loop));
        seq.playhead = m;
    }
}

void TweenManager::CrossLoopForward(TweenCore& root, TweenCore& seq, double increment) {
    if (seq.loopType == LoopType::Restart) {
        // Every part back to its start, in reverse order, without callbacks.
        ChildrenGoto(root, seq, seq.playhead, 0, false, LoopIncrement(seq, increment, seq.loop));
        ResetNestedWalks(seq);
        seq.playhead = -1;
    } else if (seq.loopType == LoopType::Incremental) {
        ResetNestedWalks(seq);
        seq.playhead = -1;
    }  // a yoyo turns round where it is
    seq.loop += 1;
    seq.position = 0;
}

void TweenManager::CrossLoopBackward(TweenCore& root, TweenCore& seq, double increment) {
    seq.loop -= 1;
    if (seq.loopType != LoopType::Yoyo) {
        ResetNestedWalks(seq);
        ChildrenGoto(root, seq, -1, seq.duration, false, LoopIncrement(seq, increment, seq.loop));
        seq.playhead = Map(seq, seq.loop, seq.duration);
    }
    seq.position = seq.duration;
}

void TweenManager::PlayTo(TweenCore& root, TweenCore& seq, double position, bool fire, double increment) {
    double m = Map(seq, seq.loop, position);
    ChildrenGoto(root, seq, seq.playhead, m, fire, LoopIncrement(seq, increment, seq.loop));
    seq.playhead = m;
    seq.position = position;
}

void TweenManager::ChildrenGoto(TweenCore& root, TweenCore& seq, double from, double to, bool fire,
                                double increment) {
    double cursor = from;
    do {
        double next = NextTimelineEvent(seq, cursor, to);
        if (next > cursor && seq.nestsSequences) EnterLoops(root, seq, cursor, next, fire, increment);
        if (root.killed) return;
        Sweep(root, seq, cursor, next, fire, increment);
        cursor = next;
    } while (cursor != to && !root.killed);
}

void TweenManager::EnterLoops(TweenCore& root, TweenCore& seq, double from, double to, bool fire,
                              double increment) {
    // A nested sequence standing at the end of a loop that has another after it begins that one
    // before the step goes on: what happens at the next loop's start happens at `from`, before
    // anything of its neighbours later in the step.
    for (SequenceEntry& entry : seq.entries) {
        if (!entry.child || !entry.child->isSequence) continue;
        TweenCore& child = *entry.child;
        const double begin = entry.start, end = begin + child.TotalDuration();
        if (from < begin || from >= end) continue;
        EnterLoop(root, child, from - begin, std::min(to, end) - begin, fire, increment);
        if (root.killed) return;
    }
}

void TweenManager::EnterLoop(TweenCore& root, TweenCore& seq, double from, double to, bool fire,
                             double increment) {
    const double d = seq.duration;
    if (!seq.started || d <= 0 || from < seq.delay) return;
    if (seq.position >= d) {
        if (seq.Finite() && seq.loop >= seq.loops - 1) return;  // its last loop: it has ended
        CrossLoopForward(root, seq, increment);
        if (root.killed) return;
        PlayTo(root, seq, 0, fire, increment);
        return;
    }
    // Inside a loop: the same for its own nested sequences, when the step moves its parts on.
    const double loopStart = seq.delay + seq.loop * d;
    const double target = Map(seq, seq.loop, std::clamp(to - loopStart, 0.0, d));
    if (target > seq.playhead)
        EnterLoops(root, seq, seq.playhead, target, fire, LoopIncrement(seq, increment, seq.loop));
}

void TweenManager::Sweep(TweenCore& root, TweenCore& seq, double from, double to, bool fire,
                         double increment) {
    // Forwards in the order of the timeline, backwards in reverse; each part is brought to its
    // local time, then its callbacks run.
    std::vector<SequenceEntry>& entries = seq.entries;  // fixed once the sequence plays
    const size_t count = entries.size();
    const bool forward = to >= from;
    for (size_t n = 0; n < count && !root.killed; ++n) {
        SequenceEntry& entry = entries[forward ? n : count - 1 - n];
        if (!entry.child) {
            const bool passed =
                forward ? from < entry.start && entry.start <= to : to <= entry.start && entry.start < from;
            if (fire && passed && seq.TargetAlive()) {
                Invoke(entry.callback);
                if (OwnerGone(root)) return;
            }
            continue;
        }
        TweenCore& child = *entry.child;
        const double begin = entry.start, end = begin + child.TotalDuration();
        if (forward ? (to < begin || from >= end) : (from < begin || to > end)) continue;
        const double local = std::clamp(to - begin, 0.0, end - begin);
        if (child.isSequence)
            SequenceGoto(root, child, local, fire, increment);
        else
            LeafEvaluate(child, local, increment);
        if (root.killed) return;
        child.elapsed = local;
        if (fire && child.started && child.onUpdate && child.TargetAlive()) {
            Invoke(child.onUpdate);
            if (OwnerGone(root)) return;
        }
        if (forward && from < end && to >= end) {  // crossed its end
            if (fire && child.TargetAlive()) Invoke(child.onComplete);
            WakeAwaiters(child);
            if (OwnerGone(root)) return;
        }
    }
}

bool TweenManager::OwnerGone(TweenCore& root) {
    // A callback may have destroyed the owner: nothing more of the sequence runs, this step or later.
    if (!root.killed && !root.TargetAlive()) Kill(root, EndReason::TargetGone);
    return root.killed;
}

// ---- Where the next thing happens ------------------------------------------------------------

double TweenManager::NextTimelineEvent(const TweenCore& seq, double from, double to) const {
    // On the sequence's timeline: a callback, a part starting or ending, or anything inside a
    // nested sequence (its loops, its own parts and callbacks).
    Nearest nearest{from, to, to >= from};
    for (const SequenceEntry& entry : seq.entries) {
        const double begin = entry.start;
        nearest.Consider(begin);
        if (!entry.child) continue;
        const double end = begin + entry.child->TotalDuration();
        nearest.Consider(end);
        if (!entry.child->isSequence) continue;
        const double a = std::clamp(from, begin, end), b = std::clamp(nearest.best, begin, end);
        if (a == b) continue;
        const double inner = NextEvent(*entry.child, a - begin, b - begin);
        if (inner != b - begin) nearest.Consider(begin + inner);
    }
    return nearest.best;
}

double TweenManager::NextEvent(const TweenCore& seq, double from, double to) const {
    // In the sequence's own time (its delay included): the start of each loop, and the events of
    // its timeline, found through the loop's direction and ease.
    Nearest nearest{from, to, to >= from};
    if (from == to) return to;
    nearest.Consider(seq.delay);
    const double d = seq.duration;
    if (d <= 0) return nearest.best;  // every loop passes at once, when it begins
    const double loops = seq.Finite() ? std::max(1, seq.loops) : std::numeric_limits<double>::infinity();
    const double low = std::max(std::min(from, to), double(seq.delay));
    const double high = std::min(std::max(from, to), seq.delay + d * loops);
    if (low >= high) return nearest.best;
    const double first = std::floor((low - seq.delay) / d);
    const double last = std::min(loops - 1, std::floor((high - seq.delay) / d));
    for (double i = 0; i <= last - first && i <= kMaxLoopsPerStep; ++i) {
        const double loop = nearest.forward ? first + i : last - i;
        const double loopStart = seq.delay + loop * d;
        nearest.Consider(loopStart);
        nearest.Consider(loopStart + d);
        const double a = std::clamp(from, loopStart, loopStart + d) - loopStart;
        const double b = std::clamp(nearest.best, loopStart, loopStart + d) - loopStart;
        const double ma = Map(seq, loop, a), mb = Map(seq, loop, b);
        if (ma != mb) {
            const double m = NextTimelineEvent(seq, ma, mb);
            if (m != mb) nearest.Consider(loopStart + Unmap(seq, loop, m, a, b));
        }
        // Later loops come later: stop once something is found before the next one to look at.
        if (nearest.forward ? nearest.best <= loopStart + d : nearest.best >= loopStart) break;
    }
    return nearest.best;
}

double TweenManager::Map(const TweenCore& seq, double loop, double position) const {
    const double d = seq.duration;
    if (d <= 0) return 0;
    const bool backwards = seq.loopType == LoopType::Yoyo && detail::IsOddLoop(loop);
    if (!seq.curve && seq.ease == Ease::Linear) {  // exact, for long timelines
        const double p = std::clamp(position, 0.0, d);
        return backwards ? d - p : p;
    }
    double t = std::clamp(position / d, 0.0, 1.0);
    if (backwards) t = 1 - t;
    return std::clamp(double(EaseValue(seq, float(t))), 0.0, 1.0) * d;
}

double TweenManager::Unmap(const TweenCore& seq, double loop, double timeline, double from, double to) const {
    // The position between `from` and `to` where the playhead reaches `timeline`.
    const double d = seq.duration;
    if (!seq.curve && seq.ease == Ease::Linear)
        return seq.loopType == LoopType::Yoyo && detail::IsOddLoop(loop) ? d - timeline : timeline;
    // An ease is searched: the nearest position from `from` at which the playhead has got there.
    const bool rising = Map(seq, loop, to) > Map(seq, loop, from);
    auto reached = [&](double position) {
        const double m = Map(seq, loop, position);
        return rising ? m >= timeline : m <= timeline;
    };
    double before = from, after = to;
    for (int i = 0; i < 64 && before != after; ++i) {
        const double middle = before + (after - before) / 2;
        if (middle == before || middle == after) break;
        (reached(middle) ? after : before) = middle;
    }
    return after;
}

}  // namespace cascade
