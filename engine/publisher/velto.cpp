#include "engine/publisher/velto.h"

#include <cstdio>

#include "engine/publisher/velto_sdk.h"

#ifndef CASCADE_VELTO_APP_KEY
#define CASCADE_VELTO_APP_KEY ""
#endif

namespace cascade {

namespace {
// Never destroyed: an SDK still holding flows must not outlive the scheduler at exit.
std::unique_ptr<IVelto>& Current() {
    static auto* sdk = new std::unique_ptr<IVelto>();
    return *sdk;
}
}  // namespace

std::string_view VeltoConfig::BuildAppKey() {
    return CASCADE_VELTO_APP_KEY;
}

std::string KeyFingerprint(std::string_view key) {
    // FNV-1a: stable across runs and machines, and 32 bits say nothing useful about the key.
    uint32_t hash = 2166136261u;
    for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

IVelto& Velto::Instance() {
    std::unique_ptr<IVelto>& sdk = Current();
    if (!sdk) sdk = std::make_unique<VeltoSdk>(VeltoSdk::Options{});
    return *sdk;
}

std::unique_ptr<IVelto> Velto::Replace(std::unique_ptr<IVelto> sdk) {
    return std::exchange(Current(), std::move(sdk));
}

}  // namespace cascade
