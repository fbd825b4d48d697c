/*
 * Gives each device a serial and keeps a list of the live ones, so a holder of a serial can find
 * out whether its device still exists.
 */
#include "engine/platform/render_device.h"

#include <algorithm>
#include <vector>

namespace cascade {
namespace {
// Counts up from 1, so serial 0 never matches a device.
uint64_t gNextSerial = 1;
std::vector<RenderDevice*>& LiveDevices() {
    static std::vector<RenderDevice*> devices;
    return devices;
}
}  // namespace

RenderDevice::RenderDevice() : _serial(gNextSerial++) { LiveDevices().push_back(this); }

RenderDevice::~RenderDevice() { std::erase(LiveDevices(), this); }

RenderDevice* RenderDevice::FindBySerial(uint64_t serial) {
    for (RenderDevice* device : LiveDevices())
        if (device->_serial == serial) return device;
    return nullptr;
}

}  // namespace cascade
