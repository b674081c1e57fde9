// The integer grid walk: the cells it visits and the shape of every walk.
#include "geomtest.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace {

using Cell = std::array<int, 3>;

// Gathers a whole walk in visiting order. A walk that is refused comes back as an empty vector.
std::vector<Cell> walk(int x0, int y0, int z0, int x1, int y1, int z1) {
    oxCDDA3d dda;
    dda.setEndPoints(x0, y0, z0, x1, y1, z1);
    std::vector<Cell> cells;
    int x, y, z;
    // The size limit ends the loop if a walk should never finish, so a failure shows up as a wrong
    // result instead of a hang.
    while (dda.getNext(x, y, z) && cells.size() < 100000)
        cells.push_back({x, y, z});
    return cells;
}

} // namespace

TEST(GridWalk, CellsOfAShallowLine) {
    // Three steps in x and one in y make four moves and five cells. The y step is a move of its
    // own, so no cell is reached diagonally.
    const std::vector<Cell> expected = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}};
    EXPECT_EQ(walk(0, 0, 0, 3, 1, 0), expected);
    oxCDDA3d dda;
    dda.setEndPoints(0, 0, 0, 3, 1, 0);
    int x, y, z;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(dda.getNext(x, y, z));
    EXPECT_FALSE(dda.getNext(x, y, z)); // the sixth
}

TEST(GridWalk, SingleCellAndNoWalk) {
    EXPECT_EQ(walk(2, 2, 2, 2, 2, 2), (std::vector<Cell>{Cell{2, 2, 2}}));
    oxCDDA3d none;
    int x = 7, y = 7, z = 7;
    // Without end points there is nothing to visit, and the output arguments keep their old
    // values.
    EXPECT_FALSE(none.getNext(x, y, z));
    EXPECT_EQ(x, 7);
}

TEST(GridWalk, NegativeDirectionsAndAllAxes) {
    // Equal deltas: y moves first, then z, then x.
    const std::vector<Cell> expected = {{0, 0, 0}, {0, -1, 0}, {0, -1, -1}, {-1, -1, -1}};
    EXPECT_EQ(walk(0, 0, 0, -1, -1, -1), expected);
}

TEST(GridWalk, EveryWalkStepsFaceToFaceFromStartToEnd) {
    oxCRandom random;
    for (int i = 0; i < 500; ++i) {
        // The conversion truncates toward zero, so the ends fall on both sides of the origin and
        // cover all directions.
        const int x0 = int(random.get(-20.0f, 20.0f)), y0 = int(random.get(-20.0f, 20.0f));
        const int z0 = int(random.get(-20.0f, 20.0f)), x1 = int(random.get(-20.0f, 20.0f));
        const int y1 = int(random.get(-20.0f, 20.0f)), z1 = int(random.get(-20.0f, 20.0f));
        const std::vector<Cell> cells = walk(x0, y0, z0, x1, y1, z1);
        // Moving one axis at a time takes the sum of the axis distances, and the start cell adds
        // one more.
        const size_t steps = size_t(std::abs(x1 - x0) + std::abs(y1 - y0) + std::abs(z1 - z0));
        // This has to stop the test on failure, because front and back below need a non-empty
        // vector.
        ASSERT_EQ(cells.size(), steps + 1);
        EXPECT_EQ(cells.front(), (Cell{x0, y0, z0}));
        EXPECT_EQ(cells.back(), (Cell{x1, y1, z1}));
        for (size_t k = 1; k < cells.size(); ++k) {
            const int d = std::abs(cells[k][0] - cells[k - 1][0]) +
                          std::abs(cells[k][1] - cells[k - 1][1]) +
                          std::abs(cells[k][2] - cells[k - 1][2]);
            // A distance of 1 rules out both repeated cells and diagonal jumps.
            ASSERT_EQ(d, 1) << "step " << k;
        }
    }
}

TEST(GridWalk, ARangeBeyondAnyGridIsRefusedNotOverflowed) {
    oxCDDA3d dda;
    // The x distance is 4000000000, more than a 32-bit int can hold.
    dda.setEndPoints(-2000000000, 0, 0, 2000000000, 0, 0);
    int x, y, z;
    EXPECT_FALSE(dda.getNext(x, y, z));
}
