/*
 * Turns the key's string_view into an owning string for the configuration that starts the SDK.
 */
#include "game/flow/velto_app.h"

#include "engine/publisher/velto.h"

namespace cascade {

std::string_view VeltoApp::AppKey() {
    return VeltoConfig::BuildAppKey();
}

void VeltoApp::init() {
    VeltoConfig config;
    config.appKey = std::string(AppKey());
    Velto::init(config);
}

}  // namespace cascade
