#include "engine/ui/button.h"

namespace cascade {

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) OnClick.Raise();
}

}  // namespace cascade
