// The quad tree: leaves from a grid, single-cell changes splitting and merging, links against a
// brute-force side adjacency, the ray exit, and one tree at a time.
#include "waysmithtest.h"

#include "rfquadtree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using waysmithtest::expectLinksMatchAdjacency;
using waysmithtest::Leaf;
using waysmithtest::leaves;

namespace {

// The maximal uniform squares of a grid, found without the library.
void canonicalLeaves(const std::vector<uint32_t>& grid, int side, int x, int y, int n,
                     std::vector<Leaf>& out) {
    // The square is uniform if all its cells equal this first one; a single cell always is, which
    // ends the recursion at n = 1 at the latest.
    const uint32_t first = grid[size_t(x + side * y)];
    bool uniform = true;
    for (int j = y; j < y + n; ++j)
        for (int i = x; i < x + n; ++i)
            uniform = uniform && grid[size_t(i + side * j)] == first;
    if (uniform) {
        out.push_back({uint32_t(x), uint32_t(y), uint32_t(n), first});
        return;
    }
    // Halving is exact only for a side that is a power of two, as with the 16 and 64 used here.
    const int h = n / 2;
    canonicalLeaves(grid, side, x, y, h, out);
    canonicalLeaves(grid, side, x + h, y, h, out);
    canonicalLeaves(grid, side, x, y + h, h, out);
    canonicalLeaves(grid, side, x + h, y + h, h, out);
}

std::vector<Leaf> canonicalLeaves(const std::vector<uint32_t>& grid, int side) {
    std::vector<Leaf> out;
    canonicalLeaves(grid, side, 0, 0, side, out);
    // Sorted, because the tests compare this list with leaves() element by element, and the order
    // in which quadrants are visited must not matter.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(QuadTree, UniformGridIsOneLeaf) {
    rfCQuadTree tree(16, 0);
    const std::vector<uint32_t> grid(256, 7u);
    tree.fillTree(grid.data());
    EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), 1);
    // A lone leaf has no neighbour inside the map, so there is nothing to link.
    EXPECT_EQ(rfCGraphLink::getNumLinks(), 0);
    EXPECT_EQ(tree.getRoot()->getData(), 7u);
    EXPECT_EQ(tree.getNode(15, 15), tree.getRoot());
}

TEST(QuadTree, OneDifferentCellGivesACellLeafAmongTheCoarsestLeaves) {
    rfCQuadTree tree(16, 0);
    std::vector<uint32_t> grid(256, 0u);
    // Cells are stored row by row: (5,9) is index 5 + 16 * 9 = 149.
    grid[5 + 16 * 9] = 3;
    tree.fillTree(grid.data());
    const rfCQuadTreeNode* cell = tree.getNode(5, 9);
    EXPECT_EQ(cell->getSize(), 1u);
    EXPECT_EQ(cell->getData(), 3u);
    // Three siblings at each of the four levels around the cell.
    const std::vector<Leaf> expected = {
        {0, 0, 8, 0},  {0, 8, 4, 0},  {4, 8, 2, 0}, {4, 10, 2, 0}, {5, 8, 1, 0},
        {4, 8, 1, 0},  {4, 9, 1, 0},  {5, 9, 1, 3}, {6, 8, 2, 0},  {6, 10, 2, 0},
        {0, 12, 4, 0}, {4, 12, 4, 0}, {8, 0, 8, 0}, {8, 8, 8, 0},
    };
    std::vector<Leaf> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    // (4,8) of size 2 is split, so it is no leaf.
    sorted.erase(std::find(sorted.begin(), sorted.end(), Leaf{4, 8, 2, 0}));
    // Side 16 halves four times down to 1, and each level leaves three siblings: 4 * 3 + 1 = 13
    // leaves, the 14 listed less the one erased.
    EXPECT_EQ(leaves(), sorted);
    EXPECT_EQ(leaves(), canonicalLeaves(grid, 16));
    expectLinksMatchAdjacency();
}

TEST(QuadTree, ModifyWithTheSameWordChangesNothing) {
    rfCQuadTree tree(16, 0);
    // The new word is set | (keep & old). With keep 0 the cell simply becomes 5.
    ASSERT_TRUE(tree.modify(3, 3, 5, 0));
    const int nodes = rfCQuadTreeNode::getNumNodes();
    const int links = rfCGraphLink::getNumLinks();
    const rfCQuadTreeNode* cell = tree.getNode(3, 3);
    EXPECT_TRUE(tree.modify(3, 3, 5, 0));
    EXPECT_TRUE(tree.modify(3, 3, 1, 0xFFFFFFFFu)); // 1 | 5 == 5
    // This cell lies in a larger leaf that already holds 0. Splitting before comparing the words
    // would change the node count.
    EXPECT_TRUE(tree.modify(10, 10, 0, 0));
    EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), nodes);
    EXPECT_EQ(rfCGraphLink::getNumLinks(), links);
    // The same pointer shows that the leaf was left in place, not merged and split again into an
    // equal one.
    EXPECT_EQ(tree.getNode(3, 3), cell);
}

TEST(QuadTree, ModifyOutsideTheMapIsRefused) {
    rfCQuadTree tree(16, 0);
    // Each pair lies one step beyond a different edge; valid coordinates run from 0 to 15.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {16, 0}, {0, 16}})
        EXPECT_FALSE(tree.modify(x, y, 1, 0)) << x << "," << y;
    // The refusal comes before any split: the root is still the only node.
    EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), 1);
}

TEST(QuadTree, SettingACellBackMergesUpToTheUniformLevel) {
    rfCQuadTree tree(16, 0);
    ASSERT_TRUE(tree.modify(5, 9, 3, 0));
    EXPECT_EQ(tree.getNode(5, 9)->getSize(), 1u);
    ASSERT_TRUE(tree.modify(5, 9, 0, 0));
    EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), 1) << "every ancestor merged";
    EXPECT_EQ(rfCGraphLink::getNumLinks(), 0);

    // A quadrant of another word: the merge stops below the root.
    std::vector<uint32_t> grid(256, 0u);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            grid[size_t(x + 16 * y)] = 2;
    tree.fillTree(grid.data());
    EXPECT_EQ(leaves().size(), 4u);
    // The quadrant of size 8 splits down to 4, 2 and 1. Each split turns one leaf into four,
    // adding three, so 4 leaves become 13.
    ASSERT_TRUE(tree.modify(9, 1, 5, 0));
    EXPECT_EQ(leaves().size(), 4u + 3u * 3u);
    // Cell (9,1) gets back the 2 of its quadrant, which merges up to size 8. The other quadrants
    // hold 0, so the root must stay split.
    ASSERT_TRUE(tree.modify(9, 1, 2, 0));
    EXPECT_EQ(leaves(), canonicalLeaves(grid, 16));
    // Inner nodes count too: the root and its four leaves.
    EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), 5);
    expectLinksMatchAdjacency();
}

TEST(QuadTree, ThousandsOfRandomChangesMatchAFreshTree) {
    const int side = 64;
    // The fixed seed repeats the same changes on every run, so a failing step can be reached
    // again.
    std::mt19937 gen(1234u);
    std::vector<uint32_t> grid(size_t(side * side));
    // Blocks of a few words, so that leaves of many sizes exist.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            grid[size_t(x + side * y)] = uint32_t(((x / 16) + (y / 8)) % 3) << 4;
    rfCQuadTree tree(side, 0);
    tree.fillTree(grid.data());
    ASSERT_EQ(leaves(), canonicalLeaves(grid, side));

    // The masks replace the word, only add bits, keep the upper four bits or keep the lower four.
    // As set falls in either half, a change may leave the word as it was or make it equal to its
    // neighbours again.
    const uint32_t keeps[] = {0, 0xFFFFFFFFu, 0xF0u, 0x0Fu};
    for (int step = 1; step <= 6000; ++step) {
        // Changes cluster, so that regions split deep and merge back.
        const int cx = int(gen() % 4) * 16 + int(gen() % 16);
        const int cy = int(gen() % 8) * 8 + int(gen() % 4);
        const uint32_t set = uint32_t(gen() % 3) << (4 * (gen() % 2));
        const uint32_t keep = keeps[gen() % 4];
        ASSERT_TRUE(tree.modify(cx, cy, set, keep));
        uint32_t& word = grid[size_t(cx + side * cy)];
        // Repeats on the plain grid what modify must do to the cell, so the grid stays the
        // reference for the tree.
        word = set | (keep & word);
        // The full comparison walks the whole map, so it runs at four steps only: 1500, 3000, 4500
        // and 6000.
        if (step % 1500 == 0) {
            SCOPED_TRACE(step);
            ASSERT_EQ(leaves(), canonicalLeaves(grid, side));
            expectLinksMatchAdjacency();
        }
    }
    // Kept before the refill below, which must give the same leaves from the grid alone as the
    // 6000 single changes did.
    const std::vector<Leaf> modified = leaves();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            ASSERT_EQ(tree.getNode(x, y)->getData(), grid[size_t(x + side * y)]);
    tree.fillTree(grid.data());
    EXPECT_EQ(leaves(), modified);
    expectLinksMatchAdjacency();
}

TEST(QuadTree, RayExits) {
    rfCQuadTree tree(16, 0);
    // A square of size 4 covering x from 4 to 8 and y from 8 to 12. The test makes it itself,
    // outside the tree, and so has to remove and delete it at the end.
    rfCQuadTreeNode* node = new rfCQuadTreeNode(0, 4, 8, 4, nullptr);
    struct Case {
        float px, pz, dx, dz;
        bool ok;
        float exitX, exitZ;
        int cellX, cellZ;
    } cases[] = {
        {5, 9, 1, 0, true, 8, 9, 8, 9},        // far x side
        {5, 9.5f, -1, 0, true, 4, 9.5f, 3, 9}, // near x side
        {5, 9, 0, 1, true, 5, 12, 5, 12},      // far y side
        {5.5f, 9, 0, -1, true, 5.5f, 8, 5, 7}, // near y side
        {6, 10, 1, -1, true, 8, 8, 8, 7},      // through a corner: the y side
        {6, 10, -1, 1, true, 4, 12, 4, 12},    // through a corner: the y side
        {4, 8, 2, 1, true, 8, 10, 8, 10},      // x side first
        {4, 8, 1, 2, true, 6, 12, 6, 12},      // y side first
        {8, 12, 1, 1, true, 8, 12, 8, 12},     // from the far corner
        {3.9f, 9, 1, 0, false, 0, 0, 0, 0},    // start outside
        {5, 12.1f, 0, -1, false, 0, 0, 0, 0},  // start outside
        {5, 9, 0, 0, false, 0, 0, 0, 0},       // no direction
    };
    // The ray leaves by the side it reaches first. From (4,8) along (2,1) the x side takes 4 / 2 =
    // 2 steps and the y side 4, so the exit is (8,10). Leaving by a near side gives the cell
    // before the edge: x = 4 leads to cell 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.pz << " d " << c.dx << "," << c.dz);
        // No case expects these starting values, so an output left unwritten on success would
        // show.
        float ex = -1, ez = -1;
        int cx = -100, cz = -100;
        ASSERT_EQ(node->getNeighbour(c.px, c.pz, c.dx, c.dz, ex, ez, cx, cz), c.ok);
        if (!c.ok)
            continue;
        EXPECT_FLOAT_EQ(ex, c.exitX);
        EXPECT_FLOAT_EQ(ez, c.exitZ);
        EXPECT_EQ(cx, c.cellX);
        EXPECT_EQ(cz, c.cellZ);
    }
    node->remove();
    delete node;
}

TEST(QuadTree, SidesThatMakeNoTree) {
    // Zero and negative sides, sides that are no power of two, and 512, which is a power of two
    // and still refused.
    for (int side : {0, -4, 3, 100, 512}) {
        rfCQuadTree tree(side, 0);
        EXPECT_EQ(tree.getRoot(), nullptr) << side;
        EXPECT_EQ(tree.getNode(0, 0), nullptr);
        EXPECT_FALSE(tree.modify(0, 0, 1, 0));
        // The grid has 16 words, far fewer than a side of 100 or 512 would need, so fillTree must
        // return before it reads the cells.
        tree.fillTree(std::vector<uint32_t>(16, 1u).data());
        EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), 0);
    }
    // The smallest side that works: the root is itself a cell, so modify changes its word without
    // a split.
    rfCQuadTree one(1, 9);
    ASSERT_NE(one.getRoot(), nullptr);
    EXPECT_TRUE(one.modify(0, 0, 4, 0));
    EXPECT_EQ(one.getRoot()->getData(), 4u);
    EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), 1);
}

TEST(QuadTree, ANewTreeEmptiesTheOlderOne) {
    rfCQuadTree* older = new rfCQuadTree(8, 1);
    ASSERT_TRUE(older->modify(1, 1, 2, 0));
    // The nodes are shared by all trees, so building this one takes them from the older tree. That
    // object stays usable, but with a null root it refuses changes.
    rfCQuadTree newer(16, 3);
    EXPECT_EQ(older->getRoot(), nullptr);
    EXPECT_FALSE(older->modify(1, 1, 2, 0));
    delete older; // must leave the newer tree's nodes alone
    EXPECT_EQ(rfCQuadTreeNode::getNumNodes(), 1);
    EXPECT_EQ(newer.getNode(5, 5)->getData(), 3u);
    // The value equals the side of the newer map, 16, and not the four halvings from 16 down to 1.
    EXPECT_EQ(rfCQuadTreeNode::getMaxDepth(), 16);
}
