#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace cascade {

/// A widget that raises Clicked when a finger goes down and up on it while it is interactable.
class Button final : public Selectable, public IPointerClickHandler {
public:
    Event<> Clicked;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace cascade
