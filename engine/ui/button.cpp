/*
 * Turns a pointer click into Clicked, but only while the button is interactable.
 */
#include "engine/ui/button.h"

namespace cascade {

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) Clicked.Raise();
}

}  // namespace cascade
