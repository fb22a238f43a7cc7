#pragma once
#include <cstdint>

namespace assetgen {

// Deterministic gradient noise, so every run draws the same pictures.
class Noise {
public:
    explicit Noise(uint32_t seed);
    double At(double x, double y) const;                     // about -1..1
    double Fbm(double x, double y, int octaves, double gain = 0.5) const;
    // Tiles with the given period (in noise units) in x and y.
    double AtPeriodic(double x, double y, int px, int py) const;
    double FbmPeriodic(double x, double y, int px, int py, int octaves) const;

private:
    double Grad(int ix, int iy, double dx, double dy) const;
    uint32_t seed_;
};

// Uniform 0..1 from integer coordinates; white noise for fibres and grain.
double Hash01(uint32_t seed, int x, int y);

} // namespace assetgen
