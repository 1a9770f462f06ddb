/*
 * Answers the pinned second while one is set and otherwise asks the system on each call, so a
 * change to the device's time shows at once.
 */
#include "engine/base/device_clock.h"

#include <sys/time.h>

namespace eng {

namespace {
std::optional<int64_t> s_pinned;
}

int64_t DeviceClock::now() {
    if (s_pinned) return *s_pinned;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec);
}

void DeviceClock::pin(int64_t seconds) {
    s_pinned = seconds;
}
void DeviceClock::unpin() {
    s_pinned.reset();
}
std::optional<int64_t> DeviceClock::pinned() {
    return s_pinned;
}

}  // namespace eng
