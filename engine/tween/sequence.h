#pragma once

#include "engine/tween/tween.h"

namespace cascade {

/// A timeline of tweens, intervals and callbacks, itself played like a tween (loops, ease over
/// the whole sequence, callbacks, kill, awaiting). Build it in one go, right after Create(); once
/// it has started playing, further parts are refused. A tween handed to a sequence is played by
/// it from then on: control the sequence, not the part. A sequence dies with its owner, as a
/// tween does (see TweenOwner); parts whose own owner has gone are skipped.
///
///   Sequence::Create(*this)
///       .Append(TweenLocalPosition(t, to, 0.2f))   // 0.0 – 0.2
///       .Join(TweenScale(t, 1.2f, 0.1f))           // 0.0 – 0.1, with the move
///       .AppendCallback([this] { Land(); })        // at 0.2
///       .Insert(0.05f, TweenColor(image, red, 0.1f))
///       .SetLoops(-1, LoopType::Yoyo);
class Sequence : public TweenBase<Sequence> {
public:
    /// An empty handle, never active.
    Sequence() = default;
    explicit Sequence(detail::TweenId id) : TweenBase(id) {}

    /// A new, empty sequence that starts on its own (an empty one completes at once) and dies with
    /// `owner`.
    static Sequence Create(TweenOwner owner);
    /// The same, owned by nothing: it ends only by completing or a kill.
    static Sequence CreateUnbound();

    /// After everything so far.
    Sequence Append(const Tween& tween);
    /// At the start of the part added last (Append, Join, Insert, Prepend or a callback).
    Sequence Join(const Tween& tween);
    /// At `time` seconds from the start.
    Sequence Insert(float time, const Tween& tween);
    /// At the start, moving everything else later by the tween's length.
    Sequence Prepend(const Tween& tween);
    Sequence AppendInterval(float seconds);
    Sequence PrependInterval(float seconds);
    /// A callback at the end of everything so far.
    Sequence AppendCallback(SmallFunction<void()> callback);
    Sequence InsertCallback(float time, SmallFunction<void()> callback);

    /// As a plain tween handle, to nest a sequence in another or await it.
    operator Tween() const { return Tween(_id); }
};

}  // namespace cascade
