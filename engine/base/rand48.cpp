#include "engine/base/rand48.h"

namespace eng {

namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;

// Constant-initialised, so it is usable from any static constructor and never destroyed early.
constinit Rand48 s_gameRandom;
}  // namespace

void Rand48::seed(long s) {
    m_state = (static_cast<uint64_t>(static_cast<uint32_t>(s)) << 16) | 0x330E;
}

long Rand48::next() {
    m_state = (kMultiplier * m_state + kIncrement) & kMask;
    return static_cast<long>(m_state >> 17);
}

void srand48Game(long s) {
    s_gameRandom.seed(s);
}
long lrand48Game() {
    return s_gameRandom.next();
}

}  // namespace eng
