// The sky, weather and trail textures, drawn from fixed formulas so that every build makes the
// same files. The sky is painted light: the sky box tints it with the fog colour of the hour.
#include "fxsky.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979;

int clampByte(double v) {
    return v < 0.0 ? 0 : v > 255.0 ? 255 : int(v);
}

double smooth(double t) {
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    return t * t * (3.0 - 2.0 * t);
}

// A hash of a lattice point in 0..1, repeating every `period` cells.
double lattice(int x, int y, int period, uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Value noise that tiles over `period` cells, two octaves, 0..1.
double cloudNoise(double x, double y, int period, uint32_t seed) {
    double sum = 0.0, weight = 0.0, amplitude = 1.0;
    for (int octave = 0; octave < 2; ++octave, period *= 2, x *= 2, y *= 2, amplitude *= 0.5) {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double u = smooth(x - x0), v = smooth(y - y0);
        const double a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
        const double c = lattice(x0, y0 + 1, period, seed);
        const double d = lattice(x0 + 1, y0 + 1, period, seed);
        sum += amplitude * ((a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v);
        weight += amplitude;
    }
    return sum / weight;
}

// The sky's colour at an elevation from 0 (horizon) to 1 (zenith): pale at the horizon, deeper
// above. Light, since the tint of the hour multiplies it.
void skyColour(double elevation, double& r, double& g, double& b) {
    const double e = smooth(elevation);
    r = 235.0 - 95.0 * e;
    g = 240.0 - 60.0 * e;
    b = 250.0 - 10.0 * e;
}

// A wall: sky from the horizon (the middle row) to the zenith (row 0), a thin haze over the
// horizon. Every wall alike, so that the walls meet without a seam. The lower half is never
// drawn, but the filter reads its first row where the faces end at the horizon: it holds the
// sky mirrored, so that the horizon shows no line.
TgPicture skyWall(int side) {
    TgPicture p(side, side);
    const int horizon = side / 2;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int row = y < horizon ? y : 2 * horizon - 1 - y;
            const double elevation = double(horizon - row) / double(horizon);
            double r, g, b;
            skyColour(elevation, r, g, b);
            const double haze = std::exp(-elevation * 12.0) * 20.0;
            p.set(x, y, clampByte(r + haze), clampByte(g + haze), clampByte(b + haze * 0.5), 255);
        }
    }
    return p;
}

// The top: the zenith colour with soft clouds that thin out toward the edges, where it meets
// the walls' top rows.
TgPicture skyTop(int side) {
    TgPicture p(side, side);
    double zr, zg, zb;
    skyColour(1.0, zr, zg, zb);
    const double centre = (side - 1) * 0.5;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double dx = (x - centre) / centre, dy = (y - centre) / centre;
            const double edge = std::fmax(std::fabs(dx), std::fabs(dy));
            const double n = cloudNoise(x * 8.0 / side, y * 8.0 / side, 8, 7u);
            const double cloud = smooth((n - 0.55) * 4.0) * (1.0 - smooth((edge - 0.6) / 0.4));
            p.set(x, y, clampByte(zr + (250.0 - zr) * cloud), clampByte(zg + (250.0 - zg) * cloud),
                  clampByte(zb + (252.0 - zb) * cloud), 255);
        }
    }
    return p;
}

// A soft round drop: white, opaque in the middle, fading to clear at its rim.
TgPicture weatherParticle(int side) {
    TgPicture p(side, side);
    const double centre = (side - 1) * 0.5;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - centre, y - centre) / (side * 0.5);
            p.set(x, y, 255, 255, 255, clampByte(255.0 * (1.0 - smooth(r))));
        }
    return p;
}

// Two tread prints along v with cross bars, dark, clear between them.
TgPicture trackPrints(int side) {
    TgPicture p(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double u = (x + 0.5) / side, v = (y + 0.5) / side;
            const bool tread = (u > 0.08 && u < 0.33) || (u > 0.67 && u < 0.92);
            const bool bar = std::fmod(v * 8.0, 1.0) < 0.55;
            const int a = tread ? (bar ? 200 : 110) : 0;
            p.set(x, y, 40, 34, 26, a);
        }
    return p;
}

// A wake: white foam rings spreading from the middle, fading outwards.
TgPicture wakeRipples(int side) {
    TgPicture p(side, side);
    const double centre = (side - 1) * 0.5;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - centre, y - centre) / (side * 0.5);
            const double ring = 0.5 + 0.5 * std::cos(r * 3.0 * 2.0 * kPi);
            const double fade = 1.0 - smooth(r);
            p.set(x, y, 235, 245, 250, clampByte(220.0 * ring * fade));
        }
    return p;
}

// A vapour trail across u: dense in the middle, clear at both edges, the same all along v with
// a faint billow.
TgPicture vapourTrail(int side) {
    TgPicture p(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double u = (x + 0.5) / side;
            const double across = std::sin(u * kPi);
            const double billow = 0.85 + 0.15 * cloudNoise(x * 4.0 / side, y * 4.0 / side, 4, 11u);
            p.set(x, y, 250, 250, 250, clampByte(230.0 * across * across * billow));
        }
    return p;
}

// A route light: a round glow, white at its heart and cyan towards its clear rim.
TgPicture routeLight(int side) {
    TgPicture p(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = (x + 0.5) / side * 2.0 - 1.0;
            const double dy = (y + 0.5) / side * 2.0 - 1.0;
            const double glow = 1.0 - smooth(std::sqrt(dx * dx + dy * dy));
            const double heart = glow * glow;
            p.set(x, y, clampByte(80.0 + 175.0 * heart), clampByte(200.0 + 55.0 * heart), 255,
                  clampByte(255.0 * glow));
        }
    return p;
}

} // namespace

std::vector<FxTexture> fxSkyTextures() {
    const int face = 128;
    std::vector<FxTexture> out;
    for (const char* wall : {"skyfront.tga", "skyback.tga", "skyleft.tga", "skyright.tga"})
        out.push_back({wall, skyWall(face)});
    out.push_back({"skytop.tga", skyTop(face)});
    out.push_back({"weatherdrop.tga", weatherParticle(32)});
    out.push_back({"tanktracks.tga", trackPrints(64)});
    out.push_back({"ripples.tga", wakeRipples(64)});
    out.push_back({"vapourtrail.tga", vapourTrail(64)});
    out.push_back({"routelight.tga", routeLight(32)});
    return out;
}
