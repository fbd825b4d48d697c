#include "game/levels/level_provider.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/storage/json_store.h"
#include "game/levels/level_group.h"
#include "game/levels/levels_config.h"
#include "game/levels/levels_config_rules.h"
#include "game/levels/list_utils.h"
#include "game/levels/settings.h"
#include "game/levels/stored_state.h"
#include "game/tools/argument_error.h"

namespace cascade {

const LevelProvider::Keys LevelProvider::DefaultKeys{"ShuffleState", "MutatorState", "CurrentIndex"};
const LevelProvider::Keys LevelProvider::SpecialKeys{"SpecialShuffleState", "SpecialMutatorState",
                                                     "SpecialCurrentIndex"};
const std::string LevelProvider::_defaultShuffleState =
    R"({"s0":-84652898,"s1":1108502381,"s2":626203079,"s3":1209481446})";

namespace {

// A stored counter moved by `by`. The store may hold any value (damaged, or an interval drawn
// from an extreme remote range); counters stop at the 32-bit limits instead of wrapping round.
int32_t Moved(int32_t value, int32_t by) {
    return int32_t(std::clamp<int64_t>(int64_t(value) + by, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

}  // namespace

RandomState LevelProvider::DefaultShuffleState() {
    return {-84652898, 1108502381, 626203079, 1209481446};
}

// One ordered source of levels: the uncompleted pass first, then shuffled, mutated passes.
class LevelProvider::LevelSource {
public:
    LevelSource(std::vector<LevelPtr> defaultLevels, const Keys& keys, KeyValueStore& store,
                const SerializableList<int32_t>& completed, bool& stored)
        : _defaultLevels(std::move(defaultLevels)),
          _shuffleStateKey(keys.ShuffleState),
          _mutatorStateKey(keys.MutatorState),
          _levelIndexKey(keys.LevelIndex),
          _store(store),
          _completed(completed),
          _stored(stored) {
        if (!_store.HasKey(_shuffleStateKey)) Kept(_store.SetString(_shuffleStateKey, _defaultShuffleState));
        if (!_store.HasKey(_mutatorStateKey)) Kept(_store.SetString(_mutatorStateKey, _defaultShuffleState));
        _levels = InitLevels(true);
        ResetEnumerator();
        Skip(CurrentIndex());
    }
    LevelSource(const LevelSource&) = delete;  // the enumerator points into this source's list
    LevelSource& operator=(const LevelSource&) = delete;

    LevelPtr Current() const { return _enumerator.Current(); }

    void MoveNext() {
        SetCurrentIndex(Moved(CurrentIndex(), 1));
        if (_enumerator.MoveNext()) return;
        // End of pass: a new shuffled, mutated pass of every level, from the stored states.
        SetCurrentIndex(0);
        _levels = InitLevels(false);
        ShuffleLevels(_levels);
        MutateLevels(_levels);
        StoreStates();
        ResetEnumerator();
    }

private:
    int32_t CurrentIndex() const { return _store.GetInt(_levelIndexKey, 0); }
    void SetCurrentIndex(int32_t value) { Kept(_store.SetInt(_levelIndexKey, value)); }
    void Kept(bool stored) { _stored = _stored && stored; }

    std::vector<LevelPtr> InitLevels(bool checkCompleted) {
        if (!checkCompleted) return _defaultLevels;
        std::vector<LevelPtr> completed, uncompleted;
        for (const LevelPtr& level : _defaultLevels) {
            bool done = std::find(_completed.list.begin(), _completed.list.end(), level->HashCode()) !=
                        _completed.list.end();
            (done ? completed : uncompleted).push_back(level);
        }
        if (!uncompleted.empty()) {
            SetCurrentIndex(0);
            return uncompleted;
        }
        ShuffleLevels(completed);
        MutateLevels(completed);
        return completed;
    }

    void Skip(int32_t value) {
        for (int32_t i = 0; i < value - 1; ++i) {
            if (_enumerator.MoveNext()) continue;
            // The stored index points past this pass: draw the pass anew, keep the index.
            ShuffleLevels(_levels);
            MutateLevels(_levels);
            StoreStates();
            ResetEnumerator();
            return;
        }
    }

    void ShuffleLevels(std::vector<LevelPtr>& levels) {
        _shuffleState = LoadRandomState(_store, _shuffleStateKey, DefaultShuffleState());
        std::erase_if(levels, [](const LevelPtr& level) { return !level->useInRandom; });
        ListUtils::Shuffle(levels, _shuffleState);
    }

    void MutateLevels(std::vector<LevelPtr>& levels) {
        _mutatorState = LoadRandomState(_store, _mutatorStateKey, DefaultShuffleState());
        ListUtils::Modify(
            levels, [](const LevelPtr& level) { return std::make_shared<Level>(level->Mutate()); },
            _mutatorState);
    }

    void StoreStates() {
        Kept(SetJson(_store, _shuffleStateKey, _shuffleState));
        Kept(SetJson(_store, _mutatorStateKey, _mutatorState));
    }

    void ResetEnumerator() {
        _enumerator = GetEnumerator();
        _enumerator.MoveNext();
    }

    // A position in _levels: before the first level until moved, then on a level, and past the
    // last once it has run out. It reads the list as it is, like an index does.
    class Enumerator {
    public:
        explicit Enumerator(const std::vector<LevelPtr>& levels) : _list(&levels) {}
        bool MoveNext() {
            if (_index < int(_list->size())) ++_index;
            return _index < int(_list->size());
        }
        LevelPtr Current() const {
            return _index >= 0 && _index < int(_list->size()) ? (*_list)[size_t(_index)] : nullptr;
        }

    private:
        const std::vector<LevelPtr>* _list;
        int _index = -1;
    };

    Enumerator GetEnumerator() const { return Enumerator(_levels); }

    const std::vector<LevelPtr> _defaultLevels;
    std::vector<LevelPtr> _levels;
    const std::string _shuffleStateKey;
    const std::string _mutatorStateKey;
    const std::string _levelIndexKey;
    RandomState _shuffleState;
    RandomState _mutatorState;
    Enumerator _enumerator{_levels};  // the position in the current pass
    KeyValueStore& _store;
    const SerializableList<int32_t>& _completed;
    bool& _stored;  // the provider's record of whether every write was kept
};

namespace {

std::vector<LevelPtr> Flatten(std::span<const LevelGroup> groups, bool leaveOutBosses) {
    std::vector<LevelPtr> levels;
    for (const LevelGroup& group : groups)
        for (const LevelPtr& level : group.levels)
            if (level && !(leaveOutBosses && level->LevelType() == LevelType::Boss)) levels.push_back(level);
    return levels;
}

}  // namespace

LevelProvider::LevelProvider(const LevelsConfig& config, const Settings& settings, KeyValueStore& store)
    : _config(config), _settings(settings), _store(store) {
    Features feature = settings.Feature();
    if (feature != Features::None && feature != Features::NoBoss && feature != Features::Full)
        throw ArgumentOutOfRangeError(
            "featureLevel", std::to_string(int32_t(feature)) + " is not 0 (None), 1 (NoBoss) or 2 (Full)");

    if (!_store.HasKey(SpecialLevelsCountGenerator))
        Kept(_store.SetString(SpecialLevelsCountGenerator, _defaultShuffleState));
    if (LevelsTillNextSpecial() == -1) SetLevelsTillNextSpecial(GetNextSpecialCount());

    _completedLevels.list = LoadIntList(_store, CompletedLevelsKey);

    _defaultLevelSource = std::make_unique<LevelSource>(Flatten(config.DefaultLevels(), false), DefaultKeys,
                                                        _store, _completedLevels, _stored);
    _specialLevelSource =
        std::make_unique<LevelSource>(Flatten(config.SpecialLevels(), feature == Features::NoBoss),
                                      SpecialKeys, _store, _completedLevels, _stored);

    if (LevelsTillNextSpecial() < -1) SetLevelsTillNextSpecial(GetNextSpecialCount());
    // More ordinary levels to go than any interval allows: no count the game drew (a damaged or
    // edited store). The progress bar lays out that many steps, so it is drawn anew. A count past
    // today's interval but within the rules was drawn under an earlier configuration: it stays.
    const int32_t longest = std::max(_config.SpecialLevelIn().y, LevelsConfigRules::kMaxSpecialInterval);
    if (int32_t till = LevelsTillNextSpecial(); till > longest) {
        Log::Warning("stored value \"", LevelsTillNextSpecialKey, "\": ", till,
                     " levels to the next special level is more than the longest interval, ", longest,
                     "; drawing a new one");
        SetLevelsTillNextSpecial(GetNextSpecialCount());
    }

    if (feature == Features::None) {
        _getCurrent = [this] { return _defaultLevelSource->Current(); };
    } else {
        _getCurrent = [this] {
            return LevelsTillNextSpecial() <= 0 ? _specialLevelSource->Current()
                                                : _defaultLevelSource->Current();
        };
    }
}

LevelProvider::~LevelProvider() = default;

LevelPtr LevelProvider::Current() const {
    return _getCurrent();
}

bool LevelProvider::IsCompleted(int32_t hashCode) const {
    const auto& list = _completedLevels.list;
    return std::find(list.begin(), list.end(), hashCode) != list.end();
}

bool LevelProvider::MoveNext() {
    _stored = true;
    // One step of progress is kept whole or not at all: a kill between its writes must not
    // leave a level completed with the counters of the level before, or the other way round.
    KeyValueStore::Transaction step(_store);
    Advance();
    Kept(step.Commit());
    return _stored;
}

void LevelProvider::Kept(bool stored) {
    _stored = _stored && stored;
}

void LevelProvider::Advance() {
    if (LevelPtr current = Current()) {
        if (!IsCompleted(current->HashCode())) {
            _completedLevels.list.push_back(current->HashCode());
            Kept(SetJson(_store, CompletedLevelsKey, _completedLevels));
        }
    }
    SetLevelsTillNextSpecial(Moved(LevelsTillNextSpecial(), -1));
    SetLevelsPlayed(Moved(LevelsPlayed(), 1));

    if (_settings.Feature() == Features::None) {
        _defaultLevelSource->MoveNext();
        return;
    }
    if (LevelsTillNextSpecial() < 0) {
        SetLevelsTillNextSpecial(GetNextSpecialCount());
        _specialLevelSource->MoveNext();
        SetSpecialLevelsPlayed(Moved(SpecialLevelsPlayed(), 1));
    }
    if (LevelsTillNextSpecial() <= 0) return;  // a special level is due; the ordinary source waits
    // The ordinary source waited on the last level won before the special one. After a restart
    // it stands on the first level not yet won instead, which must not be skipped.
    if (LevelPtr waiting = _defaultLevelSource->Current(); waiting && !IsCompleted(waiting->HashCode()))
        return;
    _defaultLevelSource->MoveNext();
}

int32_t LevelProvider::LevelsPlayed() const {
    return _store.GetInt(LevelsPlayedKey, 1);
}
bool LevelProvider::SetLevelsPlayed(int32_t value) {
    bool stored = _store.SetInt(LevelsPlayedKey, value);
    Kept(stored);
    return stored;
}
int32_t LevelProvider::LevelsTillNextSpecial() const {
    return _store.GetInt(LevelsTillNextSpecialKey, -1);
}
bool LevelProvider::SetLevelsTillNextSpecial(int32_t value) {
    bool stored = _store.SetInt(LevelsTillNextSpecialKey, value);
    Kept(stored);
    return stored;
}
int32_t LevelProvider::SpecialLevelsPlayed() const {
    return _store.GetInt(SpecialLevelsPlayedKey, 0);
}
bool LevelProvider::SetSpecialLevelsPlayed(int32_t value) {
    bool stored = _store.SetInt(SpecialLevelsPlayedKey, value);
    Kept(stored);
    return stored;
}

LevelPtr LevelProvider::NextSpecialLevel() const {
    return _specialLevelSource->Current();
}

int32_t LevelProvider::GetNextSpecialCount() {
    RandomState state = LoadRandomState(_store, SpecialLevelsCountGenerator, DefaultShuffleState());
    Int2 range = _config.SpecialLevelIn();
    int32_t high =
        range.y == std::numeric_limits<int32_t>::max() ? range.y : range.y + 1;  // both ends included
    int32_t count = Random::WithState(state, [&] { return Random::Range(range.x, high); });
    Kept(SetJson(_store, SpecialLevelsCountGenerator, state));
    return count;
}

}  // namespace cascade
