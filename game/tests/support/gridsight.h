// An independent statement of the line of sight over the attribute grid's high ground, for
// tests that check the walk or build worlds whose sight they must predict: the cells a line
// crosses, then the rule by the heights of its two ends.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace jxtest {

// A 256 x 256 attribute grid of the test's, all low and empty, installed as the map for its
// lifetime (the previous map comes back after it).
class highGround {
  public:
    highGround();
    ~highGround();
    highGround(const highGround&) = delete;
    highGround& operator=(const highGround&) = delete;
    void raise(int x, int z);
    void lower(int x, int z);

  private:
    std::vector<uint32_t> cells;
    uint32_t* savedCells;
    int32_t savedSide;
};

// The cells examined between two world points (x, z): from the start cell, without the target
// cell, along the axis of the larger difference.
std::vector<std::pair<int, int>> gridSightCells(float ax, float az, float bx, float bz);
// Whether the grid lets a see b (true within one cell): low to low crosses no high cell; low to
// high, once on high ground, stays on it; high to low leaves the high ground at most once; high
// to high always passes.
bool gridSees(float ax, float az, float bx, float bz);

} // namespace jxtest
