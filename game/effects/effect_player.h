#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/event.h"
#include "engine/core/quat.h"
#include "engine/scene/component.h"

namespace cascade {

class Transform;

/// What the effect pool plays, stops, fades and asks whether it still plays: one on the root of
/// every effect template. Stop always hands the instance back through EndEffect; the pool also
/// learns from DestroyEffect that the instance's object is going.
class EffectPlayer : public Component {
public:
    /// One step a frame of a running fade; answers whether it wants another frame.
    using FadeRoutine = std::function<bool()>;

    /// Raised by Stop(); the pool takes the instance back.
    Event<EffectPlayer&> EndEffect;
    /// Raised when the player's object is destroyed, before the last Stop().
    Event<EffectPlayer&> DestroyEffect;

    /// Stored flag in the base; players answer from what they drive.
    virtual bool IsPlaying() const { return _isPlaying; }
    /// False in the base; players answer from what they drive.
    virtual bool IsLooping() const { return false; }
    /// Completes empty fields from the object's own hierarchy; template builders call it once
    /// the children exist.
    virtual void OnValidate() {}

    /// Plays under `parent` (nullptr: stays where it is) at the local position and rotation
    /// given; an all-zero rotation counts as none.
    virtual void Play(Transform* parent, Vec3 position, Quat rotation);
    /// Raises EndEffect, then stops.
    virtual void Stop();
    /// Lets the effect finish softly; a player that is not active in the hierarchy stops at once.
    virtual void Fade();

    /// Whether a fade routine runs.
    bool IsFading() const { return bool(m_fadeCoroutine); }

protected:
    virtual void SetIsPlaying(bool playing) { _isPlaying = playing; }
    /// The fade, stepped once a frame from the frame after it began. The base waits one frame.
    virtual FadeRoutine FadeCoroutine();
    /// Ends the running fade routine, if any.
    void TryToStopCoroutine();

    void Update() override;
    void OnDestroy() override;

private:
    FadeRoutine m_fadeCoroutine;
    int64_t _fadeStartFrame = 0;
    uint64_t _fadeGeneration = 0;  // tells a step that its routine was replaced or ended meanwhile
    bool _isPlaying = false;
};

}  // namespace cascade
