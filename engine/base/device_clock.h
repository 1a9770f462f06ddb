// DeviceClock: the device's wall clock in whole seconds since the Unix epoch, as the game reads
// it when it has no network time. Headless scenarios may pin it to a chosen second (`time
// SECONDS`), so that days can be stepped through without waiting for them.
#pragma once

#include <cstdint>
#include <optional>

namespace eng {

class DeviceClock {
public:
    // The seconds part of the current time of day (gettimeofday), or the pinned value.
    static int64_t now();
    // From now on now() answers `seconds`, until the next pin or unpin. Main thread only.
    static void pin(int64_t seconds);
    static void unpin();
    static std::optional<int64_t> pinned();
};

}  // namespace eng
