// An independent statement of the line of sight over the attribute grid's high ground, for
// tests that check the walk or build worlds whose sight they must predict: the cells a line
// crosses, then the rule by the heights of its two ends.
#pragma once

#include <utility>
#include <vector>

namespace jxtest {

// The cells examined between two world points (x, z): from the start cell, without the target
// cell, along the axis of the larger difference.
std::vector<std::pair<int, int>> gridSightCells(float ax, float az, float bx, float bz);
// Whether the grid lets a see b (true within one cell): low to low crosses no high cell; low to
// high, once on high ground, stays on it; high to low leaves the high ground at most once; high
// to high always passes.
bool gridSees(float ax, float az, float bx, float bz);

} // namespace jxtest
