#include "automation/autoplay/motion_fit.h"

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

// The determinant of the 3x3 matrix of rows (a b c), (d e f), (g h i).
double det3(double a, double b, double c, double d, double e, double f, double g, double h,
            double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Least squares of y = c0 + c1 t + c2 t^2 (Cramer's rule on the normal equations); false when
// the times cannot tell a parabola.
template <class T, class Y>
bool fitParabola(size_t n, T t, Y y, double c[3]) {
    double s0 = 0., s1 = 0., s2 = 0., s3 = 0., s4 = 0.;  // sums of t^k
    double r0 = 0., r1 = 0., r2 = 0.;                    // sums of t^k y
    for (size_t i = 0; i < n; ++i) {
        const double ti = t(i), yi = y(i);
        const double t2 = ti * ti, t3 = t2 * ti, t4 = t3 * ti;
        s0 += 1.;
        s1 += ti;
        s2 += t2;
        s3 += t3;
        s4 += t4;
        r0 += yi;
        r1 += ti * yi;
        r2 += t2 * yi;
    }
    const double d = det3(s0, s1, s2, s1, s2, s3, s2, s3, s4);
    if (std::fabs(d) < 1e-9) return false;
    c[0] = det3(r0, s1, s2, r1, s2, s3, r2, s3, s4) / d;
    c[1] = det3(s0, r0, s2, s1, r1, s3, s2, r2, s4) / d;
    c[2] = det3(s0, s1, r0, s1, s2, r1, s2, s3, r2) / d;
    return true;
}

}  // namespace

Motion fitMotion(std::span<const Sample> samples, long long now, float gravity, bool* ownFall) {
    if (ownFall) *ownFall = false;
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
        if (ownFall) *ownFall = true;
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
