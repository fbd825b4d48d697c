/*
 * Keeps one Lighting for all callers; edits through Light last until Reset.
 */
#include "engine/render/render_settings.h"

namespace cascade {
namespace {
Lighting gLighting;
}

Lighting& RenderSettings::Light() { return gLighting; }
void RenderSettings::Reset() { gLighting = Lighting{}; }

}  // namespace cascade
