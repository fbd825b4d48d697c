/*
 * Finds the wall's renderer and recolours it with a tinted form of its current material.
 */
#include "game/board/wall.h"

#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "game/board/board_materials.h"

namespace cascade {

void Wall::Awake() {
    if (!wallRenderer) wallRenderer = GetGameObject().GetComponent<Renderer>();
}

void Wall::SetColor(Color material) {
    // Reached when Awake has not run or found nothing on the object itself; the result is kept for
    // later calls.
    if (!wallRenderer) wallRenderer = GetGameObject().GetComponentInChildren<Renderer>(true);
    if (wallRenderer)
        wallRenderer->SetSharedMaterial(TintedMaterial(wallRenderer->SharedMaterial(), material));
}

}  // namespace cascade
