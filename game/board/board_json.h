#pragma once

#include <vector>

#include "engine/storage/json_reader.h"

namespace cascade {

class Entity;
class EntitiesConfig;

/// The entities as the designer's tool prints them, in list order: each with its kind by its
/// EntityTypes name, its cell, "value" for blocks and math gates, and "frozen".
Json BoardEntitiesJson(const std::vector<Entity*>& entities);
/// Registers the game's entity templates under the configuration's paths.
void RegisterEntityTemplates(const EntitiesConfig& config);

}  // namespace cascade
