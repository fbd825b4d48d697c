#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "game/levels/level.h"
#include "game/levels/par_table.h"

namespace cascade {

class KeyValueStore;

/// How well each level was played: its par (the fewest swipes that win it), the stars a win
/// earns against it, and the best stars per level, kept in the store. A par the shipped table
/// does not know (a mutated copy, a level from the remote lists) is worked out by the solver on
/// a worker thread while the level is played; the frame only ever looks whether it is done.
class LevelScores {
public:
    /// The best stars so far, as {"Level_001":3,…}.
    static constexpr const char* kStoreKey = "BestStars";
    /// A worked-out par gives up beyond this many boards: no par is shown rather than a slow one.
    static constexpr int64_t kSearchStates = 400000;

    LevelScores(KeyValueStore& store, const ParTable& table);
    ~LevelScores();
    LevelScores(const LevelScores&) = delete;  // the worker writes into it
    LevelScores& operator=(const LevelScores&) = delete;

    /// Three stars for a win in par or fewer swipes, two within par + 2, otherwise one.
    static int StarsFor(int swipes, int par);

    /// The level now on the board: its par from the table, none for a boss level (won by chance),
    /// or a search started on the worker. A search still running for the last level is stopped.
    void BeginLevel(const Level& level);
    /// The current level's par once known; it picks up a finished search.
    std::optional<int> Par();
    /// Whether the current level is one with a par at all (every level but a boss level).
    bool HasPar() const { return _hasPar; }
    /// Whether a par is still being worked out.
    bool Searching() const { return _search != nullptr; }

    /// The best stars of the level of that name, 0 when never won.
    int BestStars(const std::string& levelName) const;
    /// Keeps `stars` for the level when they beat its best; true when they did.
    bool RecordStars(const std::string& levelName, int stars);

private:
    struct Search;
    void StopSearch();

    KeyValueStore& _store;
    const ParTable& _table;
    std::map<std::string, int> _best;
    bool _hasPar = false;
    std::optional<int> _par;
    std::shared_ptr<Search> _search;
    std::thread _worker;
};

}  // namespace cascade
