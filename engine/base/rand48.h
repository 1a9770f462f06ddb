// The game's random numbers: the 48-bit linear congruential generator of POSIX lrand48/srand48,
// written out so that every platform draws the same sequence for the same seed.
#pragma once

#include <cstdint>

namespace eng {

class Rand48 {
public:
    // Like srand48: the low 32 bits of s become the high 32 bits of the state, the low 16 bits
    // are 0x330E. Bits of s above 32 are ignored, as the C library does.
    void seed(long s);
    // Like lrand48: advances the state and returns its top 31 bits, 0 <= r < 2^31.
    long next();

private:
    uint64_t m_state = 0;  // 48 bits; 0 before the first seed, as in the C library
};

// The one process-wide generator of the game.
void srand48Game(long s);
long lrand48Game();

}  // namespace eng
