#pragma once

#include <string>

#include "engine/core/vector.h"
#include "engine/scene/component.h"

namespace cascade {

class Image;
class Text;
class Transform;

/// A short note in a rounded pill that pops in, stays a moment and fades out by itself. It takes
/// no touches, so the game beneath goes on.
class Toast final : public Component {
public:
    static constexpr float kSeconds = 2.0f;

    /// A note on `parent`, centred at `position` from the bottom centre of the parent's rectangle.
    static Toast& Show(Transform& parent, const std::string& text, Vec2 position);

    const std::string& Message() const;
    float Remaining() const { return kSeconds - _elapsed; }
    /// Shows the note for its whole time again, without a second one beside it.
    void Restart() { _elapsed = 0; }

protected:
    void Update() override;

private:
    float _elapsed = 0;
    Image* _pill = nullptr;
    Text* _text = nullptr;
};

}  // namespace cascade
