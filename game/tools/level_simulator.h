#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/int2.h"
#include "engine/storage/json_reader.h"
#include "game/input/swipe_letters.h"
#include "game/levels/entities_config.h"
#include "game/levels/level.h"
#include "game/levels/levels_config.h"

namespace cascade {

class FrameLoop;
class Scene;
class Settings;

/// What one swipe did to the board.
struct SimulatedSwipe {
    Int2 direction;
    bool dropped = false;      ///< ignored: given after the level ended
    bool moved = false;        ///< counted as a movement: the level's handler judged it
    int steps = 0;             ///< step waits of the swipe
    std::vector<int> haptics;  ///< the powers of its haptic calls, in order
    bool completed = false;    ///< LevelCompleted was raised during it
    Json entities;             ///< the board's entities in list order once it had ended

    /// {"swipe":"R","dropped":…,"moved":…,"steps":…,"haptics":[…],"completed":…,"entities":[…]}
    Json ToJson() const;
};

/// Plays a level headless as the game does: the real templates, pools, level builder, entities
/// manager and the level's swipe handler, on a manual clock of 60 frames a second. Each swipe is
/// given once the previous one has ended and played to its end.
class LevelSimulator {
public:
    /// Builds the level; `seed` fixes the random state, so spawned blocks replay exactly. The
    /// board wears the palette of `settings` when given (the game's clone of it), else none.
    LevelSimulator(const Level& level, const EntitiesConfig& entitiesConfig, const LevelsConfig& levelsConfig,
                   std::optional<int32_t> seed = std::nullopt, const Settings* settings = nullptr);
    ~LevelSimulator();
    LevelSimulator(const LevelSimulator&) = delete;  // the scene and its services point at each other
    LevelSimulator& operator=(const LevelSimulator&) = delete;

    /// Plays one swipe to its end. Throws when the swipe ends with an error or does not end within
    /// a minute of game time.
    SimulatedSwipe Play(Int2 direction);
    /// The board as the entities' list holds it.
    Json Entities() const;
    /// The loop the swipes run on, for a caller that draws its frames.
    FrameLoop& Loop() const;
    Scene& GetScene() const;

private:
    struct World;
    std::unique_ptr<World> _world;
};

}  // namespace cascade
