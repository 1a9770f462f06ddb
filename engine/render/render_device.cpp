/*
 * Keeps the process-wide list of existing devices, which the constructor and destructor maintain
 * under one mutex, so that findLive can turn a stored serial back into a pointer by comparing live
 * entries only.
 */
#include "engine/render/render_device.h"

#include <algorithm>
#include <mutex>

namespace eng {

namespace {
std::mutex s_liveMutex;
std::vector<RenderDevice*> s_live;  // a handful at most: the window's, or a test's offscreen one
uint64_t s_nextSerial = 1;
RenderDevice::CurrentLookup s_currentLookup = nullptr;
}  // namespace

RenderDevice::RenderDevice() {
    std::lock_guard lock(s_liveMutex);
    m_serial = s_nextSerial++;
    s_live.push_back(this);
}

RenderDevice::~RenderDevice() {
    std::lock_guard lock(s_liveMutex);
    s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
}

RenderDevice* RenderDevice::findLive(uint64_t serial) {
    // Serials count up from 1, so 0 matches no device and is answered without taking the lock.
    if (serial == 0) return nullptr;
    std::lock_guard lock(s_liveMutex);
    for (RenderDevice* device : s_live)
        if (device->m_serial == serial) return device;
    return nullptr;
}

RenderDevice* RenderDevice::current() {
    return s_currentLookup ? s_currentLookup() : nullptr;
}

void RenderDevice::setCurrentLookup(CurrentLookup lookup) {
    s_currentLookup = lookup;
}

}  // namespace eng
