#pragma once

#include <deque>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/int2.h"
#include "game/flow/panel_ref.h"
#include "game/input/input.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class EntitiesManager;
class IUIFactory;

/// Walks the player through a level's scripted swipes: the hand shows the next one, goes away
/// on any swipe the board takes (its direction is not compared) and comes back for the following
/// one once the board has come to rest. Swipes raised while the board is still resolving one are
/// dropped by the board and are no step here either. It is a restriction that lets every swipe
/// pass; nothing registers it.
class Tutorial final : public IInputRestriction {
public:
    /// `swipes` holds at least one swipe; the hint for the first is shown at once.
    Tutorial(IInput& input, std::vector<Int2> swipes, EntitiesManager& manager, IUIFactory& uiFactory);
    Tutorial(const Tutorial&) = delete;  // its subscriptions point at it
    Tutorial& operator=(const Tutorial&) = delete;

    /// Ends the tutorial: the hint goes and no other comes.
    void Hide();

    bool Validate(Int2) override { return true; }
    int32_t Priority() const override { return 5; }

    /// The scripted swipes not yet made.
    const std::deque<Int2>& RemainingSwipes() const { return _swipes; }

private:
    void Swiped(Int2 swipe);
    void NextSwipe();
    void HidePanel();

    std::deque<Int2> _swipes;
    EntitiesManager& _manager;
    IUIFactory& _uiFactory;
    IInput& _input;
    PanelRef<ITutorialUI> _tutorialUI;
    Connection _swiped;
    Connection _nextSwipe;
    Connection _boardReady;
    /// From a swipe taken as a step until the board is ready for the next one.
    bool _boardBusy = false;
};

}  // namespace cascade
