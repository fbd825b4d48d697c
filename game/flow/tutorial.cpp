/*
 * Two events drive the queue of swipes in turn: a swipe hides the hint and removes the front
 * entry, and the end of the board's movement shows the hint for the new front. When the queue runs
 * empty both subscriptions are dropped.
 */
#include "game/flow/tutorial.h"

#include "engine/core/assert.h"
#include "game/board/entities_manager.h"
#include "game/ui/ui_factory.h"

namespace cascade {

Tutorial::Tutorial(IInput& input, std::vector<Int2> swipes, EntitiesManager& manager, IUIFactory& uiFactory)
    : _swipes(swipes.begin(), swipes.end()), _manager(manager), _uiFactory(uiFactory), _input(input) {
    CASCADE_ASSERT(!_swipes.empty(), "a tutorial needs at least one swipe");
    _nextSwipe = _manager.MovementCompleted.Subscribe([this] { NextSwipe(); });
    _swiped = _input.Swiped.Subscribe([this](Int2 swipe) { Swiped(swipe); });
    if (!_swipes.empty()) _tutorialUI = PanelRef<ITutorialUI>(_uiFactory.GetTutorial(_swipes.front()));
}

void Tutorial::Swiped(Int2) {
    HidePanel();
    // Removed at the swipe, not when the movement ends, so that NextSwipe() already finds the
    // following entry in front.
    if (!_swipes.empty()) _swipes.pop_front();
    if (_swipes.empty()) {
        _swiped.Disconnect();
        _nextSwipe.Disconnect();
    }
}

void Tutorial::NextSwipe() {
    if (!_swipes.empty()) _tutorialUI = PanelRef<ITutorialUI>(_uiFactory.GetTutorial(_swipes.front()));
}

void Tutorial::Hide() {
    HidePanel();
    _swiped.Disconnect();
    _nextSwipe.Disconnect();
}

// Harmless to repeat: Get() gives null for a panel already destroyed or reset.
void Tutorial::HidePanel() {
    if (ITutorialUI* panel = _tutorialUI.Get()) panel->Hide();
    _tutorialUI.Reset();
}

}  // namespace cascade
