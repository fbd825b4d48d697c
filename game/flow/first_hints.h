#pragma once

#include <set>
#include <string_view>

#include "engine/core/event.h"
#include "game/flow/panel_ref.h"
#include "game/levels/level_type.h"
#include "game/ui/hint_card.h"

namespace cascade {

class IInput;
class IUIFactory;
class KeyValueStore;
class Level;

/// Tells a player, once, what is new: the goal on the first ordinary level, each special piece on
/// the first level of its kind. The card goes on the first swipe, which moves the board as
/// always, or on a touch; the kinds already told are kept in the store.
class FirstHints {
public:
    /// The kinds told so far, as {"list":[…]} of level-type numbers.
    static constexpr const char* kStoreKey = "SeenHints";

    FirstHints(KeyValueStore& store, IUIFactory& uiFactory, IInput& input);
    FirstHints(const FirstHints&) = delete;  // its subscription points at it
    FirstHints& operator=(const FirstHints&) = delete;

    /// The line for a kind of level; "" for a kind with nothing to tell.
    static std::string_view HintFor(LevelType type);

    /// Shows the card of the level's kind unless it was shown before; true when it shows it.
    bool ShowIfNew(const Level& level);
    /// Takes the open card away (the board is rebuilt or replaced).
    void Hide();

    bool Seen(LevelType type) const { return _seen.count(int32_t(type)) > 0; }
    /// The card on screen, or nullptr.
    IHintCard* OpenCard() const { return _card.Get(); }

private:
    KeyValueStore& _store;
    IUIFactory& _uiFactory;
    IInput& _input;
    std::set<int32_t> _seen;
    PanelRef<IHintCard> _card;
    Connection _swiped;
    Connection _closed;
};

}  // namespace cascade
