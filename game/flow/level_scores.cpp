#include "game/flow/level_scores.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/key_value_store.h"
#include "game/solver/solver.h"

namespace cascade {

/// What the worker and the frame share: the worker writes `par` and then sets `done`.
struct LevelScores::Search {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::optional<int> par;
};

namespace {
/// The stored best stars; a text that does not read, or entries that are not 1 to 3 stars, fall
/// back to nothing with one warning naming the key: stars to earn again, nothing else lost.
std::map<std::string, int> LoadBest(const KeyValueStore& store) {
    std::map<std::string, int> best;
    if (!store.HasKey(LevelScores::kStoreKey)) return best;
    const std::string text = store.GetString(LevelScores::kStoreKey);
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Warning("stored value \"", LevelScores::kStoreKey,
                     "\" is not an object of level names and stars; the best stars start again");
        return best;
    }
    std::string skipped;
    for (const auto& [name, value] : json.items()) {
        if (value.is_number_integer() && value.get<int64_t>() >= 1 && value.get<int64_t>() <= 3)
            best[name] = int(value.get<int64_t>());
        else if (skipped.empty())
            skipped = name;
    }
    if (!skipped.empty())
        Log::Warning("stored value \"", LevelScores::kStoreKey, "\" holds entries that are not 1 to 3 stars (\"",
                     skipped, "\" first); they are left out");
    return best;
}
}  // namespace

LevelScores::LevelScores(KeyValueStore& store, const ParTable& table)
    : _store(store), _table(table), _best(LoadBest(store)) {}

LevelScores::~LevelScores() {
    StopSearch();
}

int LevelScores::StarsFor(int swipes, int par) {
    if (swipes <= par) return 3;
    if (swipes <= par + 2) return 2;
    return 1;
}

void LevelScores::StopSearch() {
    if (_search) _search->cancel = true;
    // The search looks at its flag every thousand boards, so the join is short.
    if (_worker.joinable()) _worker.join();
    _search.reset();
}

void LevelScores::BeginLevel(const Level& level) {
    StopSearch();
    _par.reset();
    _hasPar = level.LevelType() != LevelType::Boss;
    if (!_hasPar) return;
    if (!level.mutated)
        if (std::optional<int> known = _table.Find(level.name)) {
            _par = known;
            return;
        }
    auto search = std::make_shared<Search>();
    _search = search;
    _worker = std::thread([search, copy = level] {
        SolveOptions options;
        options.maxStates = kSearchStates;
        options.cancel = &search->cancel;
        try {
            const SolveResult result = Solve(copy, options);
            if (!search->cancel) search->par = result.par;
        } catch (...) {
            // A level the model cannot hold has no par to show; the level itself plays on.
        }
        search->done = true;
    });
}

std::optional<int> LevelScores::Par() {
    if (_search && _search->done) {
        _worker.join();
        _par = _search->par;
        _search.reset();
    }
    return _par;
}

int LevelScores::BestStars(const std::string& levelName) const {
    auto it = _best.find(levelName);
    return it == _best.end() ? 0 : it->second;
}

bool LevelScores::RecordStars(const std::string& levelName, int stars) {
    if (stars <= BestStars(levelName)) return false;
    _best[levelName] = stars;
    _store.SetString(kStoreKey, nlohmann::json(_best).dump());
    return true;
}

}  // namespace cascade
