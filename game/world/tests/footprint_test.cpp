// Every structure type's footprint through the building's constructor and destructor: which
// cells it takes on the attribute map, with which bits, and whether it gives them back.
#include "world/tests/buildingtestworld.h"

#include <string>

#include "oxlockstep.h"

namespace {

class footprints : public jxtest::buildingWorld {
  protected:
    void SetUp() override {
        buildingWorld::SetUp();
        // One model for every structure type: the hull's box, 4 x 4 cells around the position.
        for (int type = 32; type <= 70; ++type) {
            const std::string name = "plain" + std::to_string(type);
            writeModel(type, (name + ".oxs").c_str(), name.c_str(), "");
        }
    }
    uint32_t cell(int x, int z) const { return cells[size_t(z) * kSide + size_t(x)]; }
    // The cells of the rectangle carry exactly the bits among those asked about, and the ring
    // of cells round it none of them.
    void expectRect(int x0, int z0, int x1, int z1, uint32_t bits) const {
        const uint32_t asked = attributeMap::kBlocked | attributeMap::kObstacle;
        for (int z = z0 - 1; z <= z1 + 1; ++z)
            for (int x = x0 - 1; x <= x1 + 1; ++x) {
                const bool inside = x >= x0 && x <= x1 && z >= z0 && z <= z1;
                EXPECT_EQ(cell(x, z) & asked, inside ? bits : 0u) << x << "," << z;
            }
    }
};

TEST_F(footprints, EachTypeTakesItsCellsAtConstructionAndGivesThemBackOrKeepsThemAtDestruction) {
    const uint32_t both = attributeMap::kBlocked | attributeMap::kObstacle;
    for (int type = 32; type <= 70; ++type) {
        SCOPED_TRACE(type);
        const bool singleCell = type == 39 || type == 41 || type == 42 || type == 43 ||
                                type == 52 || type == 53 || type == 54;
        const bool marks = type != 41 && type != 42 && type != 43;
        const bool clears = type != 39 && type != 41 && type != 42 && type != 52 && type != 54;
        const bool bridge = type == 43;
        // The position (20.5, 30.5): the hull covers columns 18..22 and rows 28..32.
        const int x0 = singleCell ? 20 : 18, x1 = singleCell ? 20 : 22;
        const int z0 = singleCell ? 30 : 28, z1 = singleCell ? 30 : 32;

        cells.assign(cells.size(), attributeMap::kLand);
        auto* b = make(type, objpos(20.5f, 0, 30.5f), human);
        expectRect(x0, z0, x1, z1, marks ? both : 0u);
        // What another structure marked on the same cells is taken by a clearing type alike.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                setCell(x, z, both);
        ASSERT_FALSE(theObjectHandler->deleteObject(b));
        // A bridge's cells never lose the footprint bit.
        expectRect(x0, z0, x1, z1, !clears ? both : bridge ? attributeMap::kObstacle : 0u);
        EXPECT_EQ(cell(20, 30) & attributeMap::kLand, attributeMap::kLand);
    }
}

} // namespace
