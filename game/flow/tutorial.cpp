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
    _boardReady = _manager.ReadyToMove.Subscribe([this] { _boardBusy = false; });
    if (!_swipes.empty()) _tutorialUI = PanelRef<ITutorialUI>(_uiFactory.GetTutorial(_swipes.front()));
}

void Tutorial::Swiped(Int2) {
    // One drag can raise several swipes; the board takes the first and drops the others until
    // it is ready again, and only what the board takes is a step of the script.
    if (_boardBusy) return;
    _boardBusy = true;
    HidePanel();
    if (!_swipes.empty()) _swipes.pop_front();
    if (_swipes.empty()) {
        _swiped.Disconnect();
        _nextSwipe.Disconnect();
        _boardReady.Disconnect();
    }
}

void Tutorial::NextSwipe() {
    if (!_swipes.empty()) _tutorialUI = PanelRef<ITutorialUI>(_uiFactory.GetTutorial(_swipes.front()));
}

void Tutorial::Hide() {
    HidePanel();
    _swiped.Disconnect();
    _nextSwipe.Disconnect();
    _boardReady.Disconnect();
}

// Harmless to repeat: Get() gives null for a panel already destroyed or reset.
void Tutorial::HidePanel() {
    if (ITutorialUI* panel = _tutorialUI.Get()) panel->Hide();
    _tutorialUI.Reset();
}

}  // namespace cascade
