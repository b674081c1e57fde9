// oxCMap: the level-of-detail preprocessing: every block's roughness raised so that neighbouring
// blocks stay within one level, the layer masks of its quadrants and its height bounds, in full
// or for the sectors that editing marked; and the fan table of the renderer.
#include "oxmap.h"

#include <algorithm>
#include <cmath>

// Builds a quad tree without nodes of its own: a block of size b keeps its results in the point
// record at its centre, whose two coordinates are odd multiples of b / 2, so blocks of different
// sizes do not share a record. preprocess and preprocess_sectors drive the range passes over it.
// Roughness is first evaluated from the heights for all sizes concerned and only then spread.
// Spreading, layer masks and bounds each read what the next smaller size has stored, so their
// sizes must run upwards. The fan table depends on no map data, only on its 8-bit index.
int oxCMap::fan_table[256];

// ---- roughness ----------------------------------------------------------------------------------

float oxCMap::evaluate_d2(int x, int z, int b) const {
    if (!is_valid_point(x, z) || b < 2)
        return 0.0f;
    // Tested ahead of the water check, so a marked point keeps its block rough even under water;
    // this 1 is not divided by the block size.
    if (pointRecord(x, z).flags & OX_MAP_POINT_FULL_DETAIL)
        return 1.0f;
    const int h = b / 2;
    const float centre = heightOrZero(x, z);
    const float c00 = heightOrZero(x - h, z - h);
    const float c10 = heightOrZero(x + h, z - h);
    const float c01 = heightOrZero(x - h, z + h);
    const float c11 = heightOrZero(x + h, z + h);
    const float zLow = heightOrZero(x, z - h);
    const float zHigh = heightOrZero(x, z + h);
    const float xLow = heightOrZero(x - h, z);
    const float xHigh = heightOrZero(x + h, z);
    const float nine[9] = {centre, c00, c10, c01, c11, zLow, zHigh, xLow, xHigh};
    const float level = water_level;
    // The comparison is strict: a point exactly at the level fails this test and the one for dry
    // blocks below, so its block counts as touching the water line.
    if (std::all_of(nine, nine + 9, [level](float v) { return v < level; }))
        return 0.0f; // wholly under water
    // Each term is the error of leaving a point out: an edge midpoint against the mean of its two
    // corners, the centre against the mean of each diagonal. On dry ground with b = 4, a centre of
    // 13 among points of 10 gives 3, returned as 0.75.
    float d =
        std::max({std::fabs(zLow - (c00 + c10) / 2.0f), std::fabs(zHigh - (c01 + c11) / 2.0f),
                  std::fabs(xLow - (c00 + c01) / 2.0f), std::fabs(xHigh - (c10 + c11) / 2.0f),
                  std::fabs(centre - (c00 + c11) / 2.0f), std::fabs(centre - (c10 + c01) / 2.0f)});
    // A block that straddles or touches the water line is as rough as the map says.
    if (!std::all_of(nine, nine + 9, [level](float v) { return v > level; }))
        d = water_line_d2;
    // The water line value is divided too, so a shore block of 2 cells comes out twice as rough as
    // one of 4.
    return d / float(b);
}

// The lower bounds must be multiples of b for the centres to fall right: 0 to 8 with b = 4 visits
// 2 and 6. Stored values are overwritten, raises from an earlier spreading included.
void oxCMap::evaluate_d2_range(int x0, int z0, int x1, int z1, int b) {
    for (int z = z0 + b / 2; z <= z1 - b / 2; z += b)
        for (int x = x0 + b / 2; x <= x1 - b / 2; x += b)
            if (is_valid_point(x, z))
                pointRecord(x, z).d2 = evaluate_d2(x, z, b);
}

void oxCMap::propagate_d2_range(int x0, int z0, int x1, int, int b) {
    // The twelve half-size blocks that touch the block from outside; the block stays refined
    // wherever one of them is, so that drawn pieces differ by one level at most.
    const float k = min_global_res / (2.0f * (min_global_res - 1.0f));
    // Half-size centres lie at odd multiples of b / 4: for b = 8 the offsets of 2 are the block's
    // own quadrants and those of 6 the ring outside. b must be at least 4, since at 2 this is 0
    // and each lookup would land on the block itself.
    const int f = b / 4;
    const int touching[12][2] = {{-3, -1}, {3, -1}, {-3, 1},  {3, 1},  {-1, -3}, {1, -3},
                                 {-1, 3},  {1, 3},  {-3, -3}, {3, -3}, {-3, 3},  {3, 3}};
    // The map is square: the x bounds limit both loops.
    for (int z = z0 + b / 2; z <= x1 - b / 2; z += b) {
        for (int x = x0 + b / 2; x <= x1 - b / 2; x += b) {
            if (!is_valid_point(x, z))
                continue;
            float& d2 = pointRecord(x, z).d2;
            for (const auto& t : touching) {
                // With min_global_res at 9 the factor is 9/16, so a neighbour of 0.8 lifts this
                // block to at least 0.45. min_global_res must be above 1, where the factor would
                // divide by zero.
                const float v = k * getd2(x + t[0] * f, z + t[1] * f);
                if (v > d2)
                    d2 = v;
            }
        }
    }
}

// ---- layer masks --------------------------------------------------------------------------------

uint8_t oxCMap::calculateLayering(const _oxMapPoint& p1, const _oxMapPoint& p2,
                                  const _oxMapPoint& p3, const _oxMapPoint& p4) const {
    const _oxMapPoint* corner[4] = {&p1, &p2, &p3, &p4};
    const float level = water_level;
    // One corner without water is enough to leave the water layer out of the cell.
    bool water = std::all_of(corner, corner + 4, [](const _oxMapPoint* p) { return p->water; });
    if (water && std::all_of(corner, corner + 4,
                             [level](const _oxMapPoint* p) { return p->height < level; }))
        return 12; // water and fog only
    // Ground at or above the level at all four corners hides the water; a single corner below
    // keeps it.
    if (water && std::none_of(corner, corner + 4,
                              [level](const _oxMapPoint* p) { return p->height < level; }))
        water = false;
    // Bit 1 stands for the land layer of alpha 0 and bit 2 for that of alpha 255; mixed or partial
    // alphas need both.
    int land = 3;
    if (std::all_of(corner, corner + 4,
                    [](const _oxMapPoint* p) { return p->colour.getAlpha() == 255; }))
        land = 2;
    else if (std::all_of(corner, corner + 4,
                         [](const _oxMapPoint* p) { return p->colour.getAlpha() == 0; }))
        land = 1;
    // Bit 8 is set in every result. A dry cell with alphas 255, 255, 0, 0 gives 3 + 8 = 11.
    return uint8_t(land + (water ? 4 : 0) + 8);
}

void oxCMap::propagate_layers_range(int x0, int z0, int x1, int z1, int b) {
    const int q = b / 4;
    for (int z = z0 + b / 2; z <= z1 - b / 2; z += b) {
        for (int x = x0 + b / 2; x <= x1 - b / 2; x += b) {
            if (!is_valid_point(x, z))
                continue;
            uint8_t* masks = pointRecord(x, z).quadrantLayers;
            // The smallest blocks have no children (q is 0 here), so their masks come straight
            // from the points.
            if (b == 2) {
                // Each quadrant is one cell.
                masks[0] = calculateLayering(pointRecord(x - 1, z - 1), pointRecord(x, z - 1),
                                             pointRecord(x - 1, z), pointRecord(x, z));
                masks[1] = calculateLayering(pointRecord(x, z - 1), pointRecord(x + 1, z - 1),
                                             pointRecord(x, z), pointRecord(x + 1, z));
                masks[2] = calculateLayering(pointRecord(x - 1, z), pointRecord(x, z),
                                             pointRecord(x - 1, z + 1), pointRecord(x, z + 1));
                masks[3] = calculateLayering(pointRecord(x, z), pointRecord(x + 1, z),
                                             pointRecord(x, z + 1), pointRecord(x + 1, z + 1));
                continue;
            }
            const int child[4][2] = {
                {x - q, z - q}, {x + q, z - q}, {x - q, z + q}, {x + q, z + q}};
            for (int k = 0; k < 4; ++k) {
                const uint8_t* c = pointRecord(child[k][0], child[k][1]).quadrantLayers;
                // A quadrant needs each layer that occurs anywhere in its child: 9 and 10 among
                // the child's masks combine to 11.
                masks[k] = uint8_t(c[0] | c[1] | c[2] | c[3]);
            }
        }
    }
}

// ---- height bounds ------------------------------------------------------------------------------

void oxCMap::propagate_bounds_range(int x0, int z0, int x1, int z1, int b) {
    const int q = b / 4;
    const float level = water_level;
    for (int z = z0 + b / 2; z <= z1 - b / 2; z += b) {
        for (int x = x0 + b / 2; x <= x1 - b / 2; x += b) {
            if (!is_valid_point(x, z))
                continue;
            // Inverted start values, so the first height replaces both; this holds for heights
            // between -9999 and 9999.
            float low = 9999.0f, high = -9999.0f;
            if (b == 2) {
                // A point in water widens the range to the water level.
                for (int j = -1; j <= 1; ++j) {
                    for (int i = -1; i <= 1; ++i) {
                        const _oxMapPoint& p = pointRecord(x + i, z + j);
                        low = std::min(low, p.height);
                        high = std::max(high, p.height);
                        // The range has to enclose the water surface as well as the ground: points
                        // at 3, one of them with water at level 5, give 3 to 5.
                        if (p.water) {
                            low = std::min(low, level);
                            high = std::max(high, level);
                        }
                    }
                }
            } else {
                // The children meet along shared border points, so their four ranges together
                // cover the block without reading its points again.
                const int child[4][2] = {
                    {x - q, z - q}, {x + q, z - q}, {x - q, z + q}, {x + q, z + q}};
                for (const auto& c : child) {
                    const _oxMapPoint& p = pointRecord(c[0], c[1]);
                    low = std::min(low, p.minHeight);
                    high = std::max(high, p.maxHeight);
                }
            }
            _oxMapPoint& centre = pointRecord(x, z);
            centre.minHeight = low;
            centre.maxHeight = high;
            keepRange(x, z);
        }
    }
}

// ---- the passes ---------------------------------------------------------------------------------

void oxCMap::preprocess() {
    generate_fans();
    build_clip_min = 0.0f;
    build_clip_max = 1023.0f * height_scale;
    const int n = grid_dim;
    // Without points the passes are skipped, yet the map still ends up marked as built.
    if (points) {
        for (int b = 2; b <= n; b *= 2)
            evaluate_d2_range(0, 0, n, n, b);
        // Starts at 4, the smallest size that has half-size blocks to read.
        for (int b = 4; b <= n; b *= 2)
            propagate_d2_range(0, 0, n, n, b);
        for (int b = 2; b <= n; b *= 2)
            propagate_layers_range(0, 0, n, n, b);
        for (int b = 2; b <= n; b *= 2)
            propagate_bounds_range(0, 0, n, n, b);
    }
    built = true;
    update_normals();
    lighting_stamp = -1;
    invalidateBoundingBox(true);
    clear_sectors();
}

// Brings the block data up to date after edits; with no marks it returns without touching
// anything. A point on a sector border feeds the blocks on both sides, so both sectors need their
// mark.
void oxCMap::preprocess_sectors() {
    const int s = sectors_per_side;
    if (!points || !sector_marks ||
        std::none_of(sector_marks.get(), sector_marks.get() + size_t(s) * size_t(s),
                     [](uint8_t m) { return m != 0; }))
        return;
    // Must be a power of two of at least 2: the loops below double from it, and from 0 they would
    // not end. With 16 on a map of 64, sizes 2 to 8 are redone per sector, and 16, 32 and 64
    // everywhere.
    const int e = sector_edge;
    const int n = grid_dim;
    // Blocks smaller than a sector are redone inside the marked sectors only; larger ones cover
    // several sectors and are redone over the whole map.
    const auto eachMarked = [&](auto&& work) {
        for (int j = 0; j < s; ++j)
            for (int i = 0; i < s; ++i)
                if (sector_marks[size_t(i + j * s)])
                    work(i * e, j * e, i * e + e, j * e + e);
    };
    eachMarked([&](int x0, int z0, int x1, int z1) {
        for (int b = 2; e > 2 && b < e; b *= 2)
            evaluate_d2_range(x0, z0, x1, z1, b);
    });
    for (int b = e; b <= n; b *= 2)
        evaluate_d2_range(0, 0, n, n, b);
    // A raise crosses sector borders, so each size is spread over the whole map. Blocks that did
    // not change are unaffected, because spreading only takes maxima.
    for (int b = 4; b <= n; b *= 2)
        propagate_d2_range(0, 0, n, n, b);
    // The small sizes come first, as blocks of a sector's size merge the masks of their half-size
    // children.
    eachMarked([&](int x0, int z0, int x1, int z1) {
        for (int b = 2; e > 2 && b < e; b *= 2)
            propagate_layers_range(x0, z0, x1, z1, b);
    });
    for (int b = e; b <= n; b *= 2)
        propagate_layers_range(0, 0, n, n, b);
    eachMarked([&](int x0, int z0, int x1, int z1) {
        for (int b = 2; e > 2 && b < e; b *= 2)
            propagate_bounds_range(x0, z0, x1, z1, b);
    });
    for (int b = e; b <= n; b *= 2)
        propagate_bounds_range(0, 0, n, n, b);
    // The sector's own points and its border rows, with the lights of the last lighting.
    eachMarked([&](int x0, int z0, int x1, int z1) {
        // Both ends are included, so a sector of 16 cells updates 17 by 17 points, and a border
        // between two marked sectors is done twice.
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                update_point_normal(x, z);
                update_point_lighting(x, z);
            }
        }
    });
    built = true;
    invalidateBoundingBox(true);
    // Has to stay last: each step above reads the marks again.
    clear_sectors();
}

// ---- fan table ----------------------------------------------------------------------------------

void oxCMap::generate_fans() {
    // A neighbour changes the fan only where two leaf quadrants together fill the side facing it.
    // The cases number 0 to 46 without overlap, 0 to 15 being the block whose quadrants are all
    // leaves.
    for (int key = 0; key < 256; ++key) {
        // 1 when that neighbour is refined (its key bit is 0).
        const int zPlus = (key & 0x10) ? 0 : 1;
        const int zMinus = (key & 0x20) ? 0 : 1;
        const int xMinus = (key & 0x40) ? 0 : 1;
        const int xPlus = (key & 0x80) ? 0 : 1;
        int fanCase = 46;
        // Leaf quadrants, bits 3..0: (-,+), (+,+), (-,-), (+,-).
        switch (key & 0x0F) {
        case 0x0:
            fanCase = 46;
            break;
        case 0x1:
            fanCase = 44;
            break;
        case 0x2:
            fanCase = 43;
            break;
        // The two quadrants on the low z side are leaves, so only that neighbour counts: 36 or 37.
        case 0x3:
            fanCase = 36 + zMinus;
            break;
        case 0x4:
            fanCase = 45;
            break;
        case 0x5:
            fanCase = 38 + xPlus;
            break;
        // Diagonal quadrants fill no whole side, so no neighbour bit matters, as in case 0x9.
        case 0x6:
            fanCase = 41;
            break;
        case 0x7:
            // Three leaves fill two sides, giving four variants. Key 0x57 has the low z and high x
            // neighbours refined: 28 + 1 + 2 = 31.
            fanCase = 28 + zMinus + 2 * xPlus;
            break;
        case 0x8:
            fanCase = 42;
            break;
        case 0x9:
            fanCase = 40;
            break;
        case 0xA:
            fanCase = 34 + xMinus;
            break;
        case 0xB:
            fanCase = 20 + zMinus + 2 * xMinus;
            break;
        case 0xC:
            fanCase = 32 + zPlus;
            break;
        case 0xD:
            fanCase = 24 + zPlus + 2 * xPlus;
            break;
        case 0xE:
            fanCase = 16 + zPlus + 2 * xMinus;
            break;
        default:
            // All four sides count: key 0x2F leaves only the low z neighbour unrefined and gives 1
            // + 0 + 4 + 8 = 13.
            fanCase = zPlus + 2 * zMinus + 4 * xMinus + 8 * xPlus;
            break;
        }
        fan_table[key] = fanCase;
    }
}
