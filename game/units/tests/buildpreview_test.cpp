// The construction robot's building preview on the small level through the recording context:
// the next wall post snapped all round the last post (against a computation of its own) and the
// turns limited to right angles, the wall strips with their colours and the cost estimate (and a
// strip the ground blocks), the verdict on sites (own land, another's land, beside an own tower,
// a Shipyard), the model's heading kept while the type stays, the name at the pointer, and a type
// without a model.
#include "units/buildsites.h"
#include "units/const_rob.h"
#include "units/tests/unitworld.h"

#include "catalogue/objinfo.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "ingame/placement.h"
#include "mission/errorsinks.h"
#include "players/orders.h"
#include "shell/textstrings.h"
#include "tests/support/capturesink.h"
#include "tests/support/testkeys.h"

#include "oxmap.h"
#include "oxnode.h"
#include "oxvertex.h"

#include <cmath>
#include <cstdlib>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// The game's pointer, over the ground point the test gives it.
struct groundPointer : cMouse3d {
    void getGroundPoint(objpos& out) const override { out = ground; }
    void pick(objpos& out) override { out = ground; }
    objpos ground;
};

struct colour3 {
    int r, g, b;
    bool operator==(const colour3& o) const { return r == o.r && g == o.g && b == o.b; }
};

class buildPreview : public unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        theJx.keyboard = new keysRelease();
        gamePointer = new cMouse3d();
        activePointer = &pointer;
        r = make<constRob>(red, constRob::kType, objpos(10, 0, 10));
        ASSERT_NE(r, nullptr);
        r->update();
        commandObj::selectionList.add(uint32_t(r->handleRecord.handle));
        capture = new jxtest::CaptureSink;
        gameError.addSink(capture, true);
    }
    void TearDown() override {
        gameError.removeSink(capture);
        constRob::releasePlacementGhost();
        commandObj::selectionList.count = 0;
        activePointer = nullptr;
        delete gamePointer;
        gamePointer = nullptr;
        jxtest::holdKey(kScanLeftShift, false);
        delete theJx.keyboard;
        theJx.keyboard = nullptr;
        unitWorld::TearDown();
    }
    void choose(int32_t type) {
        orderPacket build(ORDER_BUILD);
        build.value = type;
        r->orders.add(build, 0);
        r->update();
        r->orders.clear();
        ASSERT_EQ(r->buildJob, type);
    }
    // Posts clicked with shift held: the placement stays open.
    void posts(std::initializer_list<objpos> at) {
        jxtest::holdKey(kScanLeftShift, true);
        for (const objpos& p : at)
            r->addWallPost(p, 0);
    }
    // One frame's preview with the pointer over (x, z); whether it showed.
    bool preview(float x, float z) {
        pointer.ground = objpos(x, 0, z);
        jxtest::clearJournal();
        context()->log().clear();
        capture->lines.clear();
        allowed = true;
        return r->updatePlacementPreview(allowed);
    }
    objpos ghostAt() const {
        const oxCVector3d& t = constRob::ghost->getTranslation();
        return objpos(t.x, t.y, t.z);
    }
    std::vector<const oxtest::Call*> quads() const { return context()->log().all("drawQuad3d"); }
    static colour3 colourOf(const oxtest::Call* quad) {
        const oxCColour c = quad->vertices.at(0).getColour();
        return {c.getRed(), c.getGreen(), c.getBlue()};
    }
    static int alphaOf(const oxtest::Call* quad) {
        return quad->vertices.at(0).getColour().getAlpha();
    }
    // The colour of the footprint's cell (x, z) inside the cursor grid's ring.
    static colour3 cellColour(int x, int z) {
        const uint8_t* c =
            placementGrid.colours + 4 * size_t((z + 1) * placementGrid.columns + x + 1);
        return {c[0], c[1], c[2]};
    }
    double reportedCost() const {
        for (const std::string& line : capture->lines) {
            const size_t at = line.find("Cost guestimate: ");
            if (at != std::string::npos)
                return std::strtod(line.c_str() + at + 17, nullptr);
        }
        return -1.0;
    }

    groundPointer pointer;
    constRob* r = nullptr;
    jxtest::CaptureSink* capture = nullptr;
    bool allowed = false;
};

TEST_F(buildPreview, TheNextPostSnapsToTheNearestOfEightDirectionsAllRoundTheLastPost) {
    choose(kWallTower);
    const objpos last(20, 0, 20);
    posts({last});
    for (const float reach : {0.6f, 3.1f, 7.3f}) {
        for (int k = 0; k < 72; ++k) {
            // Clear of the halfway angles, where the rounding is the rule's own.
            const double degrees = 5.0 * k + 1.0;
            const double radians = degrees * M_PI / 180.0;
            const float x = last.x + reach * float(std::cos(radians));
            const float z = last.z + reach * float(std::sin(radians));
            ASSERT_TRUE(preview(x, z));
            // An eighth of a turn from +x toward +z, lengths in whole steps of two, two at least.
            const int eighth = int(std::lround(degrees / 45.0)) % 8;
            const double dx = std::fabs(x - last.x), dz = std::fabs(z - last.z);
            const double length =
                std::max(2.0, std::max(dx - std::fmod(dx, 2.0), dz - std::fmod(dz, 2.0)));
            const int sx = eighth == 0 || eighth == 1 || eighth == 7   ? 1
                           : eighth == 3 || eighth == 4 || eighth == 5 ? -1
                                                                       : 0;
            const int sz = eighth >= 1 && eighth <= 3 ? 1 : eighth >= 5 ? -1 : 0;
            const objpos at = ghostAt();
            EXPECT_FLOAT_EQ(at.x, last.x + float(sx * length)) << degrees << " at " << reach;
            EXPECT_FLOAT_EQ(at.z, last.z + float(sz * length)) << degrees << " at " << reach;
        }
    }
}

TEST_F(buildPreview, NoTurnOfTheChainIsSharperThanARightAngle) {
    choose(kWallTower);
    // The last segment runs along +x to (20, 20).
    posts({objpos(18, 0, 20), objpos(20, 0, 20)});
    const struct {
        const char* what;
        float x, z;
        float snappedX, snappedZ;
    } cases[] = {
        {"straight back goes two ahead", 15.2f, 20.1f, 22, 20},
        {"back and to +z turns square", 17.0f, 23.0f, 20, 22},
        {"back and to -z turns square", 17.0f, 17.0f, 20, 18},
        {"a right angle stays", 20.2f, 24.5f, 20, 24},
        {"ahead at 45 degrees stays", 24.1f, 24.3f, 24, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(preview(c.x, c.z));
        EXPECT_FLOAT_EQ(ghostAt().x, c.snappedX);
        EXPECT_FLOAT_EQ(ghostAt().z, c.snappedZ);
    }
}

TEST_F(buildPreview, TheWallStripsAndTheirCost) {
    const float wallCost = objectInfoTable[kWall]->getMaterialCost();
    ASSERT_GT(wallCost, 0.0f);
    choose(kWallTower);
    posts({objpos(10, 0, 20), objpos(14, 0, 20)});
    ASSERT_TRUE(preview(20.2f, 20.1f));
    ASSERT_FLOAT_EQ(ghostAt().x, 20.0f);
    // Both posts are in line with the next one: the last one's strip is the next wall, post 0's
    // a possible closing line; then the chain's own segment.
    const std::vector<const oxtest::Call*> drawn = quads();
    ASSERT_EQ(drawn.size(), 3u) << context()->log().dump();
    EXPECT_EQ(colourOf(drawn[0]), (colour3{0, 64, 255}));
    EXPECT_EQ(alphaOf(drawn[0]), 26);
    EXPECT_EQ(colourOf(drawn[1]), (colour3{0, 120, 0}));
    EXPECT_EQ(alphaOf(drawn[1]), 77);
    EXPECT_EQ(colourOf(drawn[2]), (colour3{0, 120, 0}));
    // Upright between the cells' middles, 0.3 to 0.8 above the posts.
    const auto& v = drawn[1]->vertices;
    EXPECT_FLOAT_EQ(v[0].getCoords().x, 14.5f);
    EXPECT_FLOAT_EQ(v[0].getCoords().z, 20.5f);
    EXPECT_FLOAT_EQ(v[1].getCoords().x, 20.5f);
    EXPECT_FLOAT_EQ(v[2].getCoords().y - v[1].getCoords().y, 0.5f);
    EXPECT_NEAR(v[0].getCoords().y, 0.3f, 1e-5f);
    // The next wall's 6 units and the chain's 4, each at half the wall's cost per unit.
    EXPECT_NEAR(reportedCost(), 5.0 * wallCost, 1e-3);
    // Out of line with post 0: no closing line, the next wall alone.
    ASSERT_TRUE(preview(14.2f, 26.3f));
    ASSERT_FLOAT_EQ(ghostAt().x, 14.0f);
    ASSERT_FLOAT_EQ(ghostAt().z, 26.0f);
    ASSERT_EQ(quads().size(), 2u);
    EXPECT_NEAR(reportedCost(), 5.0 * wallCost, 1e-3);
}

TEST_F(buildPreview, AStripTheGroundBlocksIsRedAndAddsNoCost) {
    const float wallCost = objectInfoTable[kWall]->getMaterialCost();
    // A ridge across the land between x = 16 and 17.
    oxCMap ground;
    ASSERT_TRUE(ground.setGridDim(kSide, false));
    for (int z = 0; z <= kSide; ++z)
        for (int x = 16; x <= 17; ++x)
            ground.setHeight(x, z, 40.0f);
    ground.preprocess();
    oxCMap* saved = engine->map;
    engine->map = &ground;
    choose(kWallTower);
    posts({objpos(10, 0, 20), objpos(14, 0, 20)});
    const bool shown = preview(20.2f, 20.1f);
    const std::vector<const oxtest::Call*> drawn = quads();
    const double cost = reportedCost();
    engine->map = saved;
    ASSERT_TRUE(shown);
    // Both lines to the next post cross the ridge; the chain's own segment is drawn untested.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(colourOf(drawn[0]), (colour3{200, 0, 0}));
    EXPECT_EQ(colourOf(drawn[1]), (colour3{200, 0, 0}));
    EXPECT_EQ(alphaOf(drawn[1]), 77);
    EXPECT_EQ(colourOf(drawn[2]), (colour3{0, 120, 0}));
    EXPECT_NEAR(cost, 2.0 * wallCost, 1e-3);
}

TEST_F(buildPreview, TheSiteIsAllowedInOwnLandOrBesideAnOwnTower) {
    make(red, kWallTower, objpos(40.5f, 0, 30.5f));
    const struct {
        const char* what;
        int32_t type;
        float x, z;
        bool allowed;
        colour3 footprint;
        size_t squares;
    } cases[] = {
        {"a Radar in own land", kRadar, 12.3f, 12.7f, true, {0, 128, 0}, 0},
        {"a Radar in blue's land", kRadar, 44.3f, 12.7f, false, {255, 255, 255}, 0},
        {"a Wall Tower on an own tower in blue's land",
         kWallTower,
         40.2f,
         30.7f,
         true,
         {0, 64, 255},
         1},
        {"a Wall Tower alone in blue's land", kWallTower, 44.2f, 30.7f, false, {255, 255, 255}, 0},
        {"a Shipyard in own land", kShipyard, 12.3f, 12.7f, false, {255, 255, 255}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        choose(c.type);
        activePointer->orderPosition = objpos();
        ASSERT_TRUE(preview(c.x, c.z));
        EXPECT_EQ(allowed, c.allowed);
        const objpos at = ghostAt();
        if (c.type == kWallTower) {
            // A tower stands in the middle of its cell.
            EXPECT_FLOAT_EQ(at.x, std::floor(c.x) + 0.5f);
            EXPECT_FLOAT_EQ(at.z, std::floor(c.z) + 0.5f);
        }
        // Where the pointer's placement goes once allowed.
        EXPECT_EQ(activePointer->orderPosition.x, c.allowed ? at.x : 0.0f);
        ASSERT_NE(placementGrid.colours, nullptr);
        if (!(c.footprint == colour3{255, 255, 255}))
            EXPECT_EQ(cellColour(0, 0), c.footprint);
        const std::vector<const oxtest::Call*> drawn = quads();
        ASSERT_EQ(drawn.size(), c.squares);
        if (c.squares) {
            // The square lies flat just above the site, 0.7 each way.
            EXPECT_EQ(colourOf(drawn[0]), (colour3{0, 64, 255}));
            EXPECT_FLOAT_EQ(drawn[0]->vertices[0].getCoords().x, at.x - 0.7f);
            EXPECT_FLOAT_EQ(drawn[0]->vertices[2].getCoords().z, at.z + 0.7f);
            EXPECT_FLOAT_EQ(drawn[0]->vertices[0].getCoords().y, at.y + 0.01f);
        }
    }
}

TEST_F(buildPreview, TheModelKeepsThePlayersHeadingWhileTheTypeStays) {
    choose(kRadar);
    ASSERT_TRUE(preview(12.3f, 12.7f));
    oxCNode* model = constRob::ghost;
    ASSERT_NE(model, nullptr);
    // The player turns the building (the pointer turns the preview's heading).
    constRob::ghostRotation = oxCVector3d(0.0f, 90.0f, 0.0f);
    ASSERT_TRUE(preview(14.3f, 16.7f));
    EXPECT_EQ(constRob::ghost, model);
    EXPECT_FLOAT_EQ(constRob::ghost->getRotation().y, 90.0f);
    EXPECT_FLOAT_EQ(ghostAt().x, 14.3f);
    EXPECT_FALSE(constRob::ghost->getOptions() & OX_NODE_HIDDEN);
    // Hidden while the game is paused.
    GAME_STATE = GAME_PAUSED;
    ASSERT_TRUE(preview(14.3f, 16.7f));
    EXPECT_TRUE(constRob::ghost->getOptions() & OX_NODE_HIDDEN);
    GAME_STATE = GAME_RUNNING;
    // Another type is another model, with its own heading.
    choose(kFactory);
    ASSERT_TRUE(preview(14.3f, 16.7f));
    EXPECT_EQ(constRob::ghostType, kFactory);
    EXPECT_FLOAT_EQ(constRob::ghost->getRotation().y, 0.0f);
}

TEST_F(buildPreview, TheNameShowsAtThePointerWithThePlacementCursor) {
    bool untouched = true;
    EXPECT_FALSE(r->updatePlacementPreview(untouched));
    EXPECT_TRUE(untouched);
    cMousep::pointerX = 120.0f;
    cMousep::pointerY = 200.0f;
    const struct {
        const char* what;
        int32_t type;
        bool modelled;
    } cases[] = {{"a Radar", kRadar, true},
                 // A type the level has no model of shows its name and allows nothing.
                 {"a type without a model", 34, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        choose(c.type);
        const int32_t texts = screenTextCount;
        ASSERT_TRUE(preview(12.3f, 12.7f));
        EXPECT_EQ(allowed, c.modelled);
        ASSERT_EQ(screenTextCount, texts + 1);
        const screenText& shown = screenTexts[texts];
        EXPECT_STREQ(shown.text, getString(objectInfoTable[c.type]->getTextString()));
        EXPECT_EQ(shown.x, 120);
        EXPECT_EQ(shown.y, 200);
        // The pointer is in the placement mode and shows no site booked for the robot.
        EXPECT_TRUE(cMouse3d::isPlacementMode());
        for (const auto& site : gamePointer->getSites())
            EXPECT_NE(site.robotHandle, r->handleRecord.handle);
        if (c.modelled) {
            // The cursor's cells: the model's footprint and a ring of one cell.
            const buildSites::cellBox site = buildSites::footprintOf(constRob::ghost, c.type);
            EXPECT_EQ(placementGrid.columns, int(site.x1 - site.x0) + 2);
            EXPECT_EQ(placementGrid.rows, int(site.z1 - site.z0) + 2);
        }
    }
}

} // namespace
