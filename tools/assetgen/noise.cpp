/*
 * Derives repeatable noise from a seed and integer coordinates. AtPeriodic hashes the four lattice
 * corners around a point into gradient directions and blends their contributions; At is the same
 * with wrapping off, and the Fbm methods add up octaves of either. The seed is the sole state, so
 * call order has no effect.
 */
#include "noise.h"

#include <cmath>

namespace assetgen {
namespace {

uint32_t Mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

uint32_t Hash(uint32_t seed, int x, int y)
{
    return Mix(seed ^ Mix(static_cast<uint32_t>(x) * 0x9E3779B1U ^ Mix(static_cast<uint32_t>(y) + 0x632BE5ABU)));
}

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The second modulo handles negatives: -1 with p 4 gives -1, then 3. A p of 0 turns wrapping off.
int Wrap(int v, int p) { return p > 0 ? ((v % p) + p) % p : v; }

} // namespace

double Hash01(uint32_t seed, int x, int y) { return (Hash(seed, x, y) & 0xFFFFFF) / double(0x1000000); }

Noise::Noise(uint32_t seed) : seed_(seed) {}

double Noise::Grad(int ix, int iy, double dx, double dy) const
{
    double a = (Hash(seed_, ix, iy) & 0xFFFF) / 65536.0 * 6.283185307179586;
    return std::cos(a) * dx + std::sin(a) * dy;
}

double Noise::AtPeriodic(double x, double y, int px, int py) const
{
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    int xa = Wrap(x0, px), xb = Wrap(x0 + 1, px), ya = Wrap(y0, py), yb = Wrap(y0 + 1, py);
    double n00 = Grad(xa, ya, fx, fy), n10 = Grad(xb, ya, fx - 1, fy);
    double n01 = Grad(xa, yb, fx, fy - 1), n11 = Grad(xb, yb, fx - 1, fy - 1);
    double u = Fade(fx), v = Fade(fy);
    double a = n00 + u * (n10 - n00), b = n01 + u * (n11 - n01);
    // Unit gradients peak near 0.707 in two dimensions, so this stretches the result to about
    // -1..1.
    return (a + v * (b - a)) * 1.4142;
}

double Noise::At(double x, double y) const { return AtPeriodic(x, y, 0, 0); }

double Noise::Fbm(double x, double y, int octaves, double gain) const
{
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * At(x, y);
        norm += amp;
        amp *= gain;
        // Not exactly 2, so the octaves' zero points at whole coordinates don't line up.
        x *= 2.03;
        y *= 2.03;
    }
    return sum / norm;
}

double Noise::FbmPeriodic(double x, double y, int px, int py, int octaves) const
{
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * AtPeriodic(x, y, px, py);
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
        // The periods grow with the coordinates, so each octave still repeats over the original
        // tile.
        px *= 2;
        py *= 2;
    }
    return sum / norm;
}

} // namespace assetgen
