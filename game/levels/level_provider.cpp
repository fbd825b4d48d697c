#include "game/levels/level_provider.h"

#include <algorithm>
#include <limits>

#include "engine/core/argument_error.h"
#include "engine/core/log.h"
#include "engine/storage/json_store.h"
#include "game/levels/level_group.h"
#include "game/levels/levels_config.h"
#include "game/levels/levels_config_rules.h"
#include "game/levels/list_utils.h"
#include "game/levels/settings.h"
#include "game/levels/stored_state.h"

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

// One ordered source of levels: the uncompleted pass first, then shuffled, mutated passes. Its
// position and random states are read from the store once and then kept here; every change is
// written through the provider.
class LevelProvider::LevelSource {
public:
    LevelSource(std::vector<LevelPtr> defaultLevels, const Keys& keys, LevelProvider& owner)
        : _defaultLevels(std::move(defaultLevels)),
          _shuffleStateKey(keys.ShuffleState),
          _mutatorStateKey(keys.MutatorState),
          _levelIndexKey(keys.LevelIndex),
          _owner(owner) {
        KeyValueStore& store = _owner._store;
        if (!store.HasKey(_shuffleStateKey)) _owner.Kept(store.SetString(_shuffleStateKey, _defaultShuffleState));
        if (!store.HasKey(_mutatorStateKey)) _owner.Kept(store.SetString(_mutatorStateKey, _defaultShuffleState));
        _storedShuffleState = LoadRandomState(store, _shuffleStateKey, DefaultShuffleState());
        _storedMutatorState = LoadRandomState(store, _mutatorStateKey, DefaultShuffleState());
        _currentIndex = store.GetInt(_levelIndexKey, 0);
        _levels = InitLevels(true);
        ResetEnumerator();
        Skip(_currentIndex);
    }
    LevelSource(const LevelSource&) = delete;  // the enumerator points into this source's list
    LevelSource& operator=(const LevelSource&) = delete;

    LevelPtr Current() const { return _enumerator.Current(); }

    void MoveNext() {
        SetCurrentIndex(Moved(_currentIndex, 1));
        if (_enumerator.MoveNext()) return;
        // End of pass: a new shuffled, mutated pass of every level, from the stored states.
        SetCurrentIndex(0);
        _levels = InitLevels(false);
        ShuffleLevels(_levels);
        MutateLevels(_levels);
        StoreStates();
        ResetEnumerator();
    }

    /// Writes the position and the stored states again, after the store refused some write.
    void StoreAll() {
        SetCurrentIndex(_currentIndex);
        _owner.Kept(SetJson(_owner._store, _shuffleStateKey, _storedShuffleState));
        _owner.Kept(SetJson(_owner._store, _mutatorStateKey, _storedMutatorState));
    }

private:
    void SetCurrentIndex(int32_t value) {
        _currentIndex = value;
        _owner.Kept(_owner._store.SetInt(_levelIndexKey, value));
    }

    std::vector<LevelPtr> InitLevels(bool checkCompleted) {
        if (!checkCompleted) return _defaultLevels;
        std::vector<LevelPtr> completed, uncompleted;
        for (const LevelPtr& level : _defaultLevels)
            (_owner.IsCompleted(level->HashCode()) ? completed : uncompleted).push_back(level);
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

    // Each pass is drawn from the states as stored, so a restart within the pass draws it again.
    void ShuffleLevels(std::vector<LevelPtr>& levels) {
        _shuffleState = _storedShuffleState;
        std::erase_if(levels, [](const LevelPtr& level) { return !level->useInRandom; });
        ListUtils::Shuffle(levels, _shuffleState);
    }

    void MutateLevels(std::vector<LevelPtr>& levels) {
        _mutatorState = _storedMutatorState;
        ListUtils::Modify(
            levels, [](const LevelPtr& level) { return std::make_shared<Level>(level->Mutate()); },
            _mutatorState);
    }

    void StoreStates() {
        _storedShuffleState = _shuffleState;
        _storedMutatorState = _mutatorState;
        _owner.Kept(SetJson(_owner._store, _shuffleStateKey, _shuffleState));
        _owner.Kept(SetJson(_owner._store, _mutatorStateKey, _mutatorState));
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
    RandomState _shuffleState;  // advanced by the last shuffle
    RandomState _mutatorState;  // advanced by the last mutation
    RandomState _storedShuffleState;  // as the store holds them, or would had it kept them
    RandomState _storedMutatorState;
    int32_t _currentIndex = 0;  // the stored position in the pass
    Enumerator _enumerator{_levels};  // the position in the current pass
    LevelProvider& _owner;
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

    // Read once; from here on the counters live here and are written through.
    _levelsPlayed = _store.GetInt(LevelsPlayedKey, 1);
    _levelsTillNextSpecial = _store.GetInt(LevelsTillNextSpecialKey, -1);
    _specialLevelsPlayed = _store.GetInt(SpecialLevelsPlayedKey, 0);

    if (!_store.HasKey(SpecialLevelsCountGenerator))
        Kept(_store.SetString(SpecialLevelsCountGenerator, _defaultShuffleState));
    _specialCountState = LoadRandomState(_store, SpecialLevelsCountGenerator, DefaultShuffleState());
    if (LevelsTillNextSpecial() == -1) SetLevelsTillNextSpecial(GetNextSpecialCount());

    // A text that does not read is kept aside first; when it cannot be, it stays the only copy of
    // what the player won and is not written over in this run.
    _completedLevels.list = LoadIntList(_store, CompletedLevelsKey, &_completedLevelsWritable);

    _defaultLevelSource = std::make_unique<LevelSource>(Flatten(config.DefaultLevels(), false), DefaultKeys, *this);
    _specialLevelSource = std::make_unique<LevelSource>(
        Flatten(config.SpecialLevels(), feature == Features::NoBoss), SpecialKeys, *this);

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
    const bool behind = _unstored;
    _stored = true;
    // One step of progress is kept whole or not at all: a kill between its writes must not
    // leave a level completed with the counters of the level before, or the other way round.
    KeyValueStore::Transaction step(_store);
    Advance();
    // The store missed some write before: this step writes the whole progress, so that once the
    // store keeps writes again it holds all of it, not a mix of old and new values.
    if (behind) StoreAll();
    Kept(step.Commit());
    if (_stored && behind) Log::Info("level progress: the store keeps writes again; all progress is stored");
    _unstored = !_stored;
    if (_stored) _refusalLogged = false;
    return _stored;
}

void LevelProvider::Kept(bool stored) {
    _stored = _stored && stored;
    if (stored) return;
    _unstored = true;
    // One line says what a refusal means for the player, and not again while the store goes on
    // refusing.
    if (_refusalLogged) return;
    _refusalLogged = true;
    Log::Warning("level progress: the store refused a write; play goes on, and the progress not stored is "
                 "lost at the next start");
}

void LevelProvider::StoreAll() {
    Kept(_store.SetInt(LevelsPlayedKey, _levelsPlayed));
    Kept(_store.SetInt(LevelsTillNextSpecialKey, _levelsTillNextSpecial));
    Kept(_store.SetInt(SpecialLevelsPlayedKey, _specialLevelsPlayed));
    Kept(SetJson(_store, SpecialLevelsCountGenerator, _specialCountState));
    if (!_completedLevels.list.empty()) Kept(WriteCompletedLevels());
    _defaultLevelSource->StoreAll();
    _specialLevelSource->StoreAll();
}

void LevelProvider::Advance() {
    if (LevelPtr current = Current()) {
        if (!IsCompleted(current->HashCode())) {
            _completedLevels.list.push_back(current->HashCode());
            Kept(WriteCompletedLevels());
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
    return _levelsPlayed;
}
bool LevelProvider::SetLevelsPlayed(int32_t value) {
    _levelsPlayed = value;
    return Write(LevelsPlayedKey, value);
}
int32_t LevelProvider::LevelsTillNextSpecial() const {
    return _levelsTillNextSpecial;
}
bool LevelProvider::SetLevelsTillNextSpecial(int32_t value) {
    _levelsTillNextSpecial = value;
    return Write(LevelsTillNextSpecialKey, value);
}
int32_t LevelProvider::SpecialLevelsPlayed() const {
    return _specialLevelsPlayed;
}
bool LevelProvider::SetSpecialLevelsPlayed(int32_t value) {
    _specialLevelsPlayed = value;
    return Write(SpecialLevelsPlayedKey, value);
}

bool LevelProvider::WriteCompletedLevels() {
    return _completedLevelsWritable && SetJson(_store, CompletedLevelsKey, _completedLevels);
}

bool LevelProvider::Write(const char* key, int32_t value) {
    bool stored = _store.SetInt(key, value);
    Kept(stored);
    return stored;
}

LevelPtr LevelProvider::NextSpecialLevel() const {
    return _specialLevelSource->Current();
}

int32_t LevelProvider::GetNextSpecialCount() {
    Int2 range = _config.SpecialLevelIn();
    int32_t high =
        range.y == std::numeric_limits<int32_t>::max() ? range.y : range.y + 1;  // both ends included
    int32_t count = Random::WithState(_specialCountState, [&] { return Random::Range(range.x, high); });
    Kept(SetJson(_store, SpecialLevelsCountGenerator, _specialCountState));
    return count;
}

}  // namespace cascade
