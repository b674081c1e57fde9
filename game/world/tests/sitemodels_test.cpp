// The site operations that make a model of the type from the model cache: the site check, the
// marking of a site and the construction place of a structure with a footprint of its own, over a
// model written by the test (a flat box 4.4 wide and 2.4 deep before the cache's scale).
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/frontend.h"
#include "tests/support/landmap.h"
#include "testutil.h"
#include "world/building.h"
#include "world/freespace.h"
#include "world/tests/combattestworld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "oxlockstep.h"

namespace {

const char kSiteModel[] =
    "scene ( mesh ( name(\"sm\") size(3,1) vertex(-2.2,0,-1.2,0,0) vertex(2.2,0,-1.2,1,0) "
    "vertex(0,1,1.2,0,1) face(0,1,2) ) )\n"
    "object ( node ( name(\"site\") parent(\"scene\") ) part ( mesh(\"sm\") ) )\n";

constexpr int kRadar = 32;
constexpr int kGun = 52;
constexpr int kSide = 64;

struct cellRange {
    int x0, z0, x1, z1;
};

class siteModels : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        oxtest::writeBytes("site.oxs", kSiteModel);
        const uint32_t id = engine->database.addModel(oxCName("site.oxs"));
        ASSERT_NE(id, uint32_t(-1));
        for (int slot : {kRadar, kGun})
            engine->modelIds[slot] = int32_t(id);
        savedGrid = engine->gridSize[0];
        engine->gridSize[0] = kSide;
        ground = std::make_unique<jxtest::landMap>(kSide);
    }
    void TearDown() override {
        ground.reset();
        engine->gridSize[0] = savedGrid;
        FrontEndTest::TearDown();
    }
    // The cells the model of the type covers at the site, turned by the heading.
    cellRange cellsOf(int type, const objpos& at, float heading = 0.0f) {
        oxCNode* m = engine->createModel(at.x, at.y, at.z, type, oxCColour(0, 0, 0, 255));
        EXPECT_NE(m, nullptr);
        if (!m)
            return {0, 0, -1, -1};
        m->setRotation(oxCVector3d(0.0f, heading, 0.0f), OX_TRANSFORM_SET);
        const oxCBox3d b = m->getGlobalBoundingBox(false);
        engine->freeModel(m, 0);
        return {int(std::floor(b.getMinX())), int(std::floor(b.getMinZ())),
                int(std::ceil(b.getMaxX())) - 1, int(std::ceil(b.getMaxZ())) - 1};
    }
    C3dEngine* engine = nullptr;
    int savedGrid = 0;
    std::unique_ptr<jxtest::landMap> ground;
};

TEST_F(siteModels, TheSiteCheckTestsTheCellsOfTheTypesModelAtTheSite) {
    const objpos site(20.5f, 0, 20.5f);
    const cellRange r = cellsOf(kRadar, site);
    ASSERT_EQ(r.x1 - r.x0 + 1, 7); // 6.6 wide, from 17.2
    ASSERT_EQ(r.z1 - r.z0 + 1, 5); // 3.6 deep, from 18.7
    EXPECT_TRUE(checkBuildingSite(kRadar, 0x1, site, 0));
    EXPECT_FALSE(checkBuildingSite(kRadar, 0x1, site, 0x1));
    // A structure on the last cell refuses the site; one just past it only with a margin.
    ground->set(r.x1, r.z1, attributeMap::kLand | attributeMap::kBlocked);
    EXPECT_FALSE(checkBuildingSite(kRadar, 0x1, site, 0));
    EXPECT_TRUE(checkBuildingSite(kRadar, 0x1, site, 0, 0));
    ground->fill(attributeMap::kLand);
    ground->set(r.x1 + 1, r.z1, attributeMap::kLand | attributeMap::kBlocked);
    EXPECT_TRUE(checkBuildingSite(kRadar, 0x1, site, 0));
    EXPECT_FALSE(checkBuildingSite(kRadar, 0x1, site, 0, 1, 1.0f));
    // A type without a model is never allowed.
    EXPECT_FALSE(checkBuildingSite(33, 0x1, site, 0));
}

TEST_F(siteModels, MarkingASiteSetsAndClearsTheStructureBitOfItsCells) {
    struct Case {
        int type;
        cellRange cells;
    } cases[] = {
        {kRadar, cellsOf(kRadar, objpos(20.5f, 0, 20.5f))},
        {kGun, {20, 20, 20, 20}}, // its one cell only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ground->fill(attributeMap::kLand);
        markBuildingSite(c.type, objpos(20.5f, 0, 20.5f), true);
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                const bool inside =
                    x >= c.cells.x0 && x <= c.cells.x1 && z >= c.cells.z0 && z <= c.cells.z1;
                EXPECT_EQ(attributeMap::getCell(x, z),
                          inside ? attributeMap::kLand | attributeMap::kBlocked
                                 : attributeMap::kLand)
                    << x << "," << z;
            }
        markBuildingSite(c.type, objpos(20.5f, 0, 20.5f), false);
        for (int z = c.cells.z0; z <= c.cells.z1; ++z)
            for (int x = c.cells.x0; x <= c.cells.x1; ++x)
                EXPECT_EQ(attributeMap::getCell(x, z), attributeMap::kLand) << x << "," << z;
    }
    // A site reaching column 0 marks nothing.
    ground->fill(attributeMap::kLand);
    markBuildingSite(kRadar, objpos(2.0f, 0, 20.5f), true);
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(attributeMap::getCell(x, z), attributeMap::kLand) << x << "," << z;
}

TEST_F(siteModels, AStructureWithAFootprintIsBuiltFromTheRingAroundItsTurnedModel) {
    player* red = cJxGamePlayers::addPlayer(1, 0, 2);
    auto builder = std::make_unique<combattest::unit>(red, 9, objpos(40, 0, 20.5f));
    for (float rotation : {0.0f, 90.0f}) {
        SCOPED_TRACE(rotation);
        // The ring just outside the turned model's cells, the cell facing the builder first.
        const cellRange r = cellsOf(kRadar, objpos(20.5f, 0, 20.5f), rotation);
        objpos site(20.5f, 0, 20.5f), out;
        ASSERT_TRUE(building::findConstructionSpaceAroundBuilding(builder.get(), kRadar, site, out,
                                                                  rotation));
        // The line toward the builder leaves the ring at (x1 + 1, 20.5): the cell above.
        EXPECT_EQ(int(out.x), r.x1 + 1);
        EXPECT_EQ(int(out.z), 21);
        EXPECT_NEAR(out.x - float(int(out.x)), 0.48f, 1e-5f);
        // The site is left where it was.
        EXPECT_EQ(site.x, 20.5f);
    }
    // A type without a model has no place.
    objpos site(20.5f, 0, 20.5f), out;
    EXPECT_FALSE(building::findConstructionSpaceAroundBuilding(builder.get(), 33, site, out, 0));
    builder.reset();
    jxtest::clearPlayersTable();
}

} // namespace
