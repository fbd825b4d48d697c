#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/storage/key_value_store.h"
#include "game/levels/level.h"
#include "game/levels/serializable_list.h"

namespace cascade {

class LevelsConfig;
class Settings;

/// Decides which level is played next and remembers the progress in the key-value store. Two
/// sources, ordinary and special levels, are interleaved: after a run of ordinary levels whose
/// length is drawn from LevelsConfig::SpecialLevelIn(), one special level. Each source first
/// offers its uncompleted levels in configured order, then shuffled passes of mutated copies
/// drawn from stored random states, so the sequence continues across runs. The progress is read
/// from the store once, kept in memory and written through, so a store that stops keeping writes
/// (a full disk) changes nothing in the run, only what the next start finds.
class LevelProvider {
public:
    /// The store keys of one source.
    struct Keys {
        std::string ShuffleState;
        std::string MutatorState;
        std::string LevelIndex;
    };
    static const Keys DefaultKeys;  ///< "ShuffleState", "MutatorState", "CurrentIndex"
    static const Keys SpecialKeys;  ///< "SpecialShuffleState", "SpecialMutatorState", "SpecialCurrentIndex"

    static constexpr const char* LevelsPlayedKey = "LevelsPlayed";
    static constexpr const char* LevelsTillNextSpecialKey = "LevelsTillNextSpecial";
    static constexpr const char* SpecialLevelsPlayedKey = "SpecialLevelsPlayed";
    static constexpr const char* CompletedLevelsKey = "CompletedLevels";
    /// The random state that draws the intervals between special levels.
    static constexpr const char* SpecialLevelsCountGenerator = "SpecialLevelsCountGenerator";
    /// The initial state of every seeded draw here, as stored:
    /// {"s0":-84652898,"s1":1108502381,"s2":626203079,"s3":1209481446}.
    static const std::string _defaultShuffleState;
    static RandomState DefaultShuffleState();

    /// Throws ArgumentOutOfRangeError ("featureLevel") for a feature level other than None,
    /// NoBoss or Full, before anything is stored. The configuration's groups are taken once, here.
    LevelProvider(const LevelsConfig& config, const Settings& settings, KeyValueStore& store);
    ~LevelProvider();
    LevelProvider(const LevelProvider&) = delete;  // owns the sources' positions
    LevelProvider& operator=(const LevelProvider&) = delete;

    /// The level to play now; nullptr when its source has no level.
    LevelPtr Current() const;
    /// The current level is done: record it as completed and advance. False when the store
    /// refused a write of the progress: the game goes on from memory exactly as if it had been
    /// kept, and a restart would not find this step. The first refusal is logged once; the step
    /// after a refusal writes the whole progress again.
    bool MoveNext();
    /// Whether every write of the last MoveNext (or, before one, of the creation) was kept.
    bool ProgressStored() const { return _stored; }

    /// The level number shown to the player; 1 for the first level.
    int32_t LevelsPlayed() const;
    /// The setters answer whether the store kept the value.
    bool SetLevelsPlayed(int32_t value);
    /// Ordinary levels still to win before the next special level; 0 while it is current.
    int32_t LevelsTillNextSpecial() const;
    bool SetLevelsTillNextSpecial(int32_t value);
    int32_t SpecialLevelsPlayed() const;
    bool SetSpecialLevelsPlayed(int32_t value);
    /// The special level the progress bar announces.
    LevelPtr NextSpecialLevel() const;
    /// Hash codes of every level ever completed.
    const std::vector<int32_t>& CompletedLevels() const { return _completedLevels.list; }

private:
    class LevelSource;

    int32_t GetNextSpecialCount();
    bool IsCompleted(int32_t hashCode) const;
    void Advance();
    /// Writes every value of the progress, as it stands in memory.
    void StoreAll();
    bool Write(const char* key, int32_t value);
    /// False, without writing, while a damaged list could not be kept aside.
    bool WriteCompletedLevels();
    /// Notes a refused write in _stored (and logs the first of a run of refusals).
    void Kept(bool stored);

    const LevelsConfig& _config;
    SerializableList<int32_t> _completedLevels;
    std::unique_ptr<LevelSource> _defaultLevelSource;
    std::unique_ptr<LevelSource> _specialLevelSource;
    const Settings& _settings;
    KeyValueStore& _store;
    std::function<LevelPtr()> _getCurrent;
    // The progress, read from the store once and written through on every change.
    int32_t _levelsPlayed = 1;
    int32_t _levelsTillNextSpecial = -1;
    int32_t _specialLevelsPlayed = 0;
    RandomState _specialCountState;
    bool _stored = true;          // every write since creation, or since MoveNext began, was kept
    bool _unstored = false;       // the store lacks some of the progress in memory
    bool _refusalLogged = false;  // the current run of refused writes was reported
    bool _completedLevelsWritable = true;  // the stored list read, or was kept aside
};

}  // namespace cascade
