#include "main/motion_fit.h"

#include <cmath>

namespace pelmora::autoplay {

namespace {

constexpr size_t kGravitySamples = 16;  // sightings before an object's own fall is fitted

// The fits run for every object on screen every frame: they read the samples in place through
// `t(i)` and `y(i)` rather than copy them into fresh arrays.

// Least squares of y = c0 + c1 t over the n samples.
template <class T, class Y>
void fitLine(size_t n, T t, Y y, double* c0, double* c1) {
    double tSum = 0., ySum = 0.;
    for (size_t i = 0; i < n; ++i) tSum += t(i);
    for (size_t i = 0; i < n; ++i) ySum += y(i);
    const double tm = tSum / double(n);
    const double ym = ySum / double(n);
    double stt = 0., sty = 0.;
    for (size_t i = 0; i < n; ++i) {
        stt += (t(i) - tm) * (t(i) - tm);
        sty += (t(i) - tm) * (y(i) - ym);
    }
    *c1 = stt > 0. ? sty / stt : 0.;
    *c0 = ym - *c1 * tm;
}

// Least squares of y = c0 + c1 t + c2 t^2; false when the times cannot tell a parabola.
template <class T, class Y>
bool fitParabola(size_t n, T t, Y y, double c[3]) {
    double s[5] = {}, r[3] = {};
    for (size_t i = 0; i < n; ++i) {
        double p = 1.;
        for (int k = 0; k < 5; ++k, p *= t(i)) {
            s[k] += p;
            if (k < 3) r[k] += p * y(i);
        }
    }
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    auto det3 = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det3(m);
    if (std::fabs(d) < 1e-9) return false;
    for (int col = 0; col < 3; ++col) {
        double mc[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) mc[i][j] = j == col ? r[i] : m[i][j];
        c[col] = det3(mc) / d;
    }
    return true;
}

}  // namespace

Motion fitMotion(std::span<const Sample> samples, long long now, float gravity) {
    Motion motion;
    if (samples.empty()) return motion;
    motion.p = samples.back().p;
    if (samples.size() == 1) return motion;

    const size_t n = samples.size();
    auto t = [&](size_t i) { return double(samples[i].frame - now); };
    auto x = [&](size_t i) { return double(samples[i].p.x); };
    auto y = [&](size_t i) { return double(samples[i].p.y); };
    double c0 = 0., c1 = 0.;
    fitLine(n, t, x, &c0, &c1);
    motion.p.x = float(c0);
    motion.v.x = float(c1);

    // An object moves by steps that do not fall on frames evenly: a parabola fitted to a short
    // stretch of them can bend either way. Its own fall is trusted only from a long look, and
    // only when it is a fall.
    double c[3] = {};
    if (n >= kGravitySamples && fitParabola(n, t, y, c) && 2. * c[2] >= kMinGravity &&
        2. * c[2] <= kMaxGravity) {
        motion.p.y = float(c[0]);
        motion.v.y = float(c[1]);
        motion.a.y = float(2. * c[2]);
        return motion;
    }
    auto lifted = [&](size_t i) { return y(i) - 0.5 * gravity * t(i) * t(i); };
    fitLine(n, t, lifted, &c0, &c1);
    motion.p.y = float(c0);
    motion.v.y = float(c1);
    motion.a.y = gravity;
    return motion;
}

}  // namespace pelmora::autoplay
