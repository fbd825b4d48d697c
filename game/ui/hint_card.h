#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/event_system.h"

namespace cascade {

class Image;
class Services;
class Template;
class Text;

/// A one-line card that tells the player what is new on this board.
class IHintCard {
public:
    virtual ~IHintCard() = default;
    Event<> Closed;
    /// Shows `text` (the card pops in again when it was open already).
    virtual void Show(const std::string& text) = 0;
    /// Raises Closed, then destroys the card; nothing once it is destroyed.
    virtual void Hide() = 0;
};

/// The card as a panel at the bottom of the safe area, clear of the HUD and mostly of the board.
/// A touch on it takes it away; a drag that starts on it still swipes the board, since the
/// swipe input reads the finger whatever lies under it.
class HintCard final : public Component, public IHintCard, public IPointerDownHandler {
public:
    /// Set by the template's builder.
    Ref<Image> panel;
    Ref<Image> accent;  ///< takes the current palette's first block colour
    Ref<Text> text;

    void Inject(const Services& services) override;

    void Show(const std::string& message) override;
    void Hide() override;
    void OnPointerDown(PointerEventData&) override { Hide(); }

    /// The line shown, "" before Show.
    std::string Message() const;
};

namespace hint_card {

/// The card's template, laid out in canvas units of a screen 2960 units high.
std::shared_ptr<Template> Template();

}  // namespace hint_card
}  // namespace cascade
