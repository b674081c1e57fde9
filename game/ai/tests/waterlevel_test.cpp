// The computer player on a level of its own with water (tests/data/waterlevel.qlv over the
// terrain drawn in waterlevel.terrain, one character a cell): a river splits the land into two
// banks whose one bridge lies broken, and the east bank holds a lake of 3,600 cells with a
// working shipyard and a shipyard wreck by its shore. The level is loaded as the game loads one
// (objects, bridge, zones, territories, the recon manager's map measure); on it a rider whose
// route crosses the broken bridge asks for a ride until the bridge is repaired, the defence
// manager asks for heavy guns where a territory is part water, the wreck is repaired from the
// quay behind it, the neutral radar taken with its territory scans for its new owner, and the
// lake's size decides the navy the skirmish manager builds. Played frame by frame (on the render
// front end, with the models of the units that move): a ride over the river in an APC, the wreck
// taken over and rebuilt for the navy, the bridge repaired by robots.
#include "ai/battalion.h"
#include "ai/defencemanager.h"
#include "ai/effectiveness.h"
#include "ai/recon.h"
#include "ai/resourcemanager.h"
#include "ai/skirmish.h"
#include "ai/tests/aiworld.h"
#include "ai/transport.h"
#include "buildings/bridge.h"
#include "catalogue/options.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxscene.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/modelcache.h"
#include "systhread.h"
#include "tests/support/levelrecords.h"
#include "tests/support/playerstores.h"
#include "tests/support/reconsightings.h"
#include "testutil.h"
#include "world/apath.h"
#include "world/objecthandler.h"
#include "world/sob.h"
#include "world/waysmith.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kSide = 128;
constexpr int kLaser = 1;
constexpr int kConstructionRobot = 9;
constexpr int kApc = 15;
constexpr int kRadar = 32;
constexpr int kWeaponsFactory = 33;
constexpr int kCommandCentre = 36;
constexpr int kBridge = 43;
constexpr int kShipyard = 51;
constexpr int kHeavyGun = 53;
// Places on the level: a point on each bank and one on the lake; the lake's last cell.
const objpos kWestBank(30.2f, 0, 24.2f);
const objpos kEastBank(70.5f, 0, 20.5f);
const objpos kLake(80.5f, 0, 80.5f);
// The quay behind the wreck (4 units behind it along its heading of 0 degrees, +z).
const objpos kQuay(70.5f, 0, 45.5f);
constexpr int kLakeCornerX = 115, kLakeCornerZ = 107;
// The territory table's entries (4 x 4, entry = column x 4 + row) and their water.
constexpr int kDryCorner = 0, kRiverShore = 6, kWreckQuay = 9, kOpenLake = 10, kEastShore = 14;

int h(const commandObj* o) {
    return o->handleRecord.handle;
}

// ORDER_MOVE to the point, as the order messages queue one.
orderPacket moveTo(const objpos& to) {
    orderPacket move(ORDER_MOVE);
    move.setPositionAt(0, to);
    return move;
}

// On the front end (played), the world has the models of the units that move, as a unit turns and
// drives through its scene node: the tests that play frames use it; the others load faster
// without.
template <class Base> class waterLevelOn : public aitest::worldOn<Base> {
  protected:
    static constexpr bool kPlayed = std::is_same_v<Base, jxtest::FrontEndTest>;
    void SetUp() override {
        aitest::worldOn<Base>::SetUp();
        if constexpr (kPlayed) {
            oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
            oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
            ASSERT_TRUE(oxLoadKeywords());
            for (const preloadRecord& model : {preloadRecord{kLaser, "alaser_b.oxs"},
                                               preloadRecord{kConstructionRobot, "aconst_b.oxs"},
                                               preloadRecord{kApc, "apc.oxs"}})
                ASSERT_TRUE(the3dEngine->loadModelSlot(model, true)) << model.file;
        }
        ASSERT_TRUE(aitest::loadShippedTuning());
        buildEffectivenessMatrix();
        savedGameType = gameType;
        savedDifficulty = campaignDifficulty;
        gameType = 1;
        campaignDifficulty = 0;
        // The level lays its own territories over a map of its own size.
        resetTerritories();
        delete theObjectMap;
        theObjectMap = new ObjectMap(16, float(kSide));
        for (int& side : the3dEngine->gridSize)
            side = kSide;
    }
    void TearDown() override {
        delete theObjectHandler;
        theObjectHandler = nullptr;
        waysmith::exit();
        apath::discard();
        jxtest::takeSentOrders();
        jxtest::deleteUnlistedObjects();
        levelLoader::clearLevelData();
        attributeMap::clear();
        the3dEngine->map = nullptr;
        map.reset();
        gameType = savedGameType;
        campaignDifficulty = savedDifficulty;
        aitest::worldOn<Base>::TearDown();
        delete theTuning;
        theTuning = nullptr;
    }

    // The terrain as drawn: rows of z, one character a cell of x, '~' water and anything else
    // land, all at one height (the water lies level with the land, so the drawing alone says
    // which cell is water).
    static std::vector<std::string> drawing() {
        std::ifstream in(std::string(JX_TEST_DATA_DIR) + "/waterlevel.terrain");
        std::vector<std::string> rows;
        for (std::string row; std::getline(in, row);)
            rows.push_back(row);
        return rows;
    }
    void makeTerrain(const std::vector<std::string>& rows) {
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(kSide, false));
        map->setHeightScale(0.25f);
        for (int z = 0; z <= kSide; ++z)
            for (int x = 0; x <= kSide; ++x) {
                map->setHeight(x, z, 10.0f);
                const bool water = z < int(rows.size()) && x < int(rows[size_t(z)].size()) &&
                                   rows[size_t(z)][size_t(x)] == '~';
                map->setPointWater(x, z, water);
            }
        the3dEngine->map = map.get();
        the3dEngine->mapScale = oxCVector3d(1.0f, 1.0f, 1.0f);
        the3dEngine->waterHeight = 10.0f;
    }
    // Loads the level as the game does, over the terrain drawn. Red (player 1) is a computer
    // player with a pool, a resource manager and a list of managers, rich and allowed every
    // type; the level's units stand in its store.
    void loadLevel() {
        const std::vector<std::string> rows = drawing();
        ASSERT_EQ(rows.size(), size_t(kSide));
        makeTerrain(rows);
        jxtest::addLevel((std::string(JX_TEST_DATA_DIR) + "/waterlevel.qlv").c_str());
        campaignLevelIndex = theJx.levels.count - 1;
        resources = this->giveAi(this->red);
        this->red->setBoltOns(new aiBoltOnManagerManager);
        ASSERT_TRUE(levelLoader::load());
        this->red->setTechLevel(objectInfo::getMaxTechLevel());
        this->red->setMaxUnits(100);
        for (int type = 1; type <= 70; ++type)
            this->red->setTypeLimit(type, 100);
        this->red->setCredits(10000);
        // The first frame's update of the bridge (its pending collapse) and of the wreck (its
        // state comes into force), as the game's first frame runs them.
        for (int type : {kBridge, kShipyard})
            for (commandObj* o : stored(neutral0(), type))
                o->update();
        recon = jxtest::giveRecon(this->red);
        for (int32_t& priority : recon->territoryPriority)
            priority = 1;
        theObjectHandler = new jxCObjectHandler();
    }
    // One frame of the running game, as the game runs it for red: the clock, red's managers in
    // their order, every object's update, the orders that fell due. Every route asked for is
    // computed before the frame goes on, so the frames do not depend on the worker's speed.
    void frame() {
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
        if (the3dEngine->scene)
            the3dEngine->scene->update();
        this->red->getBoltOns()->process(this->red);
        this->red->processBattalions();
        this->red->getResourceManager()->process();
        this->red->getRequestManager()->process();
        this->red->getActionEngine()->process();
        settleRoutes();
        theObjectHandler->update();
        settleRoutes();
        theJx.orders.processFrame();
    }
    // Frames until done answers true, at most the number given; whether it does.
    bool runUntil(const std::function<bool()>& done, int most) {
        for (int i = 0; i < most && !done(); ++i, ++frames)
            frame();
        return done();
    }
    // The route worker and the animation time started, as the game starts them.
    static void startPlaying() {
        ASSERT_FALSE(waysmith::start());
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, true);
    }
    // The level's Laser leaves red's pool for a battalion sent against blue's command centre and
    // is ordered to the east bank.
    sob* sendLaserAcross() {
        const std::vector<commandObj*> lasers = stored(this->red, kLaser),
                                       centres = stored(this->blue, kCommandCentre);
        EXPECT_TRUE(lasers.size() == 1 && centres.size() == 1);
        auto* rider = lasers.empty() ? nullptr : dynamic_cast<sob*>(lasers[0]);
        if (!rider || centres.empty())
            return nullptr;
        attack = this->red->createBattalionAroundUnit(AP_ACTION_ATTACK, AP_CTYPE_BUILDING,
                                                      centres[0], 0, 0);
        this->red->getNullBattalion()->removeUnit(rider, attack, false);
        rider->orders.add(moveTo(kEastBank), 0);
        return rider;
    }
    void settleRoutes() {
        for (int type = 1; type <= 31; ++type)
            for (commandObj* o : stored(this->red, type)) {
                auto* unit = dynamic_cast<sob*>(o);
                for (int wait = 0; unit && unit->path && !unit->path->isReady() && wait < 5000;
                     ++wait)
                    sys::sleep(1);
            }
    }
    // Red's pool, resource manager, request manager and action engine made anew.
    void freshAi() { resources = this->renewAi(this->red); }
    // The objects of a type that the player's store holds, in store order.
    static std::vector<commandObj*> stored(player* p, int type) {
        std::vector<commandObj*> out;
        for (int32_t slot = 0; slot < p->getStoreSize(type); ++slot)
            if (commandObj* o = p->getStored(type, slot))
                out.push_back(o);
        return out;
    }
    static commandObj* theBridge() {
        const std::vector<commandObj*> bridges = stored(neutral0(), kBridge);
        return bridges.size() == 1 ? bridges[0] : nullptr;
    }
    static commandObj* theWreck() {
        const std::vector<commandObj*> yards = stored(neutral0(), kShipyard);
        return yards.size() == 1 ? yards[0] : nullptr;
    }
    static player* neutral0() { return cJxGamePlayers::getPlayer(0); }
    static int zoneAt(const objpos& p) { return attributeMap::getZone(int(p.x), int(p.z)); }
    // Whether the route worker finds a route between the points for a mover kept off the cells
    // of the deny mask, as a unit's route request asks it.
    static bool routeBetween(const objpos& from, const objpos& to, uint32_t deny) {
        rfCVehicle v;
        v.setGradientMult(1.0f);
        v.setBuildingMult(1.0f);
        std::unique_ptr<apath> p(new apath(from, to, {}, {}, deny, v, 255, 255, false, 0, false));
        for (int i = 0; i < 20000 && !(p->status.load() & apath::kDone); ++i)
            sys::sleep(1);
        EXPECT_TRUE(p->status.load() & apath::kDone);
        return !(p->status.load() & apath::kNotAgreed);
    }
    // The cells the level's unit of the type keeps off, as its route requests give them.
    uint32_t denied(int type) {
        const std::vector<commandObj*> units = stored(this->red, type);
        EXPECT_EQ(units.size(), 1u) << type;
        return units.empty() ? 0 : units[0]->getCannotGoOn();
    }

    std::unique_ptr<oxCMap> map;
    aiResourceManager* resources = nullptr;
    aiReconManager* recon = nullptr;
    int32_t savedGameType = 0;
    int32_t savedDifficulty = 0;
    battalion* attack = nullptr;
    int frames = 0;
};

using waterLevel = waterLevelOn<oxtest::GameRootTest>;
using playedWaterLevel = waterLevelOn<jxtest::FrontEndTest>;

// What the other tests stand on: two banks joined only by the broken bridge, the lake one water
// zone of 3,600 cells, the wreck the neutral player's on the lake, red's shipyard on it too.
TEST_F(waterLevel,
       ItsBanksAreJoinedOnlyByTheBrokenBridgeAndItsLakeHoldsThreeThousandSixHundredCells) {
    loadLevel();
    const int west = zoneAt(kWestBank), east = zoneAt(kEastBank), lake = zoneAt(kLake);
    ASSERT_TRUE(west > 0 && east > 0 && lake > 0);
    EXPECT_NE(west, east);
    EXPECT_EQ(attributeMap::zones[west]->water, 0);
    EXPECT_EQ(attributeMap::zones[lake]->water, 1);
    EXPECT_EQ(attributeMap::zones[lake]->cells, 3600);
    commandObj* bridge = theBridge();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->health, 0.0f);
    const oxCList<bridgeZoneInfo*>& links = attributeMap::getBridgeZones();
    ASSERT_EQ(links.count, 1);
    EXPECT_EQ(links[0]->bridge, h(bridge));
    EXPECT_EQ(std::minmax(int(links[0]->zoneA), int(links[0]->zoneB)), std::minmax(west, east));
    commandObj* wreck = theWreck();
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->state, GS_DESTROYED);
    EXPECT_EQ(wreck->health, 0.0f);
    EXPECT_EQ(zoneAt(wreck->position), lake);
    const std::vector<commandObj*> yards = stored(red, kShipyard);
    ASSERT_EQ(yards.size(), 1u);
    EXPECT_EQ(zoneAt(yards[0]->position), lake);
    EXPECT_NE(yards[0]->state, GS_DESTROYED);
}

// Once the broken bridge has collapsed no ground route crosses the river, so a rider sent across
// asks the transport manager for a ride: one request from the west bank's zone to the east bank's,
// the bridge on its way listed, an APC (which can cross water) wanted. The bridge repaired, the
// route crosses again, the request is closed with the rider released, and the list lets go.
TEST_F(waterLevel, ARiderAcrossTheBrokenBridgeAsksForARideUntilTheBridgeIsRepaired) {
    loadLevel();
    auto* span = dynamic_cast<bridge*>(theBridge());
    ASSERT_NE(span, nullptr);
    ASSERT_TRUE(span->isBroken());
    ASSERT_FALSE(waysmith::start());
    EXPECT_TRUE(routeBetween(kWestBank, objpos(20.5f, 0, 100.5f), denied(kLaser)));
    EXPECT_FALSE(routeBetween(kWestBank, kEastBank, denied(kLaser)));
    // The level's APC, the vehicle the ride wants, goes through the river.
    EXPECT_TRUE(routeBetween(kWestBank, kEastBank, denied(kApc)));

    auto* transport = static_cast<aiTransportManager*>(
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kTransport, 0, 0));
    const std::vector<commandObj*> lasers = stored(red, kLaser);
    ASSERT_EQ(lasers.size(), 1u);
    auto* rider = dynamic_cast<sob*>(lasers[0]);
    ASSERT_NE(rider, nullptr);
    // The rider, in an attack battalion, is ordered across; its own route search fails, and it
    // asks for the ride itself.
    red->createBattalion(AP_ACTION_ATTACK, AP_CTYPE_POSITION)->addUnit(rider);
    rider->orders.add(moveTo(kEastBank), 0);
    for (int frame = 0; frame < 400 && transport->activeRequests == 0; ++frame) {
        gameClock.update(false);
        rider->update();
        sys::sleep(1);
    }
    ASSERT_NE(rider->orders.head, nullptr);
    EXPECT_EQ(rider->orders.head->packet.type, ORDER_AWAIT_ALL_CLEAR);
    ASSERT_EQ(transport->activeRequests, 1);
    const aiTransportManager::request& ride = transport->requests[0];
    EXPECT_EQ(ride.pickupZone, zoneAt(kWestBank));
    EXPECT_EQ(ride.dropOffZone, zoneAt(kEastBank));
    ASSERT_EQ(transport->brokenBridges.count, 1);
    EXPECT_EQ(transport->brokenBridges[0], uint32_t(h(span)));
    // The first run makes the transport battalion, the second wants it an APC.
    transport->process(red);
    transport->process(red);
    ASSERT_NE(transport->transportBattalion, nullptr);
    EXPECT_EQ(transport->transportBattalion->getWanted(kApc), 1);
    // Still broken: the bridge stays listed.
    transport->process(red);
    EXPECT_EQ(transport->brokenBridges.count, 1);

    // A construction robot's repair: under repair, its health up to the full.
    span->setState(GS_UNDER_BRIDGE_REPAIR, __FILE__, __LINE__);
    span->health = span->getMaxHealth();
    for (int frame = 0; frame < 4 && span->isBroken(); ++frame)
        span->update();
    ASSERT_FALSE(span->isBroken());
    // The next frame puts it back to work.
    span->update();
    EXPECT_EQ(span->state, GS_WORK);
    EXPECT_EQ(transport->activeRequests, 0);
    EXPECT_EQ(rider->orders.head->packet.type, ORDER_ALL_CLEAR);
    EXPECT_TRUE(routeBetween(kWestBank, kEastBank, denied(kLaser)));
    transport->process(red);
    EXPECT_EQ(transport->brokenBridges.count, 0);
}

// The defence manager's guns on each kind of territory the level has: only a territory between
// 0.4 and 0.7 water (with enough flat land) gets a heavy gun, by the recon manager's measure of
// the loaded map.
TEST_F(waterLevel, HeavyGunsAreAskedForWhereATerritoryIsBetweenFourAndSevenTenthsWater) {
    loadLevel();
    runTo(aiTerritoryDefenceManager::kOpeningMs);
    red->aiDefenceStance = 1;
    campaignDifficulty = 2;
    for (int type : {33, 34, 35})
        red->setTypeCount(type, 1);
    const struct Case {
        const char* what;
        int entry;
        float water;
        bool heavy;
    } cases[] = {
        {"dry land", kDryCorner, 0.0f, false}, {"river and lake shore", kRiverShore, 0.375f, false},
        {"half lake", kWreckQuay, 0.5f, true}, {"lake to the east", kEastShore, 0.625f, true},
        {"open lake", kOpenLake, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(aiReconManager::getTerritoryWaterFraction(c.entry), c.water);
        EXPECT_FLOAT_EQ(aiReconManager::getTerritoryFlatFraction(c.entry), 1.0f - c.water);
        freshAi();
        territories[c.entry]->setOwner(red, false);
        // Six factories of the player's in the territory make it worth guns.
        const float x0 = float(c.entry / 4 * 32), z0 = float(c.entry % 4 * 32);
        std::vector<aitest::unit*> factories;
        for (int i = 0; i < 6; ++i)
            factories.push_back(
                make(red, kWeaponsFactory, objpos(x0 + 4.0f + 4.0f * float(i), 0, z0 + 4.0f)));
        auto* defender = static_cast<aiTerritoryDefenceManager*>(
            red->getBoltOns()->addBoltOn(aiBoltOnManager::kTerritoryDefence, 0, 0));
        defender->setParameter(1, c.entry);
        defender->process(red);
        EXPECT_EQ(resources->countBuildingsInTerritory(kHeavyGun, territories[c.entry]),
                  c.heavy ? 1 : 0);
        // The anti-tank gun shows the guns were asked for at all where there is flat land.
        EXPECT_EQ(resources->getBuildingValue(52) > 0, c.water < 1.0f);
        red->getBoltOns()->removeScript(aiBoltOnManager::kTerritoryDefence, 0);
        red->removeBattalion(
            red->findBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, territories[c.entry]),
            false);
        for (aitest::unit* f : factories)
            removeUnit(f);
    }
}

// The wreck lies on the lake facing the water and stays the neutral player's when its territory is
// taken: the robot sent to repair it works from the quay 4 units behind it, on the east bank. Below
// the APC's tech level only a robot on that bank qualifies; the one across the broken bridge is
// sent only once the player could carry it over.
TEST_F(waterLevel, TheWreckIsRepairedFromTheQuayBehindItByARobotThatCanGetThere) {
    loadLevel();
    commandObj* wreck = theWreck();
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(zoneAt(kQuay), zoneAt(kEastBank));
    EXPECT_EQ(attributeMap::getCell(int(kQuay.x), int(kQuay.z)) & 3u, attributeMap::kLand);
    commandObj* quayRobot = nullptr;
    commandObj* westRobot = nullptr;
    for (commandObj* r : stored(red, kConstructionRobot)) {
        red->getNullBattalion()->addUnit(r);
        (zoneAt(r->position) == zoneAt(kEastBank) ? quayRobot : westRobot) = r;
    }
    ASSERT_TRUE(quayRobot && westRobot);
    // Taken from the neutral player, the quay's territory hands red the radar standing there but
    // leaves the wreck to the neutral player.
    const std::vector<commandObj*> radars = stored(neutral0(), kRadar);
    ASSERT_EQ(radars.size(), 1u);
    commandObj* radar = radars[0];
    territories[kWreckQuay]->changeOwner(red, 0, false);
    EXPECT_EQ(radar->owner, red);
    EXPECT_EQ(wreck->owner, neutral0());
    const int32_t apcTech = int32_t(objectInfo::getTechLevelOf(OBJ_TYPE(kApc)));
    const struct Case {
        const char* what;
        int32_t tech;
        bool quayBusy;
        commandObj* sent;
    } cases[] = {
        {"below the APC, the quay's robot", apcTech - 1, false, quayRobot},
        {"below the APC, the quay's robot busy: nobody", apcTech - 1, true, nullptr},
        {"at the APC's level, the robot across the river", apcTech, true, westRobot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        red->setTechLevel(c.tech);
        quayRobot->orders.clear();
        if (c.quayBusy)
            quayRobot->orders.add(orderPacket(ORDER_MOVE_UNRESTRICTED), 0);
        jxtest::clearSightings(recon);
        jxtest::plantSighting(recon, kShipyard, h(wreck), wreck->position, 0);
        auto* defender = static_cast<aiTerritoryDefenceManager*>(
            red->getBoltOns()->addBoltOn(aiBoltOnManager::kTerritoryDefence, 0, 0));
        defender->setParameter(1, kWreckQuay);
        jxtest::takeSentOrders();
        defender->process(red);
        std::vector<aitest::order> repairs;
        for (const aitest::order& o : aitest::takeOrders())
            if (o.kind == OM_ORDER_REPAIT_BUILDING)
                repairs.push_back(o);
        if (!c.sent) {
            EXPECT_TRUE(repairs.empty());
        } else {
            ASSERT_EQ(repairs.size(), 1u);
            EXPECT_EQ(repairs[0].unit, h(c.sent));
            EXPECT_EQ(repairs[0].target, h(wreck));
            EXPECT_NEAR(repairs[0].a.x, kQuay.x, 1e-3);
            EXPECT_NEAR(repairs[0].a.z, kQuay.z, 1e-3);
        }
        red->getBoltOns()->removeScript(aiBoltOnManager::kTerritoryDefence, 0);
    }
    quayRobot->orders.clear();
}

// The neutral radar building passes to red with the quay's territory and scans for it: blue's
// command centre, 37 from the radar (within the station's reach of 50) and beyond the sight of
// every unit of red's, is seen and remembered on red's next run of the recon manager, and not
// before.
TEST_F(waterLevel, TheRadarBuildingTakenWithItsTerritoryScansForItsNewOwner) {
    loadLevel();
    const std::vector<commandObj*> radars = stored(neutral0(), kRadar);
    ASSERT_EQ(radars.size(), 1u);
    commandObj* station = radars[0];
    ASSERT_EQ(dynamic_cast<sob*>(station), nullptr) << "the radar is a building, not a unit";
    const std::vector<commandObj*> centres = stored(blue, kCommandCentre);
    ASSERT_EQ(centres.size(), 1u);
    commandObj* centre = centres[0];
    const float dx = centre->position.x - station->position.x,
                dz = centre->position.z - station->position.z;
    ASSERT_LT(dx * dx + dz * dz, 50.0f * 50.0f);
    recon->buildRadars = false;
    recon->scouting = false;
    recon->process(red);
    EXPECT_EQ(recon->enemyCommandCentre[2], 0);
    EXPECT_EQ(recon->findSightings(centre->position, 0.1f, true, true).count, 0);
    territories[kWreckQuay]->changeOwner(red, 0, false);
    ASSERT_EQ(station->owner, red);
    recon->process(red);
    EXPECT_EQ(recon->enemyCommandCentre[2], h(centre));
    const oxCList<reconDataStruct*>& seen =
        recon->findSightings(centre->position, 0.1f, true, true);
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen[0]->handle, h(centre));
    EXPECT_EQ(seen[0]->owner, 2);
}

// The skirmish manager's navy on the lake of red's shipyard: the wanted fleet is a whole number
// of 3,600 cells times 8, so the lake as drawn wants 8 ships (one more is built with 7 queued, none
// with 8), and the same lake one cell smaller (the map measured again) wants none.
TEST_F(waterLevel, TheLakeOfThreeThousandSixHundredCellsWantsEightShipsAndOneCellLessNone) {
    loadLevel();
    red->aiDefenceStance = 2;
    auto* skirmish = static_cast<aiSkirmishManager*>(
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0));
    const std::vector<commandObj*> yards = stored(red, kShipyard);
    ASSERT_EQ(yards.size(), 1u);
    commandObj* yard = yards[0];
    const struct Case {
        const char* what;
        bool oneCellLess;
        int queued;
        bool builds;
    } cases[] = {
        {"3,600 cells, 7 queued", false, 7, true},
        {"3,600 cells, 8 queued", false, 8, false},
        {"3,599 cells, none queued", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.oneCellLess) {
            std::vector<std::string> rows = drawing();
            rows[kLakeCornerZ][kLakeCornerX] = '.';
            makeTerrain(rows);
            ASSERT_TRUE(attributeMap::buildFromTerrain());
            attributeMap::buildZones();
        }
        EXPECT_EQ(attributeMap::zones[zoneAt(yard->position)]->cells, c.oneCellLess ? 3599 : 3600);
        yard->orders.clear();
        for (int i = 0; i < c.queued; ++i)
            yard->orders.add(orderPacket(ORDER_BUILD), 0);
        jxtest::takeSentOrders();
        EXPECT_EQ(skirmish->csrBuildNavy(red), c.builds);
        std::vector<int32_t> built;
        for (const aitest::order& o : aitest::takeOrders())
            if (o.kind == OM_BUILD && o.unit == h(yard))
                built.push_back(o.value);
        ASSERT_EQ(built.size(), c.builds ? 1u : 0u);
        if (c.builds)
            EXPECT_TRUE(built[0] >= 27 && built[0] <= 31) << built[0];
    }
    yard->orders.clear();
}

// The whole ride, frame by frame with the route worker: the Laser of an attack battalion finds no
// ground route over the river and asks for a ride; the transport manager takes the level's APC
// from the pool, drives it to the Laser, waits until the Laser is inside (not merely on its way
// in), swims the river and unloads the Laser on the east bank, where the request closes and the
// Laser goes on with its battalion's job.
TEST_F(playedWaterLevel, ARiderCrossesTheRiverInTheApcTheTransportManagerSends) {
    loadLevel();
    startPlaying();
    auto* transport = static_cast<aiTransportManager*>(
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kTransport, 0, 0));
    const std::vector<commandObj*> apcs = stored(red, kApc);
    ASSERT_EQ(apcs.size(), 1u);
    commandObj* apc = apcs[0];
    // The level put the APC in red's pool.
    ASSERT_EQ(apc->battalion->owner, red->getNullBattalion());
    sob* rider = sendLaserAcross();
    ASSERT_NE(rider, nullptr);
    const int west = zoneAt(kWestBank), east = zoneAt(kEastBank);
    ASSERT_TRUE(runUntil([&] { return transport->activeRequests == 1; }, 10));
    const aiTransportManager::request& ride = transport->requests[0];
    EXPECT_EQ(ride.pickupZone, west);
    EXPECT_EQ(ride.dropOffZone, east);
    ASSERT_TRUE(runUntil([&] { return ride.vehicleAttached; }, 100));
    EXPECT_EQ(ride.vehicle, uint32_t(h(apc)));
    EXPECT_EQ(apc->battalion->owner, transport->transportBattalion);
    // Driven to the Laser, it leaves only with the Laser inside.
    ASSERT_TRUE(runUntil(
        [&] {
            EXPECT_TRUE(ride.tripsStarted == 0 || rider->inCargo == h(apc)) << frames;
            return ride.tripsStarted == 1;
        },
        400));
    EXPECT_EQ(apc->getCargoCount(), 1);
    EXPECT_EQ(zoneAt(apc->position), west);
    // Over the river, unloaded, the request closed.
    ASSERT_TRUE(runUntil([&] { return transport->activeRequests == 0; }, 800)) << frames;
    EXPECT_EQ(zoneAt(apc->position), east);
    EXPECT_EQ(apc->getCargoCount(), 0);
    EXPECT_EQ(rider->inCargo, 0);
    EXPECT_FALSE(ride.inUse);
    // The Laser, out on the east bank, waits no more and goes on with its battalion's job.
    ASSERT_TRUE(
        runUntil([&] { return !rider->orders.hasOrderOfType(ORDER_AWAIT_ALL_CLEAR); }, 100));
    EXPECT_EQ(zoneAt(rider->position), east);
    EXPECT_EQ(rider->battalion->owner, attack);
    EXPECT_TRUE(transport->countsAgree());
}

// The wreck rebuilt by the robot the defence manager sends, frame by frame: the robot walks to
// the quay, takes the wreck over for red and rebuilds it until it works; the skirmish manager's
// navy step then orders its ship at that yard, the one of the lake's two with the shorter queue.
TEST_F(playedWaterLevel, TheWreckIsTakenOverAndRebuiltAndTheNavyOrdersItsShipThere) {
    loadLevel();
    startPlaying();
    commandObj* wreck = theWreck();
    ASSERT_NE(wreck, nullptr);
    const std::vector<commandObj*> yards = stored(red, kShipyard);
    ASSERT_EQ(yards.size(), 1u);
    commandObj* oldYard = yards[0];
    commandObj* quayRobot = nullptr;
    for (commandObj* r : stored(red, kConstructionRobot))
        if (zoneAt(r->position) == zoneAt(kEastBank))
            quayRobot = r;
    ASSERT_NE(quayRobot, nullptr);
    red->aiDefenceStance = 2;
    // The old yard, busier, is the one the navy uses while the wreck lies there. (The skirmish
    // manager is there only for its navy step, so that the frames order no ships of its own.)
    for (int i = 0; i < 6; ++i)
        oldYard->orders.add(orderPacket(ORDER_BUILD), 0);
    auto shipsOrderedAt = [&] {
        auto* skirmish = static_cast<aiSkirmishManager*>(
            red->getBoltOns()->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0));
        jxtest::takeSentOrders();
        EXPECT_TRUE(skirmish->csrBuildNavy(red));
        red->getBoltOns()->removeScript(aiBoltOnManager::kSkirmish, 0);
        std::vector<int32_t> at;
        for (const aitest::order& o : aitest::takeOrders())
            if (o.kind == OM_BUILD)
                at.push_back(o.unit);
        return at;
    };
    EXPECT_EQ(shipsOrderedAt(), std::vector<int32_t>{h(oldYard)});

    territories[kWreckQuay]->changeOwner(red, 0, false);
    jxtest::plantSighting(recon, kShipyard, h(wreck), wreck->position, 0);
    auto* defender = static_cast<aiTerritoryDefenceManager*>(
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kTerritoryDefence, 0, 0));
    defender->setParameter(1, kWreckQuay);
    ASSERT_TRUE(runUntil([&] { return wreck->owner == red; }, 600));
    EXPECT_EQ(wreck->state, GS_UNDER_SHIPYARD_REPAIR);
    EXPECT_LT(quayRobot->position.distanceSquaredXZ(kQuay), 1.0f) << frames;
    EXPECT_EQ(stored(red, kShipyard).size(), 2u);
    EXPECT_TRUE(stored(neutral0(), kShipyard).empty());
    ASSERT_TRUE(runUntil([&] { return wreck->state == GS_WORK; }, 800)) << wreck->health;
    EXPECT_EQ(wreck->health, wreck->getMaxHealth());
    EXPECT_EQ(shipsOrderedAt(), std::vector<int32_t>{h(wreck)});
    oldYard->orders.clear();
}

// The bridge repaired by red's own robots, frame by frame: with no APC the rider's request waits;
// the skirmish manager's bridge step sends the robots of the two banks to the broken bridge, they
// repair it until it works, the request closes and the rider walks over the bridge.
TEST_F(playedWaterLevel, RobotsSentByTheBridgeStepRepairTheBridgeAndTheRiderWalksOver) {
    loadLevel();
    startPlaying();
    auto* span = dynamic_cast<bridge*>(theBridge());
    ASSERT_NE(span, nullptr);
    // Red has no APC: the ride can only wait.
    const std::vector<commandObj*> apcs = stored(red, kApc);
    ASSERT_EQ(apcs.size(), 1u);
    jxtest::deleteObject(apcs[0]);
    ASSERT_TRUE(stored(red, kApc).empty());
    auto* transport = static_cast<aiTransportManager*>(
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kTransport, 0, 0));
    sob* rider = sendLaserAcross();
    ASSERT_NE(rider, nullptr);
    ASSERT_TRUE(runUntil([&] { return transport->activeRequests == 1; }, 10));
    ASSERT_EQ(transport->brokenBridges.count, 1);
    EXPECT_FALSE(runUntil([&] { return transport->requests[0].vehicleAttached; }, 30));

    // The bridge step: the broken bridge the transport manager lists, a robot of each bank.
    auto* skirmish = static_cast<aiSkirmishManager*>(
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0));
    jxtest::takeSentOrders();
    EXPECT_FALSE(skirmish->csrRepairBridge(red));
    red->getBoltOns()->removeScript(aiBoltOnManager::kSkirmish, 0);
    const std::vector<jxtest::sentOrder> sent = jxtest::takeSentOrders();
    std::vector<int> banks;
    for (const jxtest::sentOrder& m : sent) {
        const aitest::order o = aitest::readOrder(m);
        ASSERT_EQ(o.kind, OM_ORDER_REPAIR_BRIDGE);
        EXPECT_EQ(o.target, h(span));
        commandObj* robot = obj_index_list::getObject(o.unit);
        ASSERT_NE(robot, nullptr);
        EXPECT_EQ(robot->objType, kConstructionRobot);
        banks.push_back(zoneAt(robot->position));
    }
    std::sort(banks.begin(), banks.end());
    EXPECT_EQ(banks, (std::vector<int>{std::min(zoneAt(kWestBank), zoneAt(kEastBank)),
                                       std::max(zoneAt(kWestBank), zoneAt(kEastBank))}));
    jxtest::putBackSentOrders(sent);

    // Under repair, then standing again: the request closes and the rider is let go.
    ASSERT_TRUE(runUntil([&] { return span->state == GS_UNDER_BRIDGE_REPAIR; }, 400));
    EXPECT_TRUE(span->isBroken());
    ASSERT_TRUE(runUntil([&] { return span->state == GS_WORK; }, 800)) << span->health;
    EXPECT_EQ(span->health, span->getMaxHealth());
    EXPECT_EQ(transport->activeRequests, 0);
    EXPECT_TRUE(routeBetween(kWestBank, kEastBank, rider->getCannotGoOn()));
    // Over the bridge on foot.
    ASSERT_TRUE(runUntil([&] { return zoneAt(rider->position) == zoneAt(kEastBank); }, 900))
        << rider->position.x << " " << rider->position.z;
    EXPECT_EQ(rider->inCargo, 0);
    EXPECT_EQ(rider->battalion->owner, attack);
    EXPECT_EQ(transport->brokenBridges.count, 0);
}

} // namespace
