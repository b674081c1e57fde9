// The generator's pictures: pixel access, TGA output, and the textures of the terrain, drawn
// from a fixed noise so that every build makes the same files.
#include "tgpicture.h"

#include "fgtga.h"

#include <algorithm>
#include <cmath>

namespace {

int clampByte(double v) {
    return v < 0.0 ? 0 : v > 255.0 ? 255 : int(v);
}

// Smooth value noise over a square that tiles: lattice values from a hash, cosine blended.
double latticeValue(int x, int z, int period, uint32_t seed) {
    // C++ keeps the sign in %, so the period is added and the remainder taken again: -1 with
    // period 4 gives 3. Column 4 likewise gives column 0, and that wrap is what makes the noise
    // tile.
    x = ((x % period) + period) % period;
    z = ((z % period) + period) % period;
    // Unsigned arithmetic wraps by definition, so the hash overflows harmlessly and repeats from
    // build to build.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFF) / 65535.0;
}

double tileNoise(double x, double z, int period, uint32_t seed) {
    // Rounding down rather than towards zero keeps fx and fz in 0..1 for negative coordinates too.
    const int x0 = int(std::floor(x)), z0 = int(std::floor(z));
    const double fx = x - x0, fz = z - z0;
    // The cosine curve is flat at 0 and 1, so neighbouring cells meet without a crease along the
    // lattice lines.
    const auto blend = [](double t) { return (1.0 - std::cos(t * 3.14159265358979)) * 0.5; };
    const double a = latticeValue(x0, z0, period, seed), b = latticeValue(x0 + 1, z0, period, seed);
    const double c = latticeValue(x0, z0 + 1, period, seed);
    const double d = latticeValue(x0 + 1, z0 + 1, period, seed);
    const double u = blend(fx), v = blend(fz);
    return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

// Three octaves, 0..1, tiling over the side.
double texture(int x, int y, int side, uint32_t seed) {
    double sum = 0.0, weight = 0.0, amplitude = 1.0;
    // The period passed on equals the octave's cell count (4, 8, 16), so x = side falls on the
    // lattice line that wraps to 0. At side 64 the cells are 16, 8 and 4 pixels wide.
    for (int octave = 0, cells = 4; octave < 3; ++octave, cells *= 2, amplitude *= 0.5) {
        sum += amplitude * tileNoise(double(x) * cells / side, double(y) * cells / side, cells,
                                     seed + uint32_t(octave));
        weight += amplitude;
    }
    // The weights add up to 1 + 0.5 + 0.25 = 1.75; dividing by them brings the sum back to 0..1.
    return sum / weight;
}

} // namespace

void TgPicture::set(int x, int y, int r, int g, int b, int a) {
    // at() does no range check of its own, so pixels outside the picture must be dropped here.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint8_t* p = at(x, y);
    p[0] = uint8_t(clampByte(r));
    p[1] = uint8_t(clampByte(g));
    p[2] = uint8_t(clampByte(b));
    p[3] = uint8_t(clampByte(a));
}

bool TgPicture::save(const std::string& path, std::string& error) const {
    return fgWriteTga(path, width, height, rgba.data(), error);
}

TgPicture tgGrassTexture(int side) {
    TgPicture p(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double n = texture(x, y, side, 11);
            // With the side as period, each pixel gets its own unblended hash value; those above
            // 0.85, roughly one in seven, become bright flecks.
            const double blade = latticeValue(x, y, side, 5) > 0.85 ? 25.0 : 0.0;
            p.set(x, y, int(60 + 50 * n + blade / 2), int(110 + 70 * n + blade), int(40 + 30 * n),
                  255);
        }
    }
    return p;
}

TgPicture tgRockTexture(int side) {
    TgPicture p(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double n = texture(x, y, side, 23);
            // Cracks where the noise crosses its middle.
            const double crack = std::fabs(n - 0.5) < 0.012 ? -45.0 : 0.0;
            // Plain rock runs from 105 to 195. At a crack n is about 0.5, so 105 + 45 - 45 leaves
            // about 105 beside neighbours near 150.
            const int g = int(105 + 90 * n + crack);
            p.set(x, y, g + 10, g + 4, g - 6, 255);
        }
    }
    return p;
}

TgPicture tgWaterTexture(int side, bool opaque) {
    TgPicture p(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double n = texture(x, y, side, 37);
            // The phase makes three whole turns across the side and six down it, so the waves
            // tile. The noise, which tiles as well, bends them by up to 6 radians.
            const double wave = 0.5 + 0.5 * std::sin((x + 2.0 * y) * 6.2831853 * 3 / side + 6 * n);
            const int light = opaque ? 20 : 0;
            p.set(x, y, int(25 + 30 * wave) + light, int(70 + 45 * wave) + light,
                  int(130 + 60 * n) + light, opaque ? 255 : int(150 + 40 * wave));
        }
    }
    return p;
}

TgPicture tgCraterTexture(int side) {
    TgPicture p(side, side);
    // The centre lies between pixels for an even side (31.5 for 64). The side must be above 1,
    // since distances are divided by c.
    const double c = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - c, y - c) / c; // 0 middle, 1 rim
            const double n = texture(x, y, side, 41);
            // Scorched middle, a lighter thrown-up ring, nothing past the rim.
            const double ring = std::exp(-std::pow((d - 0.75) / 0.12, 2.0));
            const int shade = int(35 + 40 * n + 110 * ring);
            // Alpha holds 230 up to d = 0.9, then falls in a straight line to 0 at the rim: d =
            // 0.95 gives 115. The corners, where d passes 1, stay clear.
            const double alpha = d < 0.9 ? 230.0 : d < 1.0 ? 230.0 * (1.0 - d) / 0.1 : 0.0;
            p.set(x, y, shade + 10, shade, shade - 10, int(alpha));
        }
    }
    // The outermost pixels stay transparent, as the detail's border is cleared.
    return p;
}

TgPicture tgCursorAtlas(int side) {
    TgPicture p(side, side);
    const int cell = side / 4;
    const int colours[4][3] = {{255, 255, 255}, {255, 220, 40}, {80, 220, 255}, {255, 90, 200}};
    for (int i = 0; i < 16; ++i) {
        const int ox = (i % 4) * cell, oy = (i / 4) * cell;
        const int* rgb = colours[i / 4];
        // Takes coordinates within the cell and drops those beyond it, so no mark can spill into a
        // neighbouring cursor.
        const auto put = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < cell && y < cell)
                p.set(ox + x, oy + y, rgb[0], rgb[1], rgb[2], 255);
        };
        const int m = cell / 16 + 1; // line width
        // A frame round the cell.
        for (int k = 2; k < cell - 2; ++k) {
            // In a cell of 32 the frame covers pixels 2 to 4 and 27 to 29, clear of the middle
            // mark, which spans 8 to 24.
            for (int w = 0; w < m; ++w) {
                put(k, 2 + w);
                put(k, cell - 3 - w);
                put(2 + w, k);
                put(cell - 3 - w, k);
            }
        }
        // The column's mark in the middle: a dot, a cross, a diagonal, a ring.
        const int c = cell / 2, r = cell / 4;
        for (int a = -r; a <= r; ++a) {
            for (int b = -r; b <= r; ++b) {
                const double d = std::hypot(a, b);
                bool on = false;
                switch (i % 4) {
                case 0:
                    on = d <= r / 2.0;
                    break;
                case 1:
                    on = std::abs(a) < m || std::abs(b) < m;
                    break;
                case 2:
                    on = std::abs(a - b) < m;
                    break;
                default:
                    // With r = 8 and m = 3 this takes distances between 5 and 11, but the loops
                    // end at r, so the ring's outer side is cut to the square.
                    on = std::fabs(d - r) < m;
                    break;
                }
                if (on)
                    put(c + a, c + b);
            }
        }
    }
    return p;
}
