// Maps for the path-finding tests and the benchmark, made from a seeded generator so that every
// run sees the same cells: random walls, lakes with bridges, a maze and open land with pillars.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace waysmithmaps {

constexpr uint32_t kLand = 0x1, kWater = 0x2, kBridge = 0x4, kBridgeEnd = 0x8, kWall = 0x10;
// What a ground vehicle may enter: neither water nor walls.
constexpr uint32_t kAllowed = ~(kWater | kWall);

// The vehicle's passability test, written out: attributes other than the bridge bits must be
// allowed.
inline bool passable(uint32_t word) {
    return (word & ~(kBridge | kBridgeEnd) & ~kAllowed) == 0;
}

// Random rectangles of walls over land, so that leaves come in many sizes.
inline std::vector<uint32_t> groundMap(std::mt19937& gen, int side) {
    std::vector<uint32_t> cells(size_t(side * side), kLand);
    const int blocks = side * side / 24;
    for (int b = 0; b < blocks; ++b) {
        const int w = 1 + int(gen() % 4), h = 1 + int(gen() % 4);
        const int x0 = int(gen() % uint32_t(side)), y0 = int(gen() % uint32_t(side));
        for (int y = y0; y < std::min(side, y0 + h); ++y)
            for (int x = x0; x < std::min(side, x0 + w); ++x)
                cells[size_t(x + side * y)] = kWall;
    }
    return cells;
}

// Land with lakes, and straight bridges whose two end cells lie on land.
inline std::vector<uint32_t> bridgeMap(std::mt19937& gen, int side) {
    std::vector<uint32_t> cells(size_t(side * side), kLand);
    for (int lake = 0; lake < side / 4; ++lake) {
        const int w = 2 + int(gen() % 8), h = 2 + int(gen() % 8);
        const int x0 = int(gen() % uint32_t(side)), y0 = int(gen() % uint32_t(side));
        for (int y = y0; y < std::min(side, y0 + h); ++y)
            for (int x = x0; x < std::min(side, x0 + w); ++x)
                cells[size_t(x + side * y)] = kWater;
    }
    for (int bridge = 0; bridge < side / 4; ++bridge) {
        const bool across = gen() % 2 == 0;
        const int length = 3 + int(gen() % 8);
        const int x0 = int(gen() % uint32_t(side - (across ? length : 0)));
        const int y0 = int(gen() % uint32_t(side - (across ? 0 : length)));
        for (int i = 0; i < length; ++i) {
            const int x = x0 + (across ? i : 0), y = y0 + (across ? 0 : i);
            uint32_t& c = cells[size_t(x + side * y)];
            const bool end = i == 0 || i == length - 1;
            c = end ? (kBridgeEnd | kLand) : (kBridge | (c & (kLand | kWater)));
        }
    }
    return cells;
}

// A maze of corridors three cells wide between walls one cell thick, carved by a depth-first
// walk over rooms of four cells: long winding routes, leaves of sizes 1 to 2 along the walls.
inline std::vector<uint32_t> mazeMap(int side, uint32_t seed) {
    const int rooms = side / 4;
    std::vector<uint32_t> cells(size_t(side * side), kWall);
    auto open = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                cells[size_t(x + side * y)] = kLand;
    };
    std::mt19937 gen(seed);
    std::vector<bool> seen(size_t(rooms * rooms), false);
    std::vector<int> stack{0};
    seen[0] = true;
    open(0, 0, 3, 3);
    while (!stack.empty()) {
        const int r = stack.back();
        const int rx = r % rooms, ry = r / rooms;
        int choices[4], n = 0;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int nx = rx + dx[d], ny = ry + dy[d];
            if (nx >= 0 && ny >= 0 && nx < rooms && ny < rooms && !seen[size_t(nx + rooms * ny)])
                choices[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int d = choices[gen() % uint32_t(n)];
        const int nx = rx + dx[d], ny = ry + dy[d];
        seen[size_t(nx + rooms * ny)] = true;
        open(nx * 4, ny * 4, 3, 3);
        // The doorway through the wall between the two rooms.
        open(std::min(rx, nx) * 4 + (dx[d] ? 3 : 0), std::min(ry, ny) * 4 + (dy[d] ? 3 : 0),
             dx[d] ? 1 : 3, dy[d] ? 1 : 3);
        stack.push_back(nx + rooms * ny);
    }
    return cells;
}

// Open land with single wall cells scattered at random, permille of every thousand cells; the
// cells of the two corners (1, 1) and (side - 2, side - 2) stay open.
inline std::vector<uint32_t> pillarMap(int side, int permille, uint32_t seed) {
    std::vector<uint32_t> cells(size_t(side * side), kLand);
    std::mt19937 gen(seed);
    for (uint32_t& c : cells)
        if (int(gen() % 1000u) < permille)
            c = kWall;
    cells[size_t(1 + side * 1)] = kLand;
    cells[size_t(side - 2 + side * (side - 2))] = kLand;
    return cells;
}

} // namespace waysmithmaps
