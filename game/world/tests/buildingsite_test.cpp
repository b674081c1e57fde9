// Building sites: the site test over small attribute maps, the construction cursor's colours, the
// computer players' site search, a building's own footprint, and where a robot stands to build
// or repair.
#include "catalogue/objinfo.h"
#include "ingame/placement.h"
#include "players/territory.h"
#include "world/building.h"
#include "world/freespace.h"
#include "world/tests/sitetestworld.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using namespace sitetest;

constexpr uint32_t kLand = attributeMap::kLand;
constexpr uint32_t kWater = attributeMap::kWater;
constexpr uint32_t kBlocked = attributeMap::kBlocked;
constexpr uint32_t kObstacle = attributeMap::kObstacle;
// These are object type numbers. kRadar is the plain case whose site is read from the model's own
// box; kWallTower and kAntiTankGun belong to the types measured by the block around one cell, so
// swapping them changes which cells a test covers.
constexpr int kRadar = 32;
constexpr int kBridge = 43;
constexpr int kWallTower = 39;
constexpr int kAntiTankGun = 52;
constexpr int kRobot = 9;

// A 5 x 5 cell box centred on the cell (cx, cz).
std::unique_ptr<boxModel> fiveByFive(int cx, int cz) {
    // The half cell puts the box on cell borders: for cx = 10 it runs from 8.0 to 13.0, so the
    // site holds columns 8 to 12. Columns and rows 8 and 12 are its border, 9 to 11 its inner
    // cells.
    return std::make_unique<boxModel>(kRadar, oxCBox3d(-2.5f, 0.0f, -2.5f, 2.5f, 1.0f, 2.5f),
                                      float(cx) + 0.5f, float(cz) + 0.5f);
}

class sites : public siteWorld {};

TEST_F(sites, ASiteIsClearWhenEveryCellPassesItsTerrainTests) {
    // The words a test puts on one cell.
    enum word { none, water, class255, structure, noStructure };
    // Indexed by the enum above, so both must keep the same order. Word 0 has no terrain bit at
    // all and is the class 255 of the cases, which only bit 31 of the masks can allow or forbid.
    // The 0x10 bit closes a cell even when the structure check is off.
    const uint32_t words[] = {kLand, kWater, 0, kLand | kBlocked, kLand | 0x10};
    struct Case {
        const char* what;
        int cx, cz; // the 5 x 5 site's centre cell
        // A case that changes no word or slope names cell (0, 0), where writing plain land or
        // slope 0 alters nothing.
        int wx, wz;
        word w;
        int sx, sz, slope; // slope units of one cell
        // A cell needs a terrain bit in allowed and none in forbidden; forbidden wins when both
        // hold the bit, as the land case with 0x1 in each shows.
        uint32_t allowed, forbidden;
        int check;
        // The margin widens the box on each side before the cells are taken: with 1.0 the site at
        // 10 covers columns 7 to 13 instead of 8 to 12, and so meets the structure in column 7.
        float margin;
        bool clear;
    } cases[] = {
        {"flat land", 10, 10, 0, 0, none, 0, 0, 0, 0x1, 0, 1, 0.0f, true},
        {"a border cell at 45 degrees", 10, 10, 0, 0, none, 8, 10, 127, 0x1, 0, 1, 0.0f, true},
        {"a border cell steeper", 10, 10, 0, 0, none, 8, 10, 128, 0x1, 0, 1, 0.0f, false},
        {"an inner cell at 10 degrees", 10, 10, 0, 0, none, 9, 10, 28, 0x1, 0, 1, 0.0f, true},
        {"an inner cell steeper", 10, 10, 0, 0, none, 9, 10, 29, 0x1, 0, 1, 0.0f, false},
        {"water where land is asked", 10, 10, 10, 10, water, 0, 0, 0, 0x1, 0, 1, 0.0f, false},
        {"water allowed", 10, 10, 10, 10, water, 0, 0, 0, 0x3, 0, 1, 0.0f, true},
        {"land forbidden", 10, 10, 0, 0, none, 0, 0, 0, 0x1, 0x1, 1, 0.0f, false},
        {"class 255 without bit 31", 10, 10, 10, 10, class255, 0, 0, 0, 0x3, 0, 1, 0.0f, false},
        {"class 255 with bit 31", 10, 10, 10, 10, class255, 0, 0, 0, 0x80000001, 0, 1, 0.0f, true},
        {"class 255 forbidden", 10, 10, 10, 10, class255, 0, 0, 0, 0x80000001, 0x80000000, 1, 0.0f,
         false},
        {"a structure", 10, 10, 12, 12, structure, 0, 0, 0, 0x1, 0, 1, 0.0f, false},
        {"a structure, not tested", 10, 10, 12, 12, structure, 0, 0, 0, 0x1, 0, 0, 0.0f, true},
        {"no structure may stand", 10, 10, 12, 12, noStructure, 0, 0, 0, 0x1, 0, 0, 0.0f, false},
        {"a structure just outside", 10, 10, 7, 10, structure, 0, 0, 0, 0x1, 0, 1, 0.0f, true},
        {"the margin takes it in", 10, 10, 7, 10, structure, 0, 0, 0, 0x1, 0, 1, 1.0f, false},
        {"column 0", 2, 10, 0, 0, none, 0, 0, 0, 0x1, 0, 1, 0.0f, false},
        {"row 0", 10, 2, 0, 0, none, 0, 0, 0, 0x1, 0, 1, 0.0f, false},
        {"one column short of the extent", 60, 10, 0, 0, none, 0, 0, 0, 0x1, 0, 1, 0.0f, true},
        {"reaching the extent", 61, 10, 0, 0, none, 0, 0, 0, 0x1, 0, 1, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cells.assign(cells.size(), kLand);
        // Slopes live in a static grid apart from the cell words, so resetting the words alone
        // would carry a steep cell into the next case.
        std::memset(attributeMap::secondaryGrid, 0, sizeof attributeMap::secondaryGrid);
        setCell(c.wx, c.wz, words[c.w]);
        setSlope(c.sx, c.sz, c.slope);
        EXPECT_EQ(
            siteIsClear(fiveByFive(c.cx, c.cz).get(), c.allowed, c.forbidden, c.check, c.margin),
            c.clear);
    }
    EXPECT_FALSE(siteIsClear(nullptr, 0x1, 0, 1, 0.0f));
}

// The position (20.7, 20.2) only picks its cell, (20, 20), and the block is columns and rows 19 to
// 21. The model's box would reach from about 14 to 26 and take in far more.
TEST_F(sites, TheWallTowerAndTheGunsAreTestedOverTheThreeByThreeBlockAroundTheirCell) {
    for (int type : {kWallTower, 52, 53, 54}) {
        SCOPED_TRACE(type);
        // The model's own box is far larger; only the block around cell (20, 20) counts.
        boxModel m(type, oxCBox3d(-6, 0, -6, 6, 1, 6), 20.7f, 20.2f);
        cells.assign(cells.size(), kLand);
        // Column 22 lies inside the model's box but one past the block, so the site stays clear;
        // the next structure, on the block's corner (21, 21), closes it.
        setCell(22, 20, kLand | kBlocked);
        EXPECT_TRUE(siteIsClear(&m, 0x1, 0, 1, 0.0f));
        setCell(21, 21, kLand | kBlocked);
        EXPECT_FALSE(siteIsClear(&m, 0x1, 0, 1, 0.0f));
        // A border cell of the block may be steep, the centre may not.
        cells.assign(cells.size(), kLand);
        // 120 is under the border limit of 127 but far over the inner limit of 28. The block has a
        // single inner cell, its centre, so 40 there is enough to fail the site.
        setSlope(19, 19, 120);
        EXPECT_TRUE(siteIsClear(&m, 0x1, 0, 1, 0.0f));
        setSlope(20, 20, 40);
        EXPECT_FALSE(siteIsClear(&m, 0x1, 0, 1, 0.0f));
        // The start of the loop resets only the cell words. Without this the steep centre would
        // fail the next type's first check.
        std::memset(attributeMap::secondaryGrid, 0, sizeof attributeMap::secondaryGrid);
    }
}

// Gives the cursor a 3 x 3 colour array filled with 0xAB, a value none of the expected colours
// uses, so a byte that was never written can be told from one that was.
class preview : public siteWorld {
  public:
    void SetUp() override {
        siteWorld::SetUp();
        colours.assign(9 * 4, 0xAB);
        placementGrid.rows = 3;
        placementGrid.columns = 3;
        // The grid keeps a bare pointer into the vector, so colours must not be resized while a
        // test uses it.
        placementGrid.colours = colours.data();
    }
    // Four bytes a cell, red, green, blue, alpha: cell 4, the centre of the 3 x 3 block, starts at
    // byte 16.
    std::array<uint8_t, 4> colourOf(int cellIndex) const {
        const size_t i = size_t(cellIndex) * 4;
        return {colours[i], colours[i + 1], colours[i + 2], colours[i + 3]};
    }
    std::vector<uint8_t> colours;
};

TEST_F(preview, EachCellIsColouredByItsTestsItsObjectsAndItsTerritory) {
    boxModel gun(kAntiTankGun, oxCBox3d(-0.4f, 0, -0.4f, 0.4f, 1, 0.4f), 20.5f, 20.5f);
    setCell(19, 19, kWater); // the first cell, a border cell, fails
    setSlope(20, 20, 29);    // the centre fails its 10 degrees
    // One entry a cell, in the order of the colour array; 0 means that an object stands there.
    const uint8_t free[9] = {1, 1, 1, 1, 1, 0, 1, 1, 1};
    // The result counts only cells that fail their terrain tests: the water and the steep centre
    // make 2. Cell 5, taken by an object, turns red but is not counted.
    EXPECT_EQ(placementPreview(&gun, 0x1, 0, 1, 0.0f, free, true, red), 2);
    // The origin is the low corner of the block around cell (20, 20), one cell down on each axis.
    EXPECT_EQ(placementGrid.originX, 19.0f);
    EXPECT_EQ(placementGrid.originZ, 19.0f);
    using rgba = std::array<uint8_t, 4>;
    EXPECT_EQ(colourOf(0), (rgba{255, 0, 0, 128})); // border, failed
    EXPECT_EQ(colourOf(1), (rgba{0, 255, 0, 128})); // border, good
    EXPECT_EQ(colourOf(4), (rgba{128, 0, 0, 128})); // inner, failed
    EXPECT_EQ(colourOf(5), (rgba{255, 0, 0, 128})); // border, an object stands there
    // With the centre level again only the water cell fails, so the count falls to 1.
    setSlope(20, 20, 0);
    const uint8_t allFree[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(placementPreview(&gun, 0x1, 0, 1, 0.0f, allFree, true, red), 1);
    EXPECT_EQ(colourOf(4), (rgba{0, 128, 0, 128})); // inner, good
    // An object on the inner cell raises its alpha from 128 to 196 as well as turning it red; a
    // border cell in the same state keeps 128.
    const uint8_t centreTaken[9] = {1, 1, 1, 1, 0, 1, 1, 1, 1};
    placementPreview(&gun, 0x1, 0, 1, 0.0f, centreTaken, true, red);
    EXPECT_EQ(colourOf(4), (rgba{128, 0, 0, 196})); // inner, an object stands there
    // Territory asked for and owned by nobody: every good cell turns red.
    EXPECT_EQ(placementPreview(&gun, 0x1, 0, 1, 0.0f, allFree, false, red), 1);
    EXPECT_EQ(colourOf(1), (rgba{255, 0, 0, 128}));
    EXPECT_EQ(colourOf(4), (rgba{128, 0, 0, 196}));
}

TEST_F(preview, ASiteOffTheMapColoursNothingAndNoCellPastTheArrayIsWritten) {
    const uint8_t free[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    boxModel offMap(kAntiTankGun, oxCBox3d(-0.4f, 0, -0.4f, 0.4f, 1, 0.4f), 0.5f, 20.5f);
    // The block around cell (0, 20) would hold columns -1 to 1, so this water lies in it. The
    // answer is still 0, which shows that a block leaving the map is given up before its cells are
    // counted.
    setCell(1, 20, kWater);
    EXPECT_EQ(placementPreview(&offMap, 0x1, 0, 1, 0.0f, free, true, red), 0);
    EXPECT_EQ(colours, std::vector<uint8_t>(9 * 4, 0xAB));
    // An array of two cells: the other seven are tested and counted, not written.
    placementGrid.rows = 1;
    placementGrid.columns = 2;
    boxModel gun(kAntiTankGun, oxCBox3d(-0.4f, 0, -0.4f, 0.4f, 1, 0.4f), 20.5f, 20.5f);
    // This is the ninth cell of the block, past the two the array holds, so a count of 1 proves it
    // was tested although it has no colour to write.
    setCell(21, 21, kWater);
    EXPECT_EQ(placementPreview(&gun, 0x1, 0, 1, 0.0f, free, true, red), 1);
    // The two cells that may be written take the first 8 bytes; the seven after them must still
    // hold the filler.
    EXPECT_EQ(std::vector<uint8_t>(colours.begin() + 8, colours.end()),
              std::vector<uint8_t>(7 * 4, 0xAB));
}

// ---- The computer players' site search ----

class aiSites : public siteWorld {
  public:
    // The territory is not handed to the search, which finds it through the territories' own list;
    // the same list is what deleteAll empties.
    void SetUp() override {
        siteWorld::SetUp();
        // One territory over the whole map, so that a moved site stays in it.
        new territory(objpos(0, 0, 0), objpos(64, 0, 64));
    }
    // A 3 x 3 site at cell (10, 10).
    boxModel model{kRadar, oxCBox3d(-1.5f, 0, -1.5f, 1.5f, 1, 1.5f), 10.5f, 10.5f};
};

// The site covers columns and rows 9 to 11 around its centre cell (10, 10). A closed side is made
// up for on the opposite one: with column 9 blocked the site becomes columns 10 to 12 and the
// position moves by 1. When two opposite sides are closed there is no room for three cells in that
// direction and the search fails.
TEST_F(aiSites, TheSiteGrowsFromItsCentreAndMovesWhereTheCellsPass) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> blocked;
        // The search holds border cells to the inner limit of 28, stricter than the site test's
        // 127: 43 closes a column and moves the site, 28 leaves it in place.
        int steep; // slope units of the blocked cells instead of the structure bit; 0: bit
        bool found;
        float dx, dz; // the move of the position
    } cases[] = {
        {"all clear", {}, 0, true, 0, 0},
        {"the centre fails", {{10, 10}}, 0, false, 0, 0},
        {"the left column fails: one to the right", {{9, 9}, {9, 10}, {9, 11}}, 0, true, 1, 0},
        {"the row below fails: one up", {{9, 9}, {10, 9}, {11, 9}}, 0, true, 0, 1},
        {"left and below: up and right",
         {{9, 9}, {9, 10}, {9, 11}, {10, 9}, {11, 9}},
         0,
         true,
         1,
         1},
        {"above and below both closed", {{10, 11}, {10, 9}}, 0, false, 0, 0},
        {"left and right both closed", {{9, 10}, {11, 10}}, 0, false, 0, 0},
        // A border slope that the site test allows still closes a side here.
        {"a 15 degree column", {{9, 9}, {9, 10}, {9, 11}}, 43, true, 1, 0},
        {"a 10 degree column", {{9, 9}, {9, 10}, {9, 11}}, 28, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cells.assign(cells.size(), kLand);
        std::memset(attributeMap::secondaryGrid, 0, sizeof attributeMap::secondaryGrid);
        for (auto [x, z] : c.blocked) {
            if (c.steep)
                setSlope(x, z, c.steep);
            else
                setCell(x, z, kLand | kBlocked);
        }
        // The position is both input and result, so each case needs a fresh one. The height must
        // come back untouched, and a failed search must leave x and z as they were, which is why
        // failing cases expect a move of 0.
        objpos at(10.5f, 2.0f, 10.5f);
        EXPECT_EQ(findAiBuildingSite(&model, at, kRadar, 0x1, 0, 1, 0.0f), c.found);
        EXPECT_EQ(at.x, 10.5f + c.dx);
        EXPECT_EQ(at.y, 2.0f);
        EXPECT_EQ(at.z, 10.5f + c.dz);
    }
    // The same slope that closed a side for the search passes the plain site test, because (9, 10)
    // is a border cell of the site.
    setSlope(9, 10, 43);
    EXPECT_TRUE(siteIsClear(&model, 0x1, 0, 1, 0.0f));
}

TEST_F(aiSites, AMovedSiteMustStayInTheTerritoryOfTheSameOrAFriendlyOwner) {
    // The territory made in SetUp covers the whole map and would hold both the old and the new
    // position, so it has to go before the two halves are made.
    territory::deleteAll(true);
    auto* home = new territory(objpos(0, 0, 0), objpos(11, 0, 64));
    auto* next = new territory(objpos(11, 0, 0), objpos(64, 0, 64));
    // The left column fails: the site moves one to the right, to x = 11.5, into the next one.
    for (int z = 9; z <= 11; ++z)
        setCell(9, z, kLand | kBlocked);
    struct Case {
        const char* what;
        player* homeOwner;
        player* nextOwner;
        bool nextExists;
        bool found;
    } cases[] = {
        {"both neutral", nullptr, nullptr, true, true},
        {"another owner", red, blue, true, false},
        {"the same owner", red, red, true, true},
        {"no territory there", red, red, false, false},
    };
    // Owners carry over from case to case, since a null owner is skipped rather than set. The
    // neutral case must therefore stay first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.homeOwner)
            home->setOwner(c.homeOwner, false);
        if (c.nextOwner)
            next->setOwner(c.nextOwner, false);
        // Moving the corner to x = 40 leaves 11.5 in no territory at all, and the move is then
        // refused even though both territories have the same owner.
        next->setCorners(c.nextExists ? objpos(11, 0, 0) : objpos(40, 0, 0), objpos(64, 0, 64));
        objpos at(10.5f, 0, 10.5f);
        EXPECT_EQ(findAiBuildingSite(&model, at, kRadar, 0x1, 0, 1, 0.0f), c.found);
        EXPECT_EQ(at.x, c.found ? 11.5f : 10.5f);
    }
}

// Every site the search answers is made of passing cells and holds the first centre cell.
TEST_F(aiSites, AFoundSiteHoldsOnlyPassingCellsAndTheCentre) {
    // A fixed seed makes the same 300 maps on every run, so a trial number in a failure can be
    // reproduced.
    std::mt19937 draw(20261214);
    // An even width has no middle column; the search takes the lower of the two middle ones, so of
    // columns 18 to 21 the centre is 19.
    boxModel wide(kRadar, oxCBox3d(-2.0f, 0, -1.5f, 2.0f, 1, 1.5f), 20.0f, 20.5f);
    const int W = 4, H = 3;
    int found = 0;
    for (int trial = 0; trial < 300; ++trial) {
        cells.assign(cells.size(), kLand);
        std::memset(attributeMap::secondaryGrid, 0, sizeof attributeMap::secondaryGrid);
        // The disturbed square covers every place a 4 x 3 site holding cell (19, 20) can take:
        // columns 16 to 22 and rows 18 to 22.
        for (int z = 14; z <= 26; ++z)
            for (int x = 14; x <= 26; ++x) {
                if (draw() % 6 == 0)
                    setCell(x, z, kLand | kBlocked);
                // Slopes run from 20 to 49, on both sides of the limit of 28, so some of the
                // raised cells must still be accepted.
                if (draw() % 8 == 0)
                    setSlope(x, z, 20 + int(draw() % 30));
            }
        // The site's cells: columns 18..21, rows 19..21; its centre cell (19, 20).
        objpos at(20.0f, 0, 20.5f);
        if (!findAiBuildingSite(&wide, at, kRadar, 0x1, 0, 1, 0.0f))
            continue;
        ++found;
        // Sites move by whole cells, so the difference is exact and the cast loses nothing. A
        // result of x = 21 gives x0 = 19 and columns 19 to 22, which still hold the centre column.
        const int x0 = 18 + int(at.x - 20.0f), z0 = 19 + int(at.z - 20.5f);
        EXPECT_TRUE(19 >= x0 && 19 < x0 + W && 20 >= z0 && 20 < z0 + H) << trial;
        for (int z = z0; z < z0 + H; ++z)
            for (int x = x0; x < x0 + W; ++x) {
                EXPECT_EQ(cell(x, z) & kBlocked, 0u) << trial << " " << x << "," << z;
                EXPECT_LE(attributeMap::getSecondary(x, z) & 0xFF, 28) << trial;
            }
    }
    // Guards the checks above against passing on nothing: if nearly every search failed, the loop
    // would have examined no site.
    EXPECT_GT(found, 20);
}

// ---- A building's own footprint ----

class testBuilding : public building {
  public:
    // The building is made at the default position; the tests assign its footprint directly
    // instead of deriving it from a model.
    testBuilding(player* owner, int type) : building(type, objpos(), owner) {}
};

TEST_F(sites, AFootprintMarksItsCellsAndABridgeNeverTakesTheFootprintBit) {
    struct Case {
        const char* what;
        int type;
        // An upper edge on a cell border takes no further cell, a part of a cell counts whole: 10
        // to 12 gives columns 10 and 11, 10 to 12.5 gives rows 10 to 12, six cells in all.
        oxCBox3d box;
        uint32_t marked; // the bits a cell of the footprint gains
        int cellsMarked;
    } cases[] = {
        {"a radar", kRadar, oxCBox3d(10, 0, 10, 12, 1, 12.5f), kBlocked | kObstacle, 6},
        {"a bridge", kBridge, oxCBox3d(10, 0, 10, 12, 1, 12.5f), kBlocked, 6},
        {"touching column 0", kRadar, oxCBox3d(0, 0, 10, 2, 1, 12), 0, 0},
        {"reaching the extent", kRadar, oxCBox3d(62, 0, 10, 64, 1, 12), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra 0x4 bit stands for whatever else a cell holds; it must survive both marking
        // and clearing. A footprint that touches the map's edge marks no cell, not even its inner
        // ones.
        cells.assign(cells.size(), kLand | 0x4);
        testBuilding b(red, c.type);
        b.footprint = c.box;
        b.updateMapFootprint(true, c.type);
        int marked = 0;
        for (int z = 0; z < formationtest::kSide; ++z)
            for (int x = 0; x < formationtest::kSide; ++x)
                if (cell(x, z) != (kLand | 0x4)) {
                    EXPECT_EQ(cell(x, z), kLand | 0x4 | c.marked) << x << "," << z;
                    EXPECT_TRUE(x >= 10 && x <= 11 && z >= 10 && z <= 12) << x << "," << z;
                    ++marked;
                }
        EXPECT_EQ(marked, c.cellsMarked);
        b.updateMapFootprint(false, c.type);
        EXPECT_EQ(cells, std::vector<uint32_t>(cells.size(), kLand | 0x4));
    }
    // A bridge clearing its cells leaves the footprint bit of what stands under it.
    testBuilding bridge(red, kBridge);
    bridge.footprint = oxCBox3d(10, 0, 10, 11, 1, 11);
    // The cell has both bits, as if another building marked it. The bridge takes back only
    // kBlocked, the one bit it would itself have set.
    setCell(10, 10, kLand | kBlocked | kObstacle);
    bridge.updateMapFootprint(false, kBridge);
    EXPECT_EQ(cell(10, 10), kLand | kObstacle);
}

// ---- Where a robot stands ----

class robot : public combattest::unit {
  public:
    robot(player* owner, objpos at) : unit(owner, kRobot, at) {}
    int getWallPostType() override { return wallPostType; }
    void getWallStart(objpos& out) override { out = wallStart; }
    // The call is only recorded and wallStart stays as the test set it, so one search cannot
    // change the input of the next.
    void setWallStart(const objpos& p) override { setTo.push_back(p); }
    int wallPostType = 0;
    objpos wallStart;
    std::vector<objpos> setTo;
};

class places : public siteWorld {
  public:
    void SetUp() override {
        siteWorld::SetUp();
        savedSize = objectInfoTable[kRobot]->size;
        // The catalogue record is shared by everything in the process, so the old size is kept and
        // put back in TearDown. The stand places in the tests lie 1.5 from the site because of
        // this size.
        objectInfoTable[kRobot]->size = objsize(1.0f, 1.0f, 0.6f); // half extents 1.5
    }
    void TearDown() override {
        // The robots refer to players of the base world, so they are destroyed before that world
        // is taken down.
        robots.clear();
        objectInfoTable[kRobot]->size = savedSize;
        siteWorld::TearDown();
    }
    // The vector owns the robot. The returned pointer stays good when the vector grows, since only
    // the owning pointers move.
    robot* robotAt(objpos at) {
        robots.push_back(std::make_unique<robot>(red, at));
        return robots.back().get();
    }
    objsize savedSize;
    std::vector<std::unique_ptr<robot>> robots;
};

// Sides are numbered from +z through +x in eighths of a turn. From the builder's side 2 the search
// goes 1 up, 1 down, 2 up, 2 down and so on, ending at the opposite side, 6.
TEST_F(places, ABuilderOfASingleCellStructureTriesItsOwnSideFirstThenTheNeighbours) {
    // The site (20.3, 20.7), the builder east of it: side 2 (+x) first, then 3, 1, 4, 0, 5, 7, 6.
    const objpos tries[8] = {{21.8f, 0, 20.7f}, {21.8f, 0, 19.2f}, {21.8f, 0, 22.2f},
                             {20.3f, 0, 19.2f}, {20.3f, 0, 22.2f}, {18.8f, 0, 19.2f},
                             {18.8f, 0, 22.2f}, {18.8f, 0, 20.7f}};
    robot* builder = robotAt(objpos(30, 0, 20.7f));
    for (int blocked = 0; blocked <= 8; ++blocked) {
        SCOPED_TRACE(blocked);
        cells.assign(cells.size(), kLand);
        // Blocks the first places in the expected order, so the search has to answer the next one;
        // with all eight blocked it must fail.
        for (int i = 0; i < blocked; ++i)
            setCell(int(tries[i].x), int(tries[i].z), kLand | kBlocked);
        // Places are measured from the site as given, 20.3 + 1.5 = 21.8, but the call then snaps
        // the site to 20.5, even when it fails. Each round therefore starts from a new one.
        objpos site(20.3f, 0, 20.7f), out;
        const bool found =
            building::findConstructionSpaceAroundBuilding(builder, kAntiTankGun, site, out, 0.0f);
        EXPECT_EQ(found, blocked < 8);
        if (found) {
            EXPECT_FLOAT_EQ(out.x, tries[blocked].x);
            EXPECT_FLOAT_EQ(out.z, tries[blocked].z);
        }
        // The caller's site goes to its cell's centre.
        EXPECT_EQ(site.x, 20.5f);
        EXPECT_EQ(site.z, 20.5f);
    }
    // A gun leaves no trace in the builder; reporting its place as a wall start is peculiar to the
    // wall tower.
    EXPECT_TRUE(builder->setTo.empty());
    objpos site(20.3f, 0, 20.7f), out;
    EXPECT_FALSE(building::findConstructionSpaceAroundBuilding(nullptr, 52, site, out, 0.0f));
}

TEST_F(places, AWallTowerIsBuiltFromTheSideAwayFromTheWallStart) {
    cells.assign(cells.size(), kLand);
    robot* builder = robotAt(objpos(30, 0, 20.7f));
    objpos site(20.3f, 0, 20.7f), out;
    // Without a wall under way the tower is like a gun, and its place becomes the wall start.
    ASSERT_TRUE(building::findConstructionSpaceAroundBuilding(builder, kWallTower, site, out, 0));
    EXPECT_FLOAT_EQ(out.x, 21.8f);
    ASSERT_EQ(builder->setTo.size(), 1u);
    EXPECT_FLOAT_EQ(builder->setTo[0].x, 21.8f);
    // A wall started north of the site (side 0): the robot stands south (side 4).
    builder->wallPostType = 2;
    builder->wallStart = objpos(20.3f, 0, 30);
    // The call before moved the site to its cell's centre; without the reset the robot would stand
    // at x = 20.5 instead of 20.3.
    site = objpos(20.3f, 0, 20.7f);
    ASSERT_TRUE(building::findConstructionSpaceAroundBuilding(builder, kWallTower, site, out, 0));
    EXPECT_FLOAT_EQ(out.x, 20.3f);
    EXPECT_FLOAT_EQ(out.z, 19.2f);
    ASSERT_EQ(builder->setTo.size(), 2u);
    EXPECT_FLOAT_EQ(builder->setTo[1].z, 19.2f);
}

// The ring around a model whose box covers cells 19..21: cells 18..22, sixteen of them, from the
// bottom-left corner counter-clockwise.
class ring : public places {
  public:
    boxModel model{kRadar, oxCBox3d(-1, 0, -1, 1, 1, 1), 20.5f, 20.5f};
    const objpos near{20.5f, 0, 20.5f};
    static std::pair<int, int> cellOf(const objpos& p) { return {int(p.x), int(p.z)}; }
};

// Counting the ring from (18, 18) as 0, a mover below starts at 3, (21, 18), and goes on with 4,
// 2, 5, 1. From the right it starts at 7 and goes 8, 6, 9, 5. The count wraps: from corner 0 the
// third try is 15, (18, 19).
TEST_F(ring, TheCellFacingTheMoverIsTriedFirstThenItsNeighboursAlternately) {
    struct Case {
        const char* what;
        objpos mover;
        std::vector<std::pair<int, int>> order; // the cells in the order they are tried
    } cases[] = {
        {"below", {20.5f, 0, 10}, {{21, 18}, {22, 18}, {20, 18}, {22, 19}, {19, 18}}},
        {"to the right", {40, 0, 20.5f}, {{22, 21}, {22, 22}, {22, 20}, {21, 22}, {22, 19}}},
        {"above and to the left", {10, 0, 40}, {{20, 22}, {19, 22}, {21, 22}, {18, 22}}},
        {"to the left, level", {5, 0, 20.5f}, {{18, 21}, {18, 20}, {18, 22}}},
        {"at the model: the bottom-left corner", {20.5f, 0, 20.5f}, {{18, 18}, {19, 18}, {18, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        robot* mover = robotAt(c.mover);
        cells.assign(cells.size(), kLand);
        for (const auto& [x, z] : c.order) {
            objpos out;
            ASSERT_TRUE(findSpaceAroundNode(&model, mover, near, out));
            EXPECT_EQ(cellOf(out), std::make_pair(x, z));
            // The answer is a little off the middle of the cell, by 0.02 on each axis, in opposite
            // directions.
            EXPECT_FLOAT_EQ(out.x, float(x) + 0.48f);
            EXPECT_FLOAT_EQ(out.z, float(z) + 0.52f);
            // Closing the cell just answered makes the same call give the next one, which brings
            // the order out one step at a time.
            setCell(x, z, kLand | kBlocked);
        }
    }
}

TEST_F(ring, EveryRingCellIsTriedOnceAndARobotAtWorkKeepsItsCell) {
    robot* mover = robotAt(objpos(20.5f, 0, 10));
    // Only the cell opposite the mover is free: it is found after all the others.
    cells.assign(cells.size(), kLand | kBlocked);
    setCell(20, 22, kLand);
    objpos out;
    ASSERT_TRUE(findSpaceAroundNode(&model, mover, near, out));
    EXPECT_EQ(cellOf(out), std::make_pair(20, 22));
    setCell(20, 22, kLand | kBlocked);
    EXPECT_FALSE(findSpaceAroundNode(&model, mover, near, out));
    EXPECT_FALSE(findSpaceAroundNode(nullptr, mover, near, out));

    cells.assign(cells.size(), kLand);
    // This is the exact place the search would answer for cell (21, 18), the mover's first choice.
    robot* other = robotAt(objpos(21.48f, 0, 18.52f));
    struct Case {
        uint16_t state, pending;
        bool keeps;
    } cases[] = {
        {GS_STAND, 0, true},        {GS_WALK, 0, false},        {GS_WAIT_FOR_PATH, 0, false},
        {GS_STAND, GS_WALK, false}, {GS_BUILD, GS_STAND, true},
    };
    // Standing or building keeps the cell and sends the mover on to (22, 18); walking or waiting
    // for a path gives it up. A pending walk counts as leaving although the robot still stands,
    // and a pending stand does not free the cell of one that builds.
    for (const Case& c : cases) {
        other->state = c.state;
        other->pendingState = c.pending;
        ASSERT_TRUE(findSpaceAroundNode(&model, mover, near, out));
        EXPECT_EQ(cellOf(out), c.keeps ? std::make_pair(22, 18) : std::make_pair(21, 18))
            << c.state << " " << c.pending;
    }
}

TEST_F(ring, ARepairerStandsOnTheRingAroundTheBuilding) {
    cells.assign(cells.size(), kLand);
    testBuilding b(red, kRadar);
    auto* node = new boxModel(kRadar, oxCBox3d(-1, 0, -1, 1, 1, 1), 20.5f, 20.5f);
    b.setNode(node);
    b.position = near;
    robot* repairer = robotAt(objpos(40, 0, 20.5f));
    objpos out;
    ASSERT_TRUE(b.findRepairSpaceAroundBuilding(repairer, out));
    // The same cell as for a mover to the right in the ring test: the repair search follows the
    // ring around the building's node.
    EXPECT_EQ(cellOf(out), std::make_pair(22, 21));
    EXPECT_FALSE(b.findRepairSpaceAroundBuilding(nullptr, out));
    // The test owns the node, so it is detached before it is deleted; the building outlives it
    // until the end of the scope and must not keep the pointer.
    b.setNode(nullptr);
    delete node;
}

} // namespace
