// FrameStats: how long frames take, for the --stats readout and the run's summary in the log.
//
// Frame time is the wall time from one frame's start to the next one's: in a window that is
// what the player sees (vsync included), headless it is the work of a frame. The last second
// is kept frame by frame; the whole run is kept as a histogram, so a run of hours costs no
// more memory than a run of seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace eng {

class FrameStats {
public:
    struct Window {
        size_t frames = 0;
        double medianMs = 0.0;
        double p99Ms = 0.0;
    };

    FrameStats();

    // One frame that started at `now` (seconds, any monotonic clock) and took `seconds`.
    void addFrame(double now, double seconds);
    // The frames that started within one second before the latest one.
    Window lastSecond() const;
    // The p-th percentile (0 to 100) of every frame of the run in milliseconds, to the
    // histogram's resolution (0.05 ms below 100 ms, 1 ms above); 0 before the first frame.
    double runPercentile(double p) const;
    double runMaxMs() const { return m_maxMs; }
    uint64_t runFrames() const { return m_count; }

private:
    struct Recent {
        double start;  // seconds
        double ms;
    };
    std::deque<Recent> m_recent;
    std::vector<uint32_t> m_bins;  // fine bins, then coarse bins, then one overflow bin
    uint64_t m_count = 0;
    double m_maxMs = 0.0;
};

}  // namespace eng
