#include "game/flow/first_hints.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/storage/key_value_store.h"
#include "game/input/input.h"
#include "game/levels/level.h"
#include "game/levels/stored_state.h"
#include "game/ui/ui_factory.h"

namespace cascade {

FirstHints::FirstHints(KeyValueStore& store, IUIFactory& uiFactory, IInput& input)
    : _store(store), _uiFactory(uiFactory), _input(input) {
    // A damaged text reads as nothing told yet, with one warning: a card too many beats progress lost.
    for (int32_t type : LoadIntList(_store, kStoreKey)) _seen.insert(type);
}

std::string_view FirstHints::HintFor(LevelType type) {
    switch (type) {
        case LevelType::Default: return "Merge all the blocks into one";
        case LevelType::Magnet: return "Magnets catch a block and hold it for good";
        case LevelType::MovingWall: return "Moving walls slide but never merge";
        case LevelType::Lock: return "Push the key into the lock to open it";
        case LevelType::MathGate: return "A block crossing a +N gate gains N";
        case LevelType::Boss: return "Make a block reach the boss's number";
        case LevelType::Super: return "Super levels mix every piece you have met";
    }
    return {};
}

bool FirstHints::ShowIfNew(const Level& level) {
    const std::string_view line = HintFor(level.LevelType());
    if (line.empty() || Seen(level.LevelType())) return false;
    Hide();
    IHintCard* card = _uiFactory.GetHintCard(std::string(line));
    if (!card) return false;  // a factory without cards: nothing is told, nothing is kept
    _seen.insert(int32_t(level.LevelType()));
    _store.SetString(kStoreKey, nlohmann::json{{"list", _seen}}.dump());
    _card = PanelRef<IHintCard>(*card);
    _closed = card->Closed.Subscribe([this] {
        _card.Reset();
        _swiped.Disconnect();
    });
    // The swipe itself goes on to the board: the card only listens.
    _swiped = _input.Swiped.Subscribe([this](Int2) { Hide(); });
    return true;
}

void FirstHints::Hide() {
    _swiped.Disconnect();
    _closed.Disconnect();
    if (IHintCard* card = _card.Get()) card->Hide();
    _card.Reset();
}

}  // namespace cascade
