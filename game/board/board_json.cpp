/*
 * Turns a board's entities into a JSON array, one object each in list order, and forwards template
 * registration to the board's templates. The kind written comes from the entity's C++ class, and
 * only blocks and gates carry a number.
 */
#include "game/board/board_json.h"

#include <optional>
#include <string>
#include <utility>

#include "game/board/entity_templates.h"
#include "game/levels/entity_types.h"

namespace cascade {
namespace {
// The casts are tried in order and the first match wins. A class not listed here comes out as None
// without a value.
std::pair<EntityTypes, std::optional<int32_t>> Describe(const Entity& entity) {
    if (auto* block = dynamic_cast<const Block*>(&entity)) return {EntityTypes::Block, block->Value()};
    if (auto* gate = dynamic_cast<const MathGate*>(&entity)) return {EntityTypes::MathGate, gate->Value()};
    if (dynamic_cast<const Wall*>(&entity)) return {EntityTypes::Wall, std::nullopt};
    if (dynamic_cast<const MovingWall*>(&entity)) return {EntityTypes::MovingWall, std::nullopt};
    if (dynamic_cast<const Key*>(&entity)) return {EntityTypes::Key, std::nullopt};
    if (dynamic_cast<const Lock*>(&entity)) return {EntityTypes::Lock, std::nullopt};
    if (dynamic_cast<const Magnet*>(&entity)) return {EntityTypes::Magnet, std::nullopt};
    if (dynamic_cast<const Boss*>(&entity)) return {EntityTypes::Boss, std::nullopt};
    return {EntityTypes::None, std::nullopt};
}
}  // namespace

// Each pointer is dereferenced, so the list must hold no nulls.
Json BoardEntitiesJson(const std::vector<Entity*>& entities) {
    Json list = Json::array();
    for (const Entity* entity : entities) {
        auto [type, value] = Describe(*entity);
        Json e = Json::object();
        e["type"] = type == EntityTypes::None ? std::string("None") : std::string(EntityTypeName(type));
        e["x"] = entity->PositionInGrid().x;
        e["y"] = entity->PositionInGrid().y;
        // Tests whether a number exists, not whether it is nonzero: a block of value 0 still
        // writes "value": 0, while a wall has no such key.
        if (value) e["value"] = *value;
        e["frozen"] = entity->IsFrozen();
        list.push_back(std::move(e));
    }
    return list;
}

void RegisterEntityTemplates(const EntitiesConfig& config) {
    RegisterBoardTemplates(config);
}

}  // namespace cascade
