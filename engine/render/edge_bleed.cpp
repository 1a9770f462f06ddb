/*
 * Copies a picture texel by texel, recolouring the fully transparent ones from the 3 x 3 block
 * around them. Neighbours are read from the input, never the output, so a bled colour cannot
 * spread further.
 */
#include "engine/render/edge_bleed.h"

#include <cstddef>

namespace eng {

bool bleedTransparentEdges(const uint8_t* in, int w, int h, uint8_t* out) {
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &in[(size_t(y) * w + x) * 4];
            uint8_t* o = &out[(size_t(y) * w + x) * 4];
            o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = p[3];
            opaque = opaque && p[3] == 255;
            if (p[3] != 0) continue;
            int sr = 0, sg = 0, sb = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= w) continue;
                    const uint8_t* q = &in[(size_t(yy) * w + xx) * 4];
                    // Also leaves out the centre texel, whose alpha is 0 here.
                    if (q[3] == 0) continue;
                    sr += q[0], sg += q[1], sb += q[2], ++n;
                }
            }
            // Without a visible neighbour the copied colour stays. The mean rounds down: reds 200
            // and 101 give 301 / 2 = 150.
            if (n > 0) o[0] = uint8_t(sr / n), o[1] = uint8_t(sg / n), o[2] = uint8_t(sb / n);
        }
    }
    return opaque;
}

}  // namespace eng
