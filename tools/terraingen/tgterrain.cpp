// The generated terrain: rolling hills from a few waves, a round basin flooded up to the water
// level inside a rim, a flat-topped plateau, and the types and colours that follow height and
// slope. Only the basin lies below the water: a reflective map draws its land above the water
// plane only, so dry land below the water level would show as a hole.
#include "tgterrain.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

double smoothstep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Low ground of the hills lifted smoothly onto a floor above the water: heights from the knee
// down approach the floor without reaching it, and the slope stays continuous at the knee.
double aboveWater(double h, int waterLevel) {
    const double floor = waterLevel + 10.0, knee = waterLevel + 70.0;
    return h >= knee ? h : floor + (knee - floor) * std::exp((h - knee) / (knee - floor));
}

uint32_t argb(int r, int g, int b, int a) {
    return uint32_t(std::clamp(a, 0, 255)) << 24 | uint32_t(std::clamp(r, 0, 255)) << 16 |
           uint32_t(std::clamp(g, 0, 255)) << 8 | uint32_t(std::clamp(b, 0, 255));
}

} // namespace

TgTerrain tgMakeTerrain(int n, bool river) {
    TgTerrain t;
    t.n = n;
    t.waterLevel = 70;
    const size_t count = size_t(n + 1) * size_t(n + 1);
    t.heights.assign(count, 0);
    t.water.assign(count, false);
    t.types.assign(count, TgTerrain::GRASS);
    t.colours.assign(count, 0);

    // Places of the basin and the plateau, in grid units of a 128 map, scaled to n.
    const double s = n / 128.0;
    const double basinX = 36 * s, basinZ = 88 * s, basinR = 20 * s;
    const double plateauX = 96 * s, plateauZ = 36 * s, plateauR = 14 * s;
    std::vector<double> plateau(count, 0.0);
    const double riverZ = 72 * s, riverHalf = 2.6 * s, riverStart = 74 * s;
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) {
            const double u = double(x) / n * kTwoPi, v = double(z) / n * kTwoPi;
            double h =
                aboveWater(320 + 220 * std::sin(u * 1.3) * std::cos(v * 0.9) +
                               140 * std::sin(1.7 * v + 0.6 * u) + 60 * std::cos(3.1 * u - 2.3 * v),
                           t.waterLevel);
            // A bowl down to 12 units, closed by a rim above the water.
            const double b = std::hypot(x - basinX, z - basinZ) / basinR;
            if (b < 1.0)
                h = 12 + (h - 12) * b * b * b;
            else if (b < 1.5)
                h = std::max(h, 110.0 + 40.0 * std::sin((b - 1.0) * kTwoPi));
            // A flat top, sloping down to the hills around it.
            const double p = std::hypot(x - plateauX, z - plateauZ) / plateauR;
            const double top = 1.0 - smoothstep((p - 1.0) / 0.6);
            h = h * (1.0 - top) + 560 * top;
            plateau[t.index(x, z)] = p < 1.0 ? 1.0 : 0.0;
            // The river: a channel down to 12 units between banks that rise to the hills.
            if (river && x >= riverStart - 4) {
                const double across = std::fabs(z - riverZ) / riverHalf;
                const double along = x >= riverStart ? 0.0 : (riverStart - x) / 4.0;
                const double d = std::hypot(across, along);
                if (d < 1.0)
                    h = 12.0;
                else if (d < 2.5)
                    h = std::min(h, 12.0 + (h - 12.0) * smoothstep((d - 1.0) / 1.5));
            }
            t.heights[t.index(x, z)] = std::clamp(int(h), 0, 1023);
        }
    }

    // The basin floods from its middle as the map floods a basin: every cell it reaches with a
    // corner below the water level gets the flag on all four corners, so that the water covers
    // the shore cells whose land dips under it.
    const auto below = [&](int x, int z) { return t.heights[t.index(x, z)] < t.waterLevel; };
    std::vector<bool> reached(size_t(n) * size_t(n), false);
    std::vector<std::pair<int, int>> cells{{int(basinX), int(basinZ)}};
    if (river)
        cells.push_back({int(riverStart + 10 * s), int(riverZ)});
    while (!cells.empty()) {
        const auto [x, z] = cells.back();
        cells.pop_back();
        if (x < 0 || z < 0 || x >= n || z >= n || reached[size_t(x) + size_t(z) * size_t(n)])
            continue;
        reached[size_t(x) + size_t(z) * size_t(n)] = true;
        if (!below(x, z) && !below(x + 1, z) && !below(x, z + 1) && !below(x + 1, z + 1))
            continue; // a dry cell: the shore
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                t.water[t.index(x + i, z + j)] = true;
        cells.insert(cells.end(), {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}});
    }

    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) {
            const size_t i = t.index(x, z);
            const int h = t.heights[i];
            const int hx = t.heights[t.index(std::min(x + 1, n), z)] -
                           t.heights[t.index(std::max(x - 1, 0), z)];
            const int hz = t.heights[t.index(x, std::min(z + 1, n))] -
                           t.heights[t.index(x, std::max(z - 1, 0))];
            const double slope = std::hypot(hx, hz) / 2.0; // height units a grid unit
            uint8_t type = TgTerrain::GRASS;
            if (x < 4 || z < 4 || x > n - 4 || z > n - 4)
                type = TgTerrain::SURROUND;
            else if (plateau[i] > 0.0)
                type = TgTerrain::PLATEAU;
            else if (t.water[i] || h < t.waterLevel + 25)
                type = TgTerrain::SAND;
            else if (slope > 40.0 || h > 520)
                type = TgTerrain::ROCK;
            t.types[i] = type;

            // The second land layer (rock) comes in with height and slope.
            int blend =
                int(255 * std::max(smoothstep((h - 380) / 140.0), smoothstep((slope - 20) / 25.0)));
            int r = 205, g = 235, b = 180;
            switch (type) {
            case TgTerrain::SAND:
                r = 245, g = 225, b = 175, blend = 0;
                break;
            case TgTerrain::ROCK:
                r = 200, g = 195, b = 190, blend = 255;
                break;
            case TgTerrain::PLATEAU:
                r = 225, g = 210, b = 165, blend = 96;
                break;
            case TgTerrain::SURROUND:
                r = 170, g = 170, b = 160, blend = 128;
                break;
            default:
                break;
            }
            // Every point keeps a little of the second layer, as the map reads it.
            t.colours[i] = argb(r, g, b, std::max(blend, 8));
        }
    }
    return t;
}

TgPicture TgTerrain::heightImage() const {
    TgPicture p(n + 1, n + 1);
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) {
            const size_t i = index(x, z);
            p.set(x, z, heights[i] & 0xFF, types[i], heights[i] >> 8, water[i] ? 255 : 0);
        }
    }
    return p;
}

TgPicture TgTerrain::colourImage() const {
    TgPicture p(n + 1, n + 1);
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) {
            const uint32_t c = colours[index(x, z)];
            p.set(x, z, int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF), int(c >> 24));
        }
    }
    return p;
}

TgPicture tgPreview(const TgTerrain& t, int side) {
    TgPicture p(side, side);
    int highest = 1;
    for (int h : t.heights)
        highest = std::max(highest, h);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int px = x * t.n / side, pz = y * t.n / side;
            const size_t i = t.index(px, pz);
            const uint32_t c = t.colours[i];
            const double shade = 0.6 + 0.4 * double(t.heights[i]) / double(highest);
            int r = int(double((c >> 16) & 0xFF) * shade), g = int(double((c >> 8) & 0xFF) * shade),
                b = int(double(c & 0xFF) * shade);
            if (t.water[i]) {
                r = r / 3;
                g = g / 2;
                b = std::min(255, b / 2 + 140);
            }
            p.set(x, y, r, g, b, 255);
        }
    }
    return p;
}
