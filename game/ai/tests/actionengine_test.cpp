// The action engine on the opened front end (so that building types have a model: a flat box
// 6.6 x 3.6 once scaled) over 64 x 64 cells of land, red owning the four territories unless a
// test gives one away. Each action is read off the order messages it queued, byte for byte:
// builds, the construction with its site search (an independent walk of the spiral under the
// same seed), failures, the turned building, the surplus check, attacks with their places,
// boarding, repairs, upgrades, captures, defence; names; the queue through the archive.
#include "ai/actionengine.h"
#include "ai/skirmish.h"

#include "ai/tests/aiworld.h"
#include "ai/tests/sitewalk.h"
#include "mission/errorsinks.h"
#include "tests/support/capturesink.h"
#include "tests/support/landmap.h"
#include "world/freespace.h"
#include "world/tests/testbuilding.h"

#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxnode.h"
#include "testutil.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using aitest::kConstructionRobot;
using aitest::kRobot;
using aitest::kTank;
using aitest::order;
using aitest::unit;

// The tower and the factory get the shared site model in SetUp, so the site search has a footprint
// to place for them. kFlag only serves as the value of queued upgrades.
constexpr int kTower = 40;
constexpr int kRobotFactory = 35;
constexpr int kFlag = 138;

const char kSiteModel[] =
    "scene ( mesh ( name(\"sm\") size(3,1) vertex(-2.2,0,-1.2,0,0) vertex(2.2,0,-1.2,1,0) "
    "vertex(0,1,1.2,0,1) face(0,1,2) ) )\n"
    "object ( node ( name(\"site\") parent(\"scene\") ) part ( mesh(\"sm\") ) )\n";

// Order words are integers even where they carry a float, so an expected float is compared by its
// bit pattern: 90.0f becomes 0x42B40000. The copy through memcpy avoids reading a float through an
// integer pointer, which the language does not allow.
int32_t bitsOf(float f) {
    int32_t w = 0;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// A carrier of the test: room and seats it is given, every unit of types 1..9 it may carry.
class carrier : public unit {
  public:
    using unit::unit;
    bool isCarrier() override { return true; }
    int getCargoSpace() override { return space; }
    int getCargoLimit() override { return limit; }
    int getCargoCount() override { return aboard; }
    bool canCarry(game_object* o) override { return o && o->objType >= 1 && o->objType <= 9; }
    // Each boarding case sets these before the action runs, and the getters above hand them on.
    // The riders never really board, so aboard stays as the test set it.
    int space = 0, limit = 0, aboard = 0;
};

// The fixture gives red a resource manager and an action engine. A test queues actions directly or
// through a full battalion, calls engine->process(), and reads the resulting orders with
// takeOrders(), which also empties the order queue.
class actions : public aitest::frontWorld {
  protected:
    void SetUp() override {
        aitest::frontWorld::SetUp();
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        oxtest::writeBytes("site.oxs", kSiteModel);
        const uint32_t id = the3dEngine->database.addModel(oxCName("site.oxs"));
        // The id is unsigned, so a failed load shows as uint32_t(-1). Stopping here keeps that
        // value from being stored as a model id below.
        ASSERT_NE(id, uint32_t(-1));
        // Both types share one model and so have the same footprint. Other building types stay
        // without one, which the refinery test depends on.
        for (int type : {kTower, kRobotFactory})
            the3dEngine->modelIds[type] = int32_t(id);
        ground = std::make_unique<jxtest::landMap>(aitest::kSide);
        // Flat ground for the places' line of sight.
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(aitest::kSide, false));
        // The engine gets a bare pointer while the fixture owns the map, so TearDown has to clear
        // this pointer before the map is destroyed.
        the3dEngine->map = map.get();
        for (int i = 0; i < 4; ++i)
            territories[i]->currentFlag->owner = red;
        // Both pointers are borrowed: they lead to red's own manager and engine and are not
        // released by the fixture.
        manager = giveAi(red);
        engine = red->getActionEngine();
    }
    void TearDown() override {
        // The buildings go first, while the players and the world they refer to still exist. The
        // base fixture is torn down last for the same reason.
        buildings.clear();
        the3dEngine->map = nullptr;
        map.reset();
        ground.reset();
        aitest::frontWorld::TearDown();
    }
    // A construction battalion at the position (its one robot the leader) with its job queued.
    battalion* construction(int type, const objpos& at, unit* robot, bool exact = false) {
        battalion* b = red->createBattalionAtPosition(exact ? AP_ACTION_CONSTRUCT_EXACT_POS
                                                            : AP_ACTION_CONSTRUCT,
                                                      AP_CTYPE_BUILDING, at, type, 1);
        // The leader type and the wanted count must be set before the robot joins: the battalion
        // of one is then complete at once, and completing it is what queues the job. Callers only
        // need to run the engine afterwards.
        b->leaderType = kConstructionRobot;
        b->addUnitCount(kConstructionRobot, 1);
        EXPECT_EQ(b->takeUnit(robot), 1);
        EXPECT_TRUE(b->actionQueued);
        return b;
    }
    jxtest::testFactory* building(int type, const objpos& at, player* owner) {
        // The vector holds pointers, so the returned address stays valid when later buildings make
        // the vector grow. The fixture keeps ownership.
        buildings.push_back(std::make_unique<jxtest::testFactory>(type, at, owner));
        buildings.back()->maxHealth = buildings.back()->health = 100.0f;
        return buildings.back().get();
    }
    // Blue units standing in sites: a site with an enemy in its footprint is refused.
    void block(const std::vector<objpos>& at) {
        for (const objpos& p : at)
            blockers.push_back(make(blue, kTank, p));
    }
    // The walk predicts only the search that runs next, because the start is jittered. Call it
    // after the job is set up and directly before engine->process(), and call it again for each
    // further search.
    std::vector<objpos> searchWalk(objpos at) const { return aitest::siteSearchWalk(at, red); }
    // Every site the next search from the start tests refused.
    void blockSearch(const objpos& start) { block(searchWalk(start)); }
    void unblock() {
        for (unit* u : blockers)
            removeUnit(u);
        // The list is emptied as well, since a second call would otherwise remove the same units
        // again through dead pointers.
        blockers.clear();
    }
    // Counted by walking red's linked list, so a battalion that the engine has dropped no longer
    // shows up.
    int battalions() const {
        int n = 0;
        for (battalion* b = red->getFirstBattalion(); b; b = b->next)
            ++n;
        return n;
    }
    std::unique_ptr<jxtest::landMap> ground;
    std::unique_ptr<oxCMap> map;
    aiResourceManager* manager = nullptr;
    aiActionEngine* engine = nullptr;
    std::vector<std::unique_ptr<jxtest::testFactory>> buildings;
    std::vector<unit*> blockers;
};

TEST_F(actions, TheNamesOfTheJobAndTargetKinds) {
    EXPECT_STREQ(apActionName(AP_ACTION_NULL), "AP_ACTION_NULL");
    EXPECT_STREQ(apActionName(AP_ACTION_CONSTRUCT_EXACT_POS), "AP_ACTION_CONSTRUCT_EXACT_POS");
    EXPECT_STREQ(apActionName(AP_ACTION_AIRSUPPORT), "AP_ACTION_AIRSUPPORT");
    EXPECT_STREQ(apActionName(AP_ACTION_MAX), "AP_ACTION_MAX");
    // The functions take plain numbers, so a number that names no kind, or a negative one, must
    // still give a printable text.
    EXPECT_STREQ(apActionName(13), "unknown");
    EXPECT_STREQ(apActionName(-1), "unknown");
    EXPECT_STREQ(apContextTypeName(AP_CTYPE_ZONE), "AP_CTYPE_ZONE");
    EXPECT_STREQ(apContextTypeName(AP_CTYPE_MAX), "AP_CTYPE_MAX");
    EXPECT_STREQ(apContextTypeName(8), "unknown");
    EXPECT_EQ(aiActionEngine::getTargetMaxRangeByType(0, 0), 0.0f);
    EXPECT_EQ(aiActionEngine::getTargetMinRangeByType(0, 0), 0.0f);
    // The setters take the value first and the index second, while the getters take the object
    // type first and the same index second. Two different values, 33 and 4, would show a mix-up of
    // the maximum and the minimum.
    objectInfoTable[101]->setTargetMaxRange(33.0f, 2);
    objectInfoTable[101]->setTargetMinRange(4.0f, 2);
    EXPECT_EQ(aiActionEngine::getTargetMaxRangeByType(101, 2), 33.0f);
    EXPECT_EQ(aiActionEngine::getTargetMinRangeByType(101, 2), 4.0f);
}

TEST_F(actions, AUnitIsBuiltByItsFactoryAndAStaleFactoryBuildsNothing) {
    jxtest::testFactory* factory = building(kRobotFactory, objpos(20.5f, 0, 20.5f), red);
    engine->queueAction(AP_ACTION_CONSTRUCT, AP_CTYPE_UNIT, uint32_t(factory->handleRecord.handle),
                        kRobot, nullptr);
    // No object here has handle 4095, so this action finds no factory. It is dropped and not kept
    // for another run: two actions go in, one order comes out, and the queue ends empty.
    engine->queueAction(AP_ACTION_CONSTRUCT, AP_CTYPE_UNIT, 4095, kRobot, nullptr);
    engine->process();
    const std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_BUILD);
    EXPECT_EQ(sent[0].type, ORDER_BUILD);
    EXPECT_EQ(sent[0].unit, factory->handleRecord.handle);
    EXPECT_EQ(sent[0].value, kRobot);
    EXPECT_EQ(engine->queued(), 0);
}

TEST_F(actions, ARobotBuildsAtTheSiteItFoundWhichIsReserved) {
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    battalion* b = construction(kTower, objpos(30, 0, 30), robot);
    // The battalion and its queued action point at each other. The link from the battalion must be
    // cut once the action has been processed, because the packet leaves the queue then.
    EXPECT_EQ(b->actionPacket, engine->queuedAt(0));
    engine->process();
    EXPECT_EQ(b->actionPacket, nullptr) << "the job is under way: no queued action names it";
    // The engine writes the chosen site into the battalion. An x of 0 is taken as no site, which
    // cannot be confused with a real result for a search that starts at x 30.
    ASSERT_NE(b->buildSite.x, 0.0f);
    const objpos site = b->buildSite;
    // The robot stands next to the site and builds the tower there, turned by nothing.
    const std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    const order& o = sent[0];
    EXPECT_EQ(o.kind, OM_SENDMOVE);
    EXPECT_EQ(o.type, ORDER_MOVE);
    EXPECT_EQ(o.unit, robot->handleRecord.handle);
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(o.value, kTower);
    // The order carries three positions: a is where the robot is to stand, while b and c both hold
    // the building site.
    EXPECT_EQ(o.b.x, site.x);
    EXPECT_EQ(o.b.z, site.z);
    EXPECT_EQ(o.c.x, site.x);
    EXPECT_EQ(o.c.z, site.z);
    EXPECT_GT(o.a.distanceSquaredXZ(site), 1.0f) << "not on the site itself";
    // Word 0 is the type to build, word 3 the handle of the robot, and word 4 the turn as the bits
    // of a float, so that 0 means no turn.
    EXPECT_EQ(o.words[0], kTower);
    EXPECT_EQ(o.words[3], robot->handleRecord.handle);
    EXPECT_EQ(o.words[4], 0);
    EXPECT_EQ(engine->getFailureCount(), 0);
    // The site's cells carry the structure bit; the search found the site in red's land.
    EXPECT_NE(attributeMap::getCell(int(site.x), int(site.z)) & attributeMap::kBlocked, 0u);
    EXPECT_TRUE(territory::isPositionOwnedBy(site, red));
    EXPECT_EQ(battalions(), 1);
}

TEST_F(actions, TheSiteSearchWalksAnOutwardSpiralFromAJitteredStart) {
    // Red owns the middle of the map (4 x 4 territories of 16, the middle four red's), where a
    // building fits anywhere; the walk tests a position there, and only there, toward its 20,
    // and goes on until 20 such positions or 100 moves.
    resetTerritories();
    // The old territories are cleared before the new grid is laid, and the new ones are created
    // from it. Sixty-four cells over four columns gives territories 16 wide, with centres at 8,
    // 24, 40 and 56.
    territory::layoutGrid(oxCBox2d(0, 0, 64, 64), 4, 4);
    terrIterator::createAll();
    // The upper bounds are exclusive, so a position at exactly 48 belongs to the next territory.
    // Of the centres only 24 and 40 pass on each axis, which makes red the owner of 2 x 2 = 4 of
    // the 16.
    auto inMiddle = [](const objpos& p) { return p.x >= 16 && p.x < 48 && p.z >= 16 && p.z < 48; };
    for (int i = 0; i < 16; ++i) {
        territory* t = territories[i];
        const objpos centre((t->getMinX() + t->getMaxX()) / 2, 0,
                            (t->getMinZ() + t->getMaxZ()) / 2);
        t->currentFlag->owner = inMiddle(centre) ? red : neutral;
    }
    const objpos start(30, 0, 34);
    // An enemy on every position the walk tests: found nothing, the wish is withdrawn, the
    // battalion goes, the failure is counted.
    construction(kTower, start, make(red, kConstructionRobot, objpos(10, 0, 10)));
    const std::vector<objpos> all = searchWalk(start);
    // An empty walk would place no enemies, and the failure expected below would then have nothing
    // to cause it.
    ASSERT_FALSE(all.empty());
    for (const objpos& p : all)
        ASSERT_TRUE(inMiddle(p));
    block(all);
    engine->process();
    EXPECT_EQ(battalions(), 0);
    EXPECT_EQ(engine->getFailureCount(), 1);
    EXPECT_TRUE(aitest::takeOrders().empty());
    unblock();

    // Enemies on the positions before the n-th, which none of them reaches (the footprint is
    // 6.6 x 3.6 rounded out to whole cells): the robot is sent to the n-th.
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    construction(kTower, start, robot);
    // The walk is computed afresh and not taken from the first half: the jittered start differs
    // from one search to the next.
    const std::vector<objpos> tested = searchWalk(start);
    // Starting at 2 makes sure that at least two positions are refused before the search reaches
    // the expected one.
    size_t n = 2;
    // Tells whether position k keeps enough distance from every earlier one that an enemy there
    // stays out of its footprint. Half the width is 3.3, at most 4.3 after rounding out to cells,
    // so 5 suffices in x; half the depth is 1.8, at most 2.8, so 4 does in z. With an earlier (30,
    // 34), a candidate (34, 36) is rejected, being 4 and 2 away, and (36, 34) is accepted, being 6
    // away in x.
    auto clearOfEarlier = [&](size_t k) {
        for (size_t i = 0; i < k; ++i)
            if (std::fabs(tested[i].x - tested[k].x) < 5.0f &&
                std::fabs(tested[i].z - tested[k].z) < 4.0f)
                return false;
        return true;
    };
    while (n < tested.size() && !clearOfEarlier(n))
        ++n;
    // Without a match n equals the size, and tested[n] below would read past the end.
    ASSERT_LT(n, tested.size());
    block(std::vector<objpos>(tested.begin(), tested.begin() + std::ptrdiff_t(n)));
    engine->process();
    const std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].unit, robot->handleRecord.handle);
    EXPECT_EQ(sent[0].b.x, tested[n].x);
    EXPECT_EQ(sent[0].b.z, tested[n].z);
    // The first half left the count at 1, so this also shows that a successful search sets it back
    // to 0.
    EXPECT_EQ(engine->getFailureCount(), 0);
}

TEST_F(actions, AfterFourFailuresTheBuildingIsTriedTurned) {
    for (int i = 1; i <= 4; ++i) {
        construction(kTower, objpos(30, 0, 30), make(red, kConstructionRobot, objpos(10, 0, 10)));
        // Every round needs its own enemies because every search has its own jittered start. Those
        // of earlier rounds stay where they are and can only add refusals.
        blockSearch(objpos(30, 0, 30));
        engine->process();
        EXPECT_EQ(engine->getFailureCount(), i);
    }
    unblock();
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    construction(kTower, objpos(30, 0, 30), robot);
    // The ground is free again, so the tower would fit unturned as well. It is the count of four
    // failures that makes the engine turn it, and the success then clears the count.
    engine->process();
    const std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[4], bitsOf(90.0f)) << "turned by 90 degrees";
    EXPECT_EQ(engine->getFailureCount(), 0);
}

TEST_F(actions, ABuildingTypeWithoutAModelFailsItsSiteSearch) {
    // The refinery has no model in this world: no footprint to place, no robot sent.
    constexpr int kRefinery = 48;
    // Checks the premise first: should this type ever get a model in the test world, the test
    // stops here and not at a less telling check below.
    ASSERT_EQ(the3dEngine->createModel(30, 0, 30, kRefinery, oxCColour(0, 0, 0, 255)), nullptr);
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    construction(kRefinery, objpos(30, 0, 30), robot);
    engine->process();
    EXPECT_TRUE(aitest::takeOrders().empty());
    EXPECT_EQ(engine->getFailureCount(), 1);
}

TEST_F(actions, ASurplusFactoryIsNotBuiltWhileTheIncomeIsLow) {
    // One failure counted before: the cancel clears it.
    construction(kTower, objpos(30, 0, 30), make(red, kConstructionRobot, objpos(10, 0, 10)));
    blockSearch(objpos(30, 0, 30));
    engine->process();
    ASSERT_EQ(engine->getFailureCount(), 1);
    unblock();
    // The first factory is built even without credits. A second one is cancelled at 0 credits and
    // built at 600, and with two owned even 600 credits do not bring a third.
    struct Case {
        int32_t credits, owned;
        bool built;
    } cases[] = {{0, 1, false}, {0, 0, true}, {600, 1, true}, {600, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.credits << " credits, " << c.owned << " owned");
        red->setCredits(c.credits);
        // Only the player's counter is set; no factory object exists, so the surplus check has to
        // work from this count.
        red->setTypeCount(kRobotFactory, uint16_t(c.owned));
        construction(kRobotFactory, objpos(30, 0, 30),
                     make(red, kConstructionRobot, objpos(10, 0, 10)));
        engine->process();
        EXPECT_EQ(aitest::takeOrders().size(), c.built ? 1u : 0u);
        // A cancelled surplus building is not a failed search: the battalion goes, yet nothing is
        // added to the failure count.
        EXPECT_EQ(engine->getFailureCount(), 0);
        EXPECT_EQ(battalions(), c.built ? 1 : 0);
        // The head of the list is read again on each pass because the removal unlinks it. A
        // battalion left over would spoil the count of the next case.
        while (battalion* b = red->getFirstBattalion())
            red->removeBattalion(b, true);
    }
}

TEST_F(actions, AnExactBuildOutsideThePlayersLandFailsAtOnce) {
    territories[3]->currentFlag->owner = blue;
    const objpos inBlue(48, 0, 48);
    ASSERT_FALSE(territory::isPositionOwnedBy(inBlue, red));
    // This job goes the whole way from the manager's wish through the request manager to a
    // battalion, without the construction() helper, so that there is a wish the failure can
    // withdraw.
    manager->requestBuildBuilding(kTower, 1, inBlue, true);
    manager->process();
    red->getRequestManager()->process();
    battalion* b = red->getFirstBattalion();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->action, AP_ACTION_CONSTRUCT_EXACT_POS);
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    b->takeUnit(robot);
    // The site itself is free: failing shows that no position was tested.
    engine->process();
    EXPECT_EQ(battalions(), 0);
    EXPECT_EQ(engine->getFailureCount(), 1);
    // The wish at that position is withdrawn.
    EXPECT_EQ(manager->getBuildingValue(kTower), 0);
}

TEST_F(actions, MembersAttackTheTargetFromTheirPlacesUnlessTheyCannotHitIt) {
    gameType = 0;
    red->setBoltOns(new aiBoltOnManagerManager);
    // The cast turns a null result into null, so the assertion below still catches a bolt-on that
    // was not made.
    auto* skirmish = static_cast<aiSkirmishManager*>(
        red->getBoltOns()->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0));
    ASSERT_NE(skirmish, nullptr);
    unit* target = make(blue, kTank, objpos(40, 0, 40));
    battalion* b = red->createBattalionAroundUnit(AP_ACTION_ATTACK, AP_CTYPE_UNIT, target, 0, 0);
    b->addUnitCount(kRobot, 1);
    b->addUnitCount(kConstructionRobot, 1);
    unit* laser = make(red, kRobot, objpos(20, 0, 20));
    unit* robot = make(red, kConstructionRobot, objpos(21, 0, 20));
    b->takeUnit(laser);
    b->takeUnit(robot);
    // These two checks fix the premise: the laser has a weapon against the tank and the
    // construction robot has none. That is why two members produce a single order.
    ASSERT_NE(selectWeaponIndex(kRobot, kTank), -1);
    ASSERT_EQ(selectWeaponIndex(kConstructionRobot, kTank), -1);
    // Drops the orders queued while the battalion was being set up, so that only those of the
    // coming engine run are counted.
    aitest::takeOrders();
    jxtest::clearJournal();
    engine->queueBattalionAction(AP_ACTION_ATTACK, AP_CTYPE_UNIT, b);
    engine->process();
    const std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_SENDATTACK_NME);
    EXPECT_EQ(sent[0].type, ORDER_ATTACK_NME);
    EXPECT_EQ(sent[0].unit, laser->handleRecord.handle);
    EXPECT_EQ(sent[0].flags, ORDER_ADD_REPLACE);
    EXPECT_EQ(sent[0].target, target->handleRecord.handle);
    EXPECT_EQ(sent[0].a.x, 40.0f);
    // The member's record keeps the target and the place that went out in its order. For the
    // robot, which cannot hit the target, the target stays 0.
    battalionObject* record = b->findMember(laser);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->memberTarget, target->handleRecord.handle);
    EXPECT_EQ(record->place.x, sent[0].b.x);
    EXPECT_EQ(b->findMember(robot)->memberTarget, 0);
    // The skirmish manager hears of the attack on a building of level 2.
    EXPECT_EQ(skirmish->alertLevel, 2);
    // The attack only leaves the alert with its position; dealing with it is left to the skirmish
    // manager.
    EXPECT_FALSE(skirmish->alertHandled);
    EXPECT_EQ(skirmish->alertPosition.x, 40.0f);
    EXPECT_EQ(skirmish->alertPosition.z, 40.0f);
    // The target gone: the battalion goes.
    removeUnit(target);
    engine->queueBattalionAction(AP_ACTION_ATTACK, AP_CTYPE_UNIT, b);
    engine->process();
    EXPECT_EQ(battalions(), 0);
    EXPECT_TRUE(aitest::takeOrders().empty());
}

TEST_F(actions, BoardingFillsTheCarriersRoomAndSeatsAndSkipsBuildings) {
    auto* ship = new carrier(red, 15, objpos(30, 0, 30));
    units.emplace_back(ship);
    battalion* b = red->createBattalionAroundUnit(AP_ACTION_BOARD, AP_CTYPE_UNIT, ship, 0, 0);
    b->addUnitCount(kRobot, 3);
    std::vector<unit*> riders;
    for (int i = 0; i < 3; ++i) {
        riders.push_back(make(red, kRobot, objpos(20.0f + float(i), 0, 20)));
        b->takeUnit(riders.back());
    }
    // A building record among the members is skipped and the walk goes on.
    auto* odd = new battalionObject(make(red, kTower, objpos(25, 0, 25)));
    // The record is linked in by hand directly behind the first member, so the walk meets it
    // before the second and third riders. Stopping at it would leave the first case with one order
    // where three are expected.
    odd->next = b->firstMember->next;
    b->firstMember->next = odd;
    // The number boarding is the smallest of the room, the free seats and the three riders. With
    // 10 room, 2 seats and 1 aboard one seat is free, so one rider goes; with 2 room and 4 free
    // seats, two go.
    struct Case {
        int space, limit, aboard;
        size_t boarding;
    } cases[] = {{10, 4, 0, 3}, {2, 4, 0, 2}, {10, 2, 1, 1}, {10, 4, 4, 0}, {0, 4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.space << " room, " << c.limit << " seats, " << c.aboard << " aboard");
        ship->space = c.space;
        ship->limit = c.limit;
        ship->aboard = c.aboard;
        aitest::takeOrders();
        // The orders are only read and never carried out, so the same riders can be sent again in
        // each case.
        engine->queueBattalionAction(AP_ACTION_BOARD, AP_CTYPE_UNIT, b);
        engine->process();
        const std::vector<order> sent = aitest::takeOrders();
        ASSERT_EQ(sent.size(), c.boarding);
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].kind, OM_BOARD);
            EXPECT_EQ(sent[i].type, ORDER_BOARD);
            EXPECT_EQ(sent[i].unit, riders[i]->handleRecord.handle);
            EXPECT_EQ(sent[i].flags, 0);
            EXPECT_EQ(sent[i].target, ship->handleRecord.handle);
        }
    }
    // The hand-made record is taken out before the battalion is torn down. Its own link is cleared
    // so that it no longer leads to the riders, and the unit's battalion pointer is reset here
    // because the record does not leave through the battalion.
    b->firstMember->next = odd->next;
    odd->next = nullptr;
    odd->unit()->battalion = nullptr;
    delete odd;
}

TEST_F(actions, ARepairSendsAConstructionRobotNextToTheBuilding) {
    jxtest::testFactory* site = building(kTower, objpos(30.5f, 0, 30.5f), red);
    unit* robot = make(red, kConstructionRobot, objpos(20, 0, 20));
    unit* laser = make(red, kRobot, objpos(21, 0, 20));
    unit* other = make(red, kRobot, objpos(22, 0, 20));
    // Only the first row has two fitting handles. Each other row spoils exactly one of them,
    // either with 0 for no object or with an object of the wrong kind, so a missing order can be
    // traced to one check.
    const struct {
        const char* what;
        int32_t repairer, target;
        bool sent;
    } cases[] = {
        {"a robot and a building", robot->handleRecord.handle, site->handleRecord.handle, true},
        {"no building", robot->handleRecord.handle, 0, false},
        {"not a building", robot->handleRecord.handle, other->handleRecord.handle, false},
        {"no robot", 0, site->handleRecord.handle, false},
        {"not a construction unit", laser->handleRecord.handle, site->handleRecord.handle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine->queueActionOnTarget(AP_ACTION_REPAIR, AP_CTYPE_BUILDING, uint32_t(c.repairer),
                                    uint32_t(c.target));
        engine->process();
        const std::vector<order> sent = aitest::takeOrders();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (!c.sent)
            continue;
        EXPECT_EQ(sent[0].kind, OM_ORDER_REPAIT_BUILDING);
        EXPECT_EQ(sent[0].type, ORDER_REPAIR_BUILDING);
        EXPECT_EQ(sent[0].unit, robot->handleRecord.handle);
        EXPECT_EQ(sent[0].flags, ORDER_ADD_REPLACE);
        EXPECT_EQ(sent[0].target, site->handleRecord.handle);
        // Position a is where the robot is to stand: more than one unit from the building's
        // centre, as with a new building.
        EXPECT_GT(sent[0].a.distanceSquaredXZ(site->position), 1.0f);
    }
}

TEST_F(actions, UpgradesAndCapturesAreOrdersOnTheirObjects) {
    jxtest::testFactory* centre = building(36, objpos(20.5f, 0, 20.5f), red);
    jxtest::testFactory* prize = building(kTower, objpos(40.5f, 0, 40.5f), neutral);
    unit* leader = make(red, kRobot, objpos(30, 0, 30));
    engine->queueAction(AP_ACTION_UPGRADE, AP_CTYPE_BUILDING, uint32_t(centre->handleRecord.handle),
                        36, nullptr);
    engine->queueAction(AP_ACTION_UPGRADE, AP_CTYPE_FLAG, 4095, kFlag, nullptr);
    battalion* b =
        red->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_BUILDING, prize, 0, 0);
    b->leaderType = kRobot;
    b->addUnitCount(kRobot, 1);
    // Its one unit joins: the job is queued at once.
    b->takeUnit(leader);
    // Two upgrades and the capture are waiting. The upgrade on handle 4095 finds nothing, which
    // leaves two orders, in the sequence in which their actions were queued.
    ASSERT_EQ(engine->queued(), 3);
    aitest::takeOrders();
    engine->process();
    std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, OM_O);
    EXPECT_EQ(sent[0].type, ORDER_UPGRADE);
    EXPECT_EQ(sent[0].unit, centre->handleRecord.handle);
    EXPECT_EQ(sent[0].flags, 0);
    EXPECT_EQ(sent[1].kind, OM_CAPTURE);
    EXPECT_EQ(sent[1].type, ORDER_CAPTURE);
    EXPECT_EQ(sent[1].unit, leader->handleRecord.handle);
    EXPECT_EQ(sent[1].flags, ORDER_ADD_REPLACE);
    EXPECT_EQ(sent[1].target, prize->handleRecord.handle);
    // A capture whose target is gone is reported to the error object, and orders nothing.
    auto* capture = new jxtest::CaptureSink;
    gameError.addSink(capture, true);
    // The battalion knows its target by handle only, so a handle that names nothing has the same
    // effect as a destroyed building.
    b->targetHandle = 4095;
    engine->queueBattalionAction(AP_ACTION_CAPTURE, AP_CTYPE_BUILDING, b);
    engine->process();
    EXPECT_TRUE(aitest::takeOrders().empty());
    ASSERT_EQ(capture->lines.size(), 1u);
    // Only a part of the line is compared, so other text the error object puts around the message
    // does not matter.
    EXPECT_NE(capture->lines[0].find("Eep woz ere"), std::string::npos);
    gameError.removeSink(capture);
}

TEST_F(actions, APositionIsDefendedByTheLeaderAndCountersOfTheEnemiesNearIt) {
    // The matrix is built before the counter is looked up below and before the engine runs.
    buildEffectivenessMatrix();
    const objpos post(40, 0, 40);
    unit* enemy = make(blue, kTank, objpos(44, 0, 40));
    // Red sees it: its members' bands are their weapons' (not their sight's).
    enemy->perPlayer[red->getPlayerNumber()] = 1;
    // The catalogue's counter of the tank; the leader and a third member of other types.
    const int counter = findBestCounterType(kTank, red->getTechLevel());
    // Keeps the three types different whatever the counter is: a counter of 5 gives leader 6 and
    // third member 4, a counter of 4 gives 5 and 3, and any other gives 5 and 4. With equal types
    // the orders could not be told apart by role.
    const int leaderType = counter == 5 ? 6 : 5;
    const int otherType = counter == 4 ? 3 : 4;
    battalion* b = red->createBattalionAtPosition(AP_ACTION_DEFEND, AP_CTYPE_POSITION, post, 0, 0);
    b->leaderType = leaderType;
    for (int type : {leaderType, counter, otherType})
        b->addUnitCount(type, 1);
    unit* leader = make(red, leaderType, objpos(20, 0, 20));
    unit* psycho = make(red, counter, objpos(22, 0, 20));
    unit* laser = make(red, otherType, objpos(24, 0, 20));
    for (unit* u : {leader, psycho, laser})
        b->takeUnit(u);
    aitest::takeOrders();
    engine->queueBattalionAction(AP_ACTION_DEFEND, AP_CTYPE_POSITION, b);
    engine->process();
    const std::vector<order> sent = aitest::takeOrders();
    // One order per member, in the order in which they joined, which the indexes below rely on.
    ASSERT_EQ(sent.size(), 3u);
    // The leader to the position itself.
    EXPECT_EQ(sent[0].kind, OM_SENDMOVE);
    EXPECT_EQ(sent[0].unit, leader->handleRecord.handle);
    EXPECT_EQ(sent[0].flags, ORDER_ADD_REPLACE);
    EXPECT_EQ(sent[0].a.x, post.x);
    EXPECT_EQ(sent[0].words[3], leader->handleRecord.handle);
    // The tank's counter at the tank.
    EXPECT_EQ(sent[1].kind, OM_SENDATTACK_NME);
    EXPECT_EQ(sent[1].unit, psycho->handleRecord.handle);
    EXPECT_EQ(sent[1].target, enemy->handleRecord.handle);
    EXPECT_EQ(b->findMember(psycho)->memberTarget, enemy->handleRecord.handle);
    // The third has no enemy of its own and there is no object to attack: it goes to its place
    // by the position.
    EXPECT_EQ(sent[2].kind, OM_SENDMOVE);
    EXPECT_EQ(sent[2].unit, laser->handleRecord.handle);
    EXPECT_EQ(b->findMember(laser)->place.x, sent[2].a.x);
    // Distances are squared: the place lies within 6 units of the post, and the added 1 leaves a
    // little slack, so the limit is 37.
    EXPECT_LE(sent[2].a.distanceSquaredXZ(post), 6.0f * 6.0f + 1.0f);
}

TEST_F(actions, ADefendedBuildingGoneEndsItsBattalionAndAFlagIsDefendedInFormation) {
    unit* gone = make(red, kTower, objpos(30, 0, 30));
    battalion* b = red->createBattalionAroundUnit(AP_ACTION_DEFEND, AP_CTYPE_BUILDING, gone, 0, 0);
    removeUnit(gone);
    // The battalion still holds the handle of the removed building. The action finds nothing
    // behind it and dissolves the battalion.
    engine->queueBattalionAction(AP_ACTION_DEFEND, AP_CTYPE_BUILDING, b);
    engine->process();
    EXPECT_EQ(battalions(), 0);
    // A flag: the leader's place next to it, the battalion moves there.
    terrFlag* flag = flagOf(3);
    battalion* f = red->createBattalionAroundUnit(AP_ACTION_DEFEND, AP_CTYPE_FLAG, flag, 0, 0);
    f->leaderType = kRobot;
    f->addUnitCount(kRobot, 1);
    unit* leader = make(red, kRobot, objpos(20, 0, 20));
    f->takeUnit(leader);
    aitest::takeOrders();
    engine->queueBattalionAction(AP_ACTION_DEFEND, AP_CTYPE_FLAG, f);
    engine->process();
    const std::vector<order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_SENDMOVE);
    EXPECT_EQ(sent[0].unit, leader->handleRecord.handle);
    // The limit is squared too: the leader's place is less than 5 units from the flag.
    EXPECT_LT(sent[0].a.distanceSquaredXZ(flag->position), 25.0f);
}

TEST_F(actions, ABattalionRemovedWhileItsJobIsQueuedLeavesTheActionWithoutIt) {
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    battalion* b = construction(kTower, objpos(30, 0, 30), robot);
    // Twice queued: both actions name it until it goes.
    engine->queueBattalionAction(AP_ACTION_CONSTRUCT, AP_CTYPE_BUILDING, b);
    // The battalion's own pointer can name only one of the two actions. The removal must therefore
    // clear every action in the queue that refers to it, or the other would keep a dangling
    // pointer.
    red->removeBattalion(b, false);
    ASSERT_EQ(engine->queued(), 2);
    EXPECT_EQ(engine->queuedAt(0)->battalion, nullptr);
    EXPECT_EQ(engine->queuedAt(1)->battalion, nullptr);
    // The actions stay queued without a battalion, so processing them has to cope with a null one
    // and give no orders.
    engine->process();
    EXPECT_TRUE(aitest::takeOrders().empty());
}

TEST_F(actions, TheQueueAndItsBattalionsComeBackWithThePlayer) {
    // Three failures counted first.
    for (int i = 0; i < 3; ++i) {
        construction(kTower, objpos(30, 0, 30), make(red, kConstructionRobot, objpos(12, 0, 10)));
        blockSearch(objpos(30, 0, 30));
        engine->process();
    }
    ASSERT_EQ(engine->getFailureCount(), 3);
    unblock();
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    battalion* b = construction(kTower, objpos(30, 0, 30), robot);
    // The handles 77, 78 and 79 need not name anything, as these actions are saved but never
    // processed. Being different, they show up fields that were swapped on the way.
    engine->queueActionOnTarget(AP_ACTION_REPAIR, AP_CTYPE_BUILDING, 77, 78);
    engine->queueAction(AP_ACTION_UPGRADE, AP_CTYPE_FLAG, 79, kFlag, nullptr);
    std::string error;
    std::unique_ptr<player> read = load(save(red), &error);
    ASSERT_NE(read, nullptr) << error;
    aiActionEngine* readEngine = read->getActionEngine();
    ASSERT_NE(readEngine, nullptr);
    EXPECT_EQ(readEngine->getPlayer(), read.get());
    ASSERT_EQ(readEngine->queued(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const aiActionPacket &x = *engine->queuedAt(i), &y = *readEngine->queuedAt(i);
        EXPECT_EQ(x.action, y.action) << i;
        EXPECT_EQ(x.context, y.context) << i;
        EXPECT_EQ(x.value, y.value) << i;
        EXPECT_EQ(x.data, y.data) << i;
        EXPECT_EQ(x.target, y.target) << i;
        // The two players have separate battalions, so the pointers themselves cannot match. Only
        // their presence is compared here; the link itself is checked below.
        EXPECT_EQ(x.battalion != nullptr, y.battalion != nullptr) << i;
    }
    battalion* readJob = readEngine->queuedAt(0)->battalion;
    ASSERT_NE(readJob, nullptr);
    // Both directions of the link must be restored within the player that was read: the action
    // names the battalion, and the battalion names that same action and its new owner.
    EXPECT_EQ(readJob->actionPacket, readEngine->queuedAt(0));
    EXPECT_EQ(readJob->owner, read.get());
    EXPECT_EQ(readJob->getId(), b->getId());
    // The count travels with the queue, so a player loaded after three failures is still one short
    // of the four that turn a building.
    EXPECT_EQ(readEngine->getFailureCount(), 3);
}

TEST_F(actions, HostileActionArchivesFailTheRead) {
    unit* robot = make(red, kConstructionRobot, objpos(10, 0, 10));
    construction(kTower, objpos(30, 0, 30), robot);
    engine->queueAction(AP_ACTION_UPGRADE, AP_CTYPE_FLAG, 79, kFlag, nullptr);
    const std::vector<unsigned char> sound = save(red);
    // Each case looks behind a class name for a value known to be in the saved bytes and replaces
    // it. The queue holds two actions, so its length 2 becomes 1 << 20, or 1048576, far more than
    // the archive contains.
    struct Case {
        const char* what;
        const char* after;
        int32_t value, with;
    } cases[] = {
        {"an action of no kind", "aiActionPacket", AP_ACTION_CONSTRUCT, 40},
        {"a target kind of none", "aiActionPacket", AP_CTYPE_BUILDING, -3},
        {"a queue longer than the archive", "aiActionEngine", 2, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy of the sound archive, so exactly one value is wrong
        // when it is read.
        std::vector<unsigned char> bytes = sound;
        // A value that is not found stops the test here, so that a case which changed nothing is
        // not mistaken for a reader that accepts bad data.
        ASSERT_TRUE(aitest::patchAfter(bytes, c.after, c.value, c.with));
        std::string error;
        // A refused archive must give no player at all and also say why; a half-read player would
        // be as wrong as a silent failure.
        EXPECT_EQ(load(bytes, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
