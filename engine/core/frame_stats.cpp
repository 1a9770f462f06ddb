/*
 * Keeps each frame time twice. A queue of recent frames is copied and sorted on request for exact
 * percentiles, while a fixed histogram is walked from its shortest bin for approximate ones over
 * the run. The frame count sets how far that walk goes, and the maximum caps its answer.
 */
#include "engine/core/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr double kFineMs = 0.05;  // bin width below kFineLimitMs
constexpr double kFineLimitMs = 100.0;
constexpr double kCoarseMs = 1.0;  // bin width from there to kCoarseLimitMs
constexpr double kCoarseLimitMs = 2000.0;
constexpr size_t kFineBins = size_t(kFineLimitMs / kFineMs);
constexpr size_t kCoarseBins = size_t((kCoarseLimitMs - kFineLimitMs) / kCoarseMs);

size_t binOf(double ms) {
    if (ms < kFineLimitMs) return size_t(ms / kFineMs);
    if (ms < kCoarseLimitMs) return kFineBins + size_t((ms - kFineLimitMs) / kCoarseMs);
    return kFineBins + kCoarseBins;
}

// The middle of a bin; the overflow bin answers its lower edge.
double valueOf(size_t bin) {
    if (bin < kFineBins) return (double(bin) + 0.5) * kFineMs;
    if (bin < kFineBins + kCoarseBins)
        return kFineLimitMs + (double(bin - kFineBins) + 0.5) * kCoarseMs;
    return kCoarseLimitMs;
}

// Nearest-rank percentile of sorted values.
double rank(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    // With 60 values, p = 99 gives ceil(59.4) = 60, so index 59, the largest.
    const double at = std::ceil(p / 100.0 * double(sorted.size()));
    const size_t i = size_t(std::clamp(at, 1.0, double(sorted.size()))) - 1;
    return sorted[i];
}

}  // namespace

FrameStats::FrameStats() : m_bins(kFineBins + kCoarseBins + 1, 0) {}

void FrameStats::addFrame(double now, double seconds) {
    // The negated test drops NaN too; an infinite time would stay in m_maxMs for good.
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) return;
    const double ms = seconds * 1000.0;
    // Trimming stops at the first frame young enough, so it relies on `now` not going backwards.
    m_recent.push_back({now, ms});
    while (!m_recent.empty() && m_recent.front().start < now - 1.0) m_recent.pop_front();
    ++m_bins[binOf(ms)];
    ++m_count;
    m_maxMs = std::max(m_maxMs, ms);
}

FrameStats::Window FrameStats::lastSecond() const {
    std::vector<double> sorted;
    sorted.reserve(m_recent.size());
    for (const Recent& r : m_recent) sorted.push_back(r.ms);
    std::sort(sorted.begin(), sorted.end());
    return {sorted.size(), rank(sorted, 50.0), rank(sorted, 99.0)};
}

double FrameStats::runPercentile(double p) const {
    if (m_count == 0) return 0.0;
    const double at = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * double(m_count));
    // At least 1, or p = 0 would stop at bin 0 even when it is empty.
    const uint64_t wanted = uint64_t(std::max(at, 1.0));
    uint64_t seen = 0;
    for (size_t bin = 0; bin < m_bins.size(); ++bin) {
        seen += m_bins[bin];
        // If every frame took 16.66 ms, bin 333 would answer its middle, 16.675, without the cap.
        if (seen >= wanted) return std::min(valueOf(bin), m_maxMs);
    }
    return m_maxMs;
}

}  // namespace eng
