/*
 * Builds a sequence's timeline before it plays. Each builder call resolves the handle to its core,
 * checks that playback has not begun, vets any tween handed in, and inserts a sorted entry. Two
 * values on the core steer placement: `duration`, where Append puts the next part, and
 * `lastInsert`, where Join does, so the order of calls shapes the result. A refused part leaves
 * the timeline as it was.
 */
#include "engine/tween/sequence.h"

#include <algorithm>
#include <string>

#include "engine/tween/tween_handle_support.h"

namespace cascade {

using detail::SequenceEntry;
using detail::TweenCore;

namespace {
detail::TweenHandleSupport Manager() {
    return detail::Handles();
}

// Null for a handle that no longer resolves, silently, and for a sequence already under way, with
// a misuse report. Elapsed time is tested too because `started` stays false until the delay has
// passed.
TweenCore* Editable(detail::TweenId id, const char* operation) {
    TweenCore* seq = Manager().Resolve(id);
    if (!seq) return nullptr;
    if (seq->started || seq->elapsed > 0) {
        detail::Misuse(std::string("Sequence::") + operation + ": the sequence has already started; ignored");
        return nullptr;
    }
    return seq;
}

// Walks up from the receiving sequence through its parents to refuse a cycle: with A inside B,
// appending B to A finds B as A's parent.
TweenCore* Adoptable(TweenCore& seq, const Tween& tween, const char* operation) {
    TweenCore* child = Manager().Resolve(tween.Id());
    const char* problem = nullptr;
    if (!child)
        problem = "the tween is not active";
    else if (child->parent)
        problem = "the tween is already in a sequence";
    else if (child->started || child->elapsed > 0)
        problem = "the tween has already started playing";
    else
        for (const TweenCore* s = &seq; s && !problem; s = s->parent)
            if (s == child) problem = "a sequence cannot contain itself";
    if (problem) {
        detail::Misuse(std::string("Sequence::") + operation + ": " + problem + "; ignored");
        return nullptr;
    }
    // Place adds the part's total length to the duration, so an endless part is cut to one loop
    // first.
    if (!child->Finite()) {
        detail::Misuse(std::string("Sequence::") + operation +
                       ": a part cannot loop without end; it plays once");
        child->loops = 1;
    }
    return child;
}

/// Keeps the parts sorted by start time; parts at the same time stay in the order added.
void Place(TweenCore& seq, double start, TweenCore* child, SmallFunction<void()> callback,
           bool first = false) {
    // The upper bound lands behind entries with an equal start; `first` goes ahead of them, which
    // matters when a prepended part has zero length and the others still start at 0.
    auto at = first ? seq.entries.begin()
                    : std::upper_bound(seq.entries.begin(), seq.entries.end(), start,
                                       [](double time, const SequenceEntry& e) { return time < e.start; });
    SequenceEntry entry;
    entry.start = start;
    entry.child = child;
    entry.callback = std::move(callback);
    seq.entries.insert(at, std::move(entry));
    if (child) {
        child->parent = &seq;
        seq.nestsSequences = seq.nestsSequences || child->isSequence;
        // A part ending earlier never shortens the sequence: joining 0.1 s at 0 keeps a duration
        // of 0.2.
        seq.duration = std::max(seq.duration, start + child->TotalDuration());
    } else {
        seq.duration = std::max(seq.duration, start);
    }
    seq.lastInsert = start;
}

// Leaves `lastInsert` alone; both callers set it to 0 afterwards.
void Shift(TweenCore& seq, double by) {
    for (SequenceEntry& entry : seq.entries) entry.start += by;
    seq.duration += by;
}
}  // namespace

Sequence Sequence::Create(TweenOwner owner) {
    TweenCore& core = Manager().Create(true);
    core.owner = std::move(owner);
    return Sequence(detail::TweenHandleSupport::IdOf(core));
}

Sequence Sequence::CreateUnbound() {
    return Sequence(detail::TweenHandleSupport::IdOf(Manager().Create(true)));
}

Sequence Sequence::Append(const Tween& tween) {
    if (TweenCore* seq = Editable(_id, "Append"))
        if (TweenCore* child = Adoptable(*seq, tween, "Append")) Place(*seq, seq->duration, child, {});
    return *this;
}

Sequence Sequence::Join(const Tween& tween) {
    if (TweenCore* seq = Editable(_id, "Join"))
        if (TweenCore* child = Adoptable(*seq, tween, "Join")) Place(*seq, seq->lastInsert, child, {});
    return *this;
}

Sequence Sequence::Insert(float time, const Tween& tween) {
    if (TweenCore* seq = Editable(_id, "Insert"))
        if (TweenCore* child = Adoptable(*seq, tween, "Insert")) Place(*seq, std::max(0.0f, time), child, {});
    return *this;
}

Sequence Sequence::Prepend(const Tween& tween) {
    if (TweenCore* seq = Editable(_id, "Prepend"))
        if (TweenCore* child = Adoptable(*seq, tween, "Prepend")) {
            // Shift comes first, or the new part would be moved along with the rest.
            Shift(*seq, child->TotalDuration());
            Place(*seq, 0, child, {}, true);
        }
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
    if (TweenCore* seq = Editable(_id, "AppendInterval")) {
        // After 0.2 s of parts and a 0.3 s interval, Join starts at 0.2 and Append at 0.5.
        seq->lastInsert = seq->duration;
        seq->duration += double(std::max(0.0f, seconds));
    }
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) {
    if (TweenCore* seq = Editable(_id, "PrependInterval")) {
        Shift(*seq, std::max(0.0f, seconds));
        seq->lastInsert = 0;
    }
    return *this;
}

Sequence Sequence::AppendCallback(SmallFunction<void()> callback) {
    if (TweenCore* seq = Editable(_id, "AppendCallback"))
        Place(*seq, seq->duration, nullptr, std::move(callback));
    return *this;
}

// A time past the end lengthens the sequence up to the callback; a negative one counts as 0.
Sequence Sequence::InsertCallback(float time, SmallFunction<void()> callback) {
    if (TweenCore* seq = Editable(_id, "InsertCallback"))
        Place(*seq, std::max(0.0f, time), nullptr, std::move(callback));
    return *this;
}

}  // namespace cascade
