// Robots on the real model cache with a morph body (the generated walker, whose keyframe lists
// hold an idle and a walk sequence) under the game clock's fixed 66 ms frames: construction and
// speed, sequences played and waited for, the walk (the door of the building walked into, the
// end of the path, a carrier that turns out full), the idle choices (flags, enemy robots,
// comrades, pickups, neutral vehicles), the idle interval per veteran level, the battalion lead,
// the archive form; and the rotors' states.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "buildings/powerup.h"
#include "catalogue/objinfo.h"
#include "ingame/mouse3d.h"
#include "neterror.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmorph.h"
#include "oxnode.h"
#include "oxpath.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "world/apath.h"
#include "world/building.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/door.h"
#include "world/objectmap.h"
#include "world/robot.h"
#include "world/tests/testobjects.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// These are object type numbers: they index objectInfoTable and go to the constructors of robots,
// buildings, vehicles and pickups, so the tests depend on the catalogue's numbering. Types 1 to 9
// are the robots SetUp loads a body for.
constexpr int kLaser = 1;
constexpr int kPsycho = 2;
constexpr int kTough = 4;
constexpr int kSniper = 5;
constexpr int kSpy = 7;
constexpr int kEngineer = 8;
constexpr int kConstructionRobot = 9;
constexpr int kTank = 12;
constexpr int kHovercraft = 25;
constexpr int kFactory = 33;
constexpr int kCommandCentre = 36;
constexpr int kTeleporter = 44;
constexpr int kHealthPickup = 149;
constexpr int kMissionObject = 72;
// One length for the engine's grid, the object map and the attribute map, whose cell array
// therefore holds 64 * 64 = 4096 entries. The three have to agree, so change it here and not in
// one place of SetUp.
constexpr int kSide = 64;
// The walker's sequences.
constexpr int kIdle = 0;
constexpr int kWalk = 1;

// The target search a test steers: its answers are the test's, its calls go to the journal.
class testCombat : public combat {
  public:
    // The call is noted before the answer is looked up, so a search that finds nothing is in the
    // journal too. The position is written only when there is a target; otherwise the caller's
    // value stays as it was.
    game_object* searchTarget(objpos& out, float*) override {
        jxtest::note("combat::searchTarget");
        if (found)
            out = found->position;
        return found;
    }
    // The fire state becomes part of the note, so a test can check which one was asked about, as
    // in "combat::canEngage 0". The position plays no part in the answer.
    bool canEngage(objpos&, uint16_t fireState) override {
        jxtest::note("combat::canEngage " + std::to_string(fireState));
        return engages;
    }

    // Null means that the search finds nothing. The target is not owned here: it has to live as
    // long as the robot may search.
    commandObj* found = nullptr;
    bool engages = false;
};
poNDynCreate::factory<testCombat> testCombatFactory("robotTestCombat");

// A building a robot walks into: its room as the test says.
class testBuilding : public building {
  public:
    testBuilding(player* owner, int type, const objpos& at) : building(type, at, owner) {
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
    }
    int getCargoSpace() override { return space; }
    int getCargoLimit() override { return limit; }
    int getCargoCount() override { return count; }
    bool isTeleportReady() override { return teleportReady; }

    // Left alone, the building is an empty carrier with ten places and a ready teleporter. A test
    // that wants the robot turned away has to set these itself.
    int space = 10, limit = 10, count = 0;
    bool teleportReady = true;
};

// Gives a packet as text the tests can compare. A move shows its goal cut to whole numbers, so
// (22.0, 0, 22.0) ends in "22,22"; other orders show their first integer, which for a grab, an
// attack or a capture is the target's handle.
std::string describe(const orderPacket& p) {
    const std::string name = orderPacket::getOrderName(p.type);
    if (p.type == ORDER_MOVE) {
        const objpos to = p.getPosition();
        return name + " " + std::to_string(int(to.x)) + "," + std::to_string(int(to.z));
    }
    return name + " " + std::to_string(p.getInt(0));
}

// Follows the list from its head, so the first string is the order at the front of the queue.
std::vector<std::string> ordersOf(const game_object* o) {
    std::vector<std::string> out;
    for (const order* at = o->orders.head; at; at = at->next)
        out.push_back(describe(at->packet));
    return out;
}

class robots : public jxtest::FrontEndTest {
  protected:
    // The base class runs first because the engine read on the next line comes from it. After that
    // come the models, then the map and the players, and last the clock and the random seed, so
    // that a test starts from the same state each time.
    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        // The models below are named without a folder, so both folders have to be on the search
        // path before anything is loaded.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        // Every robot wears the walker's morph but the tough robot, whose body is a plain object.
        for (int type = 1; type <= 9; ++type) {
            preloadRecord r{type, {}};
            // The record starts zeroed and at most one byte less than the field is copied, so the
            // name stays terminated whatever its length.
            std::strncpy(r.file, type == kTough ? "exprobot.oxs" : "walker.oxs", sizeof r.file - 1);
            ASSERT_TRUE(engine->loadModelSlot(r, true)) << type;
        }
        engine->gridSize[0] = engine->gridSize[1] = engine->gridSize[2] = kSide;
        theObjectMap = new ObjectMap(16, float(kSide));
        // The first argument is the slot: 0 for the neutral player, 1 for red, 2 for blue. The
        // owner slots given to flagAt and in the idle cases are these numbers, and red is also the
        // local player.
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        reds.addPlayer(red);
        blues.addPlayer(blue);
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        // The attribute map is global and is about to point into this fixture's own vector. The
        // old pointer and side are kept so that TearDown can put them back before the vector is
        // gone.
        savedCells = attributeMap::cells;
        savedSide = attributeMap::mapSide;
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        ASSERT_TRUE(attributeMap::routeManager.initMap(kSide, attributeMap::kLand));
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1); // the fixed 66 ms frame
        gameClock.init();
        gameClock.update(false);
        // The game clock counts milliseconds and the animators seconds, so 66 becomes 0.066. Both
        // have to start from the same moment, or the first frame would be a jump for the
        // animations.
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, true);
        // A fixed seed makes the draws the same on each run, among them the one a robot takes at
        // its construction.
        gameRandom.setSeed(4242);
        // Several tests write another speed into the shared type table, so the value found is kept
        // here and restored in TearDown.
        speed = objectInfoTable[kLaser]->getMovementSpeed();
        jxtest::clearJournal();
    }
    // The robots go first, while the object map, the players and the other objects still exist;
    // the globals are taken down after them. Keep that order when adding something a robot refers
    // to.
    void TearDown() override {
        for (robot* r : made) {
            if (r->path)
                r->path->status |= apath::kDone;
            // The path has just been marked done, so it is let go of even if the test left it in
            // another state.
            r->cancelPath();
            delete r;
        }
        // The pointers in made are raw and their robots are deleted above, so this only empties
        // the list. Clearing others does destroy its objects, and it has to come before the object
        // map goes.
        made.clear();
        others.clear();
        apath::discard();
        resetTerritories();
        heroInfo::clearAll();
        objectInfoTable[kLaser]->setMovementSpeed(speed);
        attributeMap::cells = savedCells;
        attributeMap::mapSide = savedSide;
        delete theObjectMap;
        theObjectMap = nullptr;
        // The teams are members of the fixture, so the players leave them before the player table
        // is cleared.
        reds.removePlayer(red);
        blues.removePlayer(blue);
        jxtest::clearPlayersTable();
        FrontEndTest::TearDown();
    }

    // The tank made sturdier than every other type for the test: its strength (the effectiveness
    // matrix's row average) is above theirs while the guard lives.
    struct sturdierTank {
        // The strength of a type is worked out when the matrix is built, so a new armour value
        // counts only after the rebuild. The old value is taken in the initialiser, before the
        // table is changed.
        sturdierTank() : armour(objectInfoTable[kTank]->getArmour()) {
            objectInfoTable[kTank]->setArmour(armour + 1000.0f);
            buildEffectivenessMatrix();
        }
        // Working as a guard, it restores the table even when a failed assertion leaves the test
        // early. The matrix is built again, or the raised strength would carry over into later
        // tests.
        ~sturdierTank() {
            objectInfoTable[kTank]->setArmour(armour);
            buildEffectivenessMatrix();
        }
        float armour;
    };
    // Makes a robot for red unless told otherwise, and files it in the object map and with its
    // owner, so that the searches of other robots can find it. The fixture deletes it through
    // made; a test that deletes one itself must take it off that list first.
    robot* make(int type, objpos at, player* owner = nullptr) {
        made.push_back(new robot(type, at, owner ? owner : red));
        robot* r = made.back();
        theObjectMap->move(r);
        // As the owner's object factory does.
        r->owner->storeObject(r);
        return r;
    }
    // A robot whose target search the test steers.
    robot* armed(int type, objpos at, player* owner = nullptr) {
        // The robot is complete before the steered combat object is attached, which then takes the
        // place of the one it had.
        robot* r = make(type, at, owner);
        auto* steering = new testCombat;
        steering->attachTo(r);
        return r;
    }
    // Gives null for a robot made with make instead of armed, so use it only on armed robots.
    static testCombat* steering(robot* r) { return dynamic_cast<testCombat*>(r->combat); }
    // Builds any other game object and keeps it in others. The pointer handed back stays valid
    // until TearDown and must not be deleted by the test.
    template <class T, class... Args> T* other(Args&&... args) {
        others.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        return static_cast<T*>(others.back().get());
    }
    // A ready route along the points (a straight request whose node gets the points).
    apath* route(robot* r, const std::vector<objpos>& points) {
        // Any earlier path is let go of first because r->path is overwritten below. The list must
        // hold at least one point, since its first and last are read for the request.
        r->cancelPath();
        auto* p = new apath(points.front(), points.back(), r->routeVehicle);
        oxCPath* node = p->getPathNode();
        EXPECT_NE(node, nullptr);
        node->clearAllWaypoints();
        for (size_t i = 0; i < points.size(); ++i) {
            node->insertWaypoint(int(i));
            node->setWaypointPosition(int(i), oxCVector3d(points[i].x, points[i].y, points[i].z));
        }
        r->path = p;
        return p;
    }
    // Moves the game one step on: first the clock, then the animators' time taken from it. The
    // nodes are not updated here, so a test that watches a path or a body calls its update after
    // this.
    static void frame() {
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
    }
    // A territory over the box around the position with its flag there, owned by the slot.
    terrFlag* flagAt(objpos at, int ownerSlot) {
        // The territory is a square of 16 by 16 with the position in its middle. Its flag is then
        // put on that position and filed anew in the object map, where a robot's search looks.
        auto* land = new territory(objpos(at.x - 8, 0, at.z - 8), objpos(at.x + 8, 0, at.z + 8),
                                   ownerSlot, at);
        terrFlag* flag = land->currentFlag;
        flag->position = at;
        theObjectMap->move(flag);
        return flag;
    }
    // Runs the idle behaviour now, whatever the last check.
    static void idleNow(robot* r) {
        r->lastIdleCheck = int32_t(gameClock.getTime());
        r->idleUpdate();
    }

    C3dEngine* engine = nullptr;
    std::vector<uint32_t> cells;
    uint32_t* savedCells = nullptr;
    int32_t savedSide = 0;
    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    CTeam reds, blues;
    // Robots are held apart from the other objects because TearDown has to let go of their paths
    // before deleting them.
    std::vector<robot*> made;
    std::vector<std::unique_ptr<game_object>> others;
    float speed = 0.0f;
};

TEST_F(robots, ARobotStandsUprightWithASimpleShadowAndTheMorphsLevelOfDetail) {
    // A copy of the generator foretells the variants: one draw for each robot, above 0.6 giving
    // variant 1, so 0.7 gives 1 and 0.6 gives 0. It has to be copied before the first robot is
    // made, which draws from the real one.
    oxCRandom reference = gameRandom;
    std::vector<uint8_t> variants;
    for (int i = 0; i < 20; ++i)
        variants.push_back(reference.get(0.0f, 1.0f) > 0.6f ? 1 : 0);
    for (int i = 0; i < 20; ++i) {
        robot* r = make(kLaser, {10.0f + float(i), 0, 10});
        EXPECT_EQ(r->variant, variants[size_t(i)]) << i;
        auto* body = dynamic_cast<oxCMorph*>(r->node);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getOption(OX_NODE_ALIGN_TO_GROUND), 0u);
        EXPECT_EQ(body->getShadowMode(), oxSHADOW_SIMPLE);
        EXPECT_TRUE(body->getFlag(OX_MORPH_AUTO_LOD));
        EXPECT_FALSE(body->getFlag(OX_MORPH_HIGHLIGHT));
        EXPECT_FLOAT_EQ(body->getLodRange(), 30.0f);
        EXPECT_NEAR(body->getPosition().x, 10.0f + float(i), 1e-4);
        EXPECT_EQ(r->lastIdleCheck, 0);
    }
    // Equal seeds after twenty robots show that construction takes exactly this one draw. Another
    // draw there would shift every later random choice of the game.
    EXPECT_EQ(gameRandom.getSeed(), reference.getSeed());
}

TEST_F(robots, SpeedFollowsTheTypeTheOwnersFactorAndTheResearchLevel) {
    // The table is changed before the robot is made and restored by TearDown. At research level 3
    // the factor is 1.45, so 2.0 becomes 2.9.
    objectInfoTable[kLaser]->setMovementSpeed(2.0f);
    robot* r = make(kLaser, {10, 0, 10});
    EXPECT_FLOAT_EQ(r->getSpeed(), 2.0f);
    r->speedLevel = 3;
    EXPECT_FLOAT_EQ(r->getSpeed(), 2.0f * 1.45f);
    r->startMove();
    EXPECT_EQ(r->pendingState, GS_WALK);
}

TEST_F(robots, SequencesPlayLoopingOrOnceAndADeathWaitsForItsEnd) {
    robot* r = make(kLaser, {10, 0, 10});
    auto* body = static_cast<oxCMorph*>(r->node);
    // The second argument is the phase to start from and the third asks for looping, which decides
    // between the LOOPFORWARD and PLAYONCE modes checked here.
    r->playSequence(kWalk, 0.25f, true);
    EXPECT_EQ(r->getSequence(), kWalk);
    EXPECT_EQ(body->getCurrentSequence(), kWalk);
    EXPECT_EQ(body->getMode(), oxANIMATOR_LOOPFORWARD);
    EXPECT_FLOAT_EQ(body->getPhase(), 0.25f);

    // The walker's idle sequence loops in the model; played once it ends.
    r->playSequence(kIdle, 0.0f, false);
    EXPECT_EQ(body->getMode(), oxANIMATOR_PLAYONCE);
    r->setSequenceDuration(0.5f);
    EXPECT_FLOAT_EQ(body->getDuration(), 0.5f);
    // While the sequence still plays the call hands back the body it waits for and requests
    // nothing. It has to be called again later; once the sequence has ended it returns null and
    // asks for GS_DIE.
    EXPECT_EQ(r->dieWhenSequenceEnds(), body);
    EXPECT_EQ(r->pendingState, 0);
    EXPECT_FALSE(r->isSequenceFinished());
    for (int i = 0; i < 9; ++i) // 0.59 s
        frame();
    body->getInterpolatedTime(); // the engine's update notices the end
    EXPECT_TRUE(r->isSequenceFinished());
    EXPECT_EQ(r->dieWhenSequenceEnds(), nullptr);
    EXPECT_EQ(r->pendingState, GS_DIE);
}

TEST_F(robots, ABodyThatIsNoMorphPlaysNothingAndDiesAtOnce) {
    robot* r = make(kTough, {10, 0, 10});
    ASSERT_NE(r->node, nullptr);
    ASSERT_NE(r->node->getNodeType(), OX_NODE_TYPE_MORPH);
    // On a plain body the request is dropped without a trace: the sequence number stays 0. Code
    // that waits for isSequenceFinished would wait forever here, while dieWhenSequenceEnds does
    // not wait.
    r->playSequence(kWalk, 0.5f, true);
    EXPECT_EQ(r->getSequence(), 0);
    EXPECT_FALSE(r->isSequenceFinished());
    EXPECT_EQ(r->dieWhenSequenceEnds(), nullptr);
    EXPECT_EQ(r->pendingState, GS_DIE);
}

TEST_F(robots, TheWalkFollowsThePathAndStandsAtItsEndWithoutATarget) {
    objectInfoTable[kLaser]->setMovementSpeed(2.0f);
    robot* r = armed(kLaser, {10, 0, 10});
    route(r, {{10, 0, 10}, {10, 0, 14}});
    r->state = GS_WALK;
    // The first call after entering the walk hangs the robot's node under the path's node and sets
    // how long the path takes: 4 units at 2 a second make 2 seconds.
    r->walkAlongPath();
    oxCPath* pathNode = r->path->getPathNode();
    ASSERT_EQ(r->node->getParent(), pathNode);
    EXPECT_NEAR(pathNode->getDuration(), 2.0f, 1e-4);
    EXPECT_EQ(pathNode->getFlags() & OX_PATH_ORIENT, uint32_t(OX_PATH_ORIENT));
    // 4 units at 2 a second: the walk ends after 31 frames of 66 ms.
    int frames = 0;
    // The path node is updated before the robot looks at it, so the robot sees the end in the same
    // frame. The walk clears r->path at its end, which stops the loop; the limit of 100 turns a
    // walk without end into a failure.
    while (r->path && frames < 100) {
        frame();
        pathNode->update();
        r->walkAlongPath();
        ++frames;
    }
    // 2000 / 66 is 30.3, so the end falls into the 31st frame. One more is allowed for the frame
    // in which the walk began.
    EXPECT_GE(frames, 31);
    EXPECT_LE(frames, 32);
    EXPECT_EQ(r->pendingState, GS_STAND);
    // The last frame: the look-out, then (the path let go of) the search at the end.
    std::vector<std::string> last;
    for (const std::string& line : jxtest::journal())
        if (line.rfind("combat::", 0) == 0)
            last.push_back(line);
    ASSERT_GE(last.size(), 3u);
    // Keeps the last three combat notes. The size was asserted just before, so the iterator cannot
    // run past the beginning.
    last.erase(last.begin(), last.end() - 3);
    EXPECT_EQ(last, (std::vector<std::string>{"combat::searchTarget", "combat::searchTarget",
                                              "combat::canEngage 0"}));
}

TEST_F(robots, TheWalksEndKeepsTheRobotOnATargetItFindsOrCanEngage) {
    // A path still being asked for is not let go of; any other finished path is, and the robot
    // stands at its end whatever it then finds: only its orders tell the cases apart.
    struct Case {
        const char* what;
        // The first flag decides whether the finished path may be let go of, the next two steer
        // the search and the engage question. The last one gives the robot an attack order whose
        // target does not exist.
        bool agrees, finds, engages, staleTarget;
        std::vector<std::string> orders;
    } cases[] = {
        {"the path is not let go of", false, false, false, false, {"ORDER_ATTACK_NME"}},
        {"a target found", true, true, false, false, {"ORDER_ATTACK_NME"}},
        {"a target that can be engaged", true, false, true, false, {"ORDER_ATTACK_NME"}},
        {"nothing: the robot stands", true, false, false, false, {"ORDER_ATTACK_NME"}},
        {"a stale attack is dropped", true, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jxtest::clearJournal();
        robot* r = armed(kLaser, {10, 0, 10});
        robot* enemy = make(kLaser, {20, 0, 20}, blue);
        route(r, {{10, 0, 10}, {10, 0, 12}});
        r->state = GS_WALK;
        r->walkAlongPath();
        // Set by hand, so the path counts as walked without playing its frames.
        r->path->getPathNode()->setMode(oxANIMATOR_FINISHED);
        // A new path asked for while walking keeps the old one until it comes.
        r->pendingState = c.agrees ? 0 : GS_WAIT_FOR_PATH;
        steering(r)->found = c.finds ? enemy : nullptr;
        steering(r)->engages = c.engages;
        // The flag is set beforehand so that the end of the walk can be seen to clear it, and to
        // leave it alone when the path is kept.
        r->combat->aggression |= AGGRESSION_ATTACK_MOVE;
        // The handle 4095 belongs to none of the objects made here. An attack order naming it has
        // to be dropped at the end of the walk, and no ordered target may be left behind.
        const int32_t target = c.staleTarget ? 4095 : enemy->handleRecord.handle;
        r->orders.add(orderPacket(ORDER_ATTACK_NME, target), 0);
        r->walkAlongPath();
        EXPECT_EQ(r->pendingState, c.agrees ? GS_STAND : GS_WAIT_FOR_PATH);
        EXPECT_EQ(r->path == nullptr, c.agrees);
        std::vector<std::string> names;
        for (const order* o = r->orders.head; o; o = o->next)
            names.push_back(orderPacket::getOrderName(o->packet.type));
        EXPECT_EQ(names, c.orders);
        if (c.agrees) {
            EXPECT_EQ(r->combat->aggression & AGGRESSION_ATTACK_MOVE, 0);
            // A live attack's target becomes the ordered one.
            EXPECT_EQ(r->combat->orderedTargetHandle,
                      c.staleTarget ? 0 : enemy->handleRecord.handle);
        } else {
            EXPECT_NE(r->combat->aggression & AGGRESSION_ATTACK_MOVE, 0);
        }
    }
}

TEST_F(robots, TheDoorOfTheBuildingOpensOnTheFinalApproach) {
    objectInfoTable[kLaser]->setMovementSpeed(2.0f);
    auto* factory = other<testBuilding>(red, kFactory, objpos(10, 0, 20));
    factory->doors = new door(0.5f);
    robot* r = armed(kLaser, {10, 0, 10});
    // Boarding needs both the carrier's handle and the order naming it. The walker further down
    // has the handle but a move order, and its door stays shut.
    r->carrierHandle = factory->handleRecord.handle;
    r->orders.add(orderPacket(ORDER_BOARD, factory->handleRecord.handle), 0);
    // Two legs of 4 units: the final approach starts half way, after 2 s.
    route(r, {{10, 0, 10}, {10, 0, 14}, {10, 0, 18}});
    r->state = GS_WALK;
    r->walkAlongPath();
    oxCPath* pathNode = r->path->getPathNode();
    // Three waypoints with legs of equal length put the middle one at half the time, here 2 of 4
    // seconds. The expected frame below rests on this.
    ASSERT_NEAR(pathNode->getWaypointRelativeTime(1), 0.5f, 1e-5);
    int opened = -1;
    // Notes the number of the first frame that finds the door open, counted from 1. Sixty frames
    // are 3.96 s, just short of the 4 s walk, so the path is still there to be updated.
    for (int i = 0; i < 60 && opened < 0; ++i) {
        frame();
        pathNode->update();
        r->walkAlongPath();
        if (factory->doors->isOpen())
            opened = i + 1;
    }
    // 2 s are 30.3 frames of 66 ms.
    EXPECT_EQ(opened, 31);
    // The closing time is in the game clock's milliseconds and counts from the frame that opened
    // the door.
    EXPECT_EQ(factory->doorCloseTime, gameClock.getTime() + 4000);
    // Not for a walk that is no boarding.
    auto* hangar = other<testBuilding>(red, kFactory, objpos(30, 0, 20));
    hangar->doors = new door(0.5f);
    robot* walker = armed(kLaser, {30, 0, 10});
    walker->carrierHandle = hangar->handleRecord.handle;
    walker->orders.add(orderPacket(ORDER_MOVE), 0);
    route(walker, {{30, 0, 10}, {30, 0, 14}, {30, 0, 18}});
    walker->state = GS_WALK;
    walker->walkAlongPath();
    // Forty frames are 2.64 s: well past the middle waypoint, where the door would have opened,
    // and short of the end, so the path can still be read.
    for (int i = 0; i < 40; ++i) {
        frame();
        walker->path->getPathNode()->update();
        walker->walkAlongPath();
    }
    EXPECT_FALSE(hangar->doors->isOpen());
}

TEST_F(robots, AFullCarrierEndsTheWalk) {
    // The size has to be above zero for "size - 1" to be a real shortage of one instead of a
    // negative room.
    const int size = objectInfo::getCargoSize(kLaser);
    ASSERT_GT(size, 0);
    struct Case {
        const char* what;
        // Room and seats are separate limits. With the space sufficient, 3 of 4 seats taken lets
        // the robot on and 4 of 4 turns it away. The command centre row has no room and no free
        // seat and still lets it walk, and a teleporter must also be ready and not in state 40.
        int type, space, limit, count;
        bool ready;
        uint16_t state;
        bool givesUp;
    } cases[] = {
        {"room", kFactory, size, 4, 3, true, GS_WORK, false},
        {"too little room", kFactory, size - 1, 4, 3, true, GS_WORK, true},
        {"every seat taken", kFactory, size, 4, 4, true, GS_WORK, true},
        {"the command centre takes every robot", kCommandCentre, 0, 4, 4, true, GS_WORK, false},
        {"a teleporter not ready", kTeleporter, size, 4, 3, false, GS_WORK, true},
        {"a teleporter in state 40", kTeleporter, size, 4, 3, true, 40, true},
        {"a ready teleporter", kTeleporter, size, 4, 3, true, GS_WORK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* carrier = other<testBuilding>(red, c.type, objpos(20, 0, 20));
        carrier->space = c.space;
        carrier->limit = c.limit;
        carrier->count = c.count;
        carrier->teleportReady = c.ready;
        carrier->state = c.state;
        robot* r = armed(kLaser, {10, 0, 10});
        // Handle, order and path are all set, as on a real way into a carrier, so that giving up
        // can be seen to clear every one of them.
        r->carrierHandle = carrier->handleRecord.handle;
        r->orders.add(orderPacket(ORDER_BOARD, carrier->handleRecord.handle), 0);
        route(r, {{10, 0, 10}, {20, 0, 20}});
        r->state = GS_WALK;
        // A single call is enough: the carrier is asked about its room during the walk, not only
        // on arrival.
        r->walkAlongPath();
        EXPECT_EQ(r->carrierHandle == 0, c.givesUp);
        EXPECT_EQ(r->path == nullptr, c.givesUp);
        EXPECT_EQ(r->orders.head == nullptr, c.givesUp);
        // Giving up asks for GS_STAND. A robot that goes on has no request pending, so its walk is
        // not disturbed.
        EXPECT_EQ(r->pendingState, c.givesUp ? GS_STAND : 0);
    }
}

TEST_F(robots, AWalkingRobotLooksForTargetsUnlessItIsAnEngineerOrBoarding) {
    struct Case {
        const char* what;
        int type;
        bool boarding, blocked;
        bool looks;
    } cases[] = {
        {"a laser", kLaser, false, false, true},
        {"an engineer", kEngineer, false, false, false},
        {"on its way into a carrier", kLaser, true, false, false},
        {"a comrade standing in its way", kLaser, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No route is given: the look-out does not depend on having a path. The robots of the
        // earlier cases stay on this spot until TearDown, so the case that expects a search comes
        // first, and one added after it starts with comrades around.
        robot* r = armed(c.type, {40, 0, 40});
        if (c.boarding)
            r->carrierHandle = 1;
        if (c.blocked)
            make(kLaser, {40.2f, 0, 40});
        // Cleared after the robots are made, so that only the walk's own calls are judged.
        jxtest::clearJournal();
        r->state = GS_WALK;
        r->walkAlongPath();
        EXPECT_EQ(jxtest::journalInOrder({"combat::searchTarget"}), c.looks);
    }
}

// The idle choices: each case a robot at (20, 0, 20) and what it queues.
TEST_F(robots, TheIdleChoices) {
    // The attack cases mean something only if a laser robot has a weapon to use on another one; -1
    // would stand for none.
    ASSERT_NE(selectWeaponIndex(kLaser, kLaser), -1);
    // The tank is the most effective of the vehicles the cases offer, and worth more than a
    // laser robot.
    const sturdierTank sturdier;
    ASSERT_GT(getTypeEffectivenessAverage(kTank), getTypeEffectivenessAverage(13));
    ASSERT_GT(getTypeEffectivenessAverage(kTank), getTypeEffectivenessAverage(kLaser));
    struct Case {
        const char* what;
        int type;
        bool computer;
        int flagOwner; // slot; -1 no flag
        // Measured along x from the robot. The cases use 3 for a flag within reach and 6 for one
        // beyond it.
        float flagDistance;
        bool enemyRobot, comradeTakes, hiddenSpyEnemy;
        int pickup; // type; 0 none
        // The first means that a comrade has a move order to the nearer pickup, the second that
        // both pickups are already carried by a robot.
        bool pickupTaken, pickupUnavailable;
        std::vector<int> vehicles; // neutral vehicle types within 4
        int32_t queued;            // the order type queued first (0 none)
    } cases[] = {
        {"an enemy flag",
         kLaser,
         false,
         2,
         3,
         false,
         false,
         false,
         0,
         false,
         false,
         {},
         ORDER_GRAB_FLAG},
        {"a neutral flag",
         kLaser,
         false,
         0,
         3,
         false,
         false,
         false,
         0,
         false,
         false,
         {},
         ORDER_GRAB_FLAG},
        {"its own flag", kLaser, false, 1, 3, false, false, false, 0, false, false, {}, 0},
        {"a flag out of reach", kLaser, false, 2, 6, false, false, false, 0, false, false, {}, 0},
        {"a spy takes no flag", kSpy, false, 2, 3, false, false, false, 0, false, false, {}, 0},
        {"an enemy robot at the flag is attacked",
         kLaser,
         false,
         2,
         3,
         true,
         false,
         false,
         0,
         false,
         false,
         {},
         ORDER_ATTACK_NME},
        {"a hidden spy is not", kLaser, false, 2, 3, true, false, true, 0, false, false, {}, 0},
        {"a comrade takes the flag",
         kLaser,
         false,
         2,
         3,
         true,
         true,
         false,
         0,
         false,
         false,
         {},
         0},
        {"the grab comes before the pickup",
         kLaser,
         false,
         2,
         3,
         false,
         false,
         false,
         kHealthPickup,
         false,
         false,
         {},
         ORDER_GRAB_FLAG},
        {"a pickup",
         kLaser,
         false,
         -1,
         0,
         false,
         false,
         false,
         kHealthPickup,
         false,
         false,
         {},
         ORDER_MOVE},
        {"a pickup a comrade walks to",
         kLaser,
         false,
         -1,
         0,
         false,
         false,
         false,
         kHealthPickup,
         true,
         false,
         {},
         0},
        {"a pickup somebody carries",
         kLaser,
         false,
         -1,
         0,
         false,
         false,
         false,
         kHealthPickup,
         false,
         true,
         {},
         0},
        {"a mission object",
         kLaser,
         false,
         -1,
         0,
         false,
         false,
         false,
         kMissionObject,
         false,
         false,
         {},
         ORDER_MOVE},
        {"computer players fetch only pickups",
         kLaser,
         true,
         -1,
         0,
         false,
         false,
         false,
         kMissionObject,
         false,
         false,
         {},
         0},
        {"a computer player's pickup",
         kLaser,
         true,
         -1,
         0,
         false,
         false,
         false,
         kHealthPickup,
         false,
         false,
         {},
         ORDER_MOVE},
        {"the most effective neutral vehicle",
         kLaser,
         false,
         -1,
         0,
         false,
         false,
         false,
         0,
         false,
         false,
         {13, kTank},
         ORDER_CAPTURE},
        {"a hovercraft is not on the ground",
         kLaser,
         false,
         -1,
         0,
         false,
         false,
         false,
         0,
         false,
         false,
         {kHovercraft},
         0},
        {"a construction robot captures nothing",
         kConstructionRobot,
         false,
         -1,
         0,
         false,
         false,
         false,
         0,
         false,
         false,
         {kTank},
         0},
    };
    // The cases lie on a grid, four to a row and 14 apart, so slot 5 is at x 34 and z 34. They
    // need the distance because robots, flags and vehicles of earlier cases stay until TearDown
    // and could otherwise be chosen.
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on ground of its own.
        const float x = 20.0f + float(slot % 4) * 14.0f, z = 20.0f + float(slot / 4) * 14.0f;
        ++slot;
        // Kind 2 makes red a computer player and 1 an ordinary one. Red is shared by all the
        // cases, so the kind is set each time and put back to 1 at the end.
        red->setKind(c.computer ? 2 : 1);
        terrFlag* flag = nullptr;
        if (c.flagOwner >= 0)
            flag = flagAt({x + c.flagDistance, 0, z}, c.flagOwner);
        robot* r = make(c.type, {x, 0, z});
        r->state = GS_STAND;
        robot* enemy = nullptr;
        if (c.enemyRobot) {
            // The enemy stands 1.5 from the robot and is a laser or a spy. Only the spy has the
            // cloak record that the hidden case needs.
            enemy = make(c.hiddenSpyEnemy ? kSpy : kLaser, {x, 0, z + 1.5f}, blue);
            if (c.hiddenSpyEnemy) {
                ASSERT_NE(enemy->cloakRecord, nullptr);
                enemy->cloakRecord->cloaked = true;
                // Cloaking alone is not the whole condition: the time the spy was last shown is
                // set five seconds back, so that it does not count as just seen.
                enemy->spyShownTime = gameClock.getTime() - 5000;
            }
        }
        if (c.comradeTakes) {
            robot* comrade = make(kLaser, {x - 1.5f, 0, z});
            // The order alone marks the flag as taken; the comrade does not have to move. The case
            // has an enemy near the flag as well, and still the robot queues neither the grab nor
            // the attack.
            comrade->orders.add(orderPacket(ORDER_GRAB_FLAG, flag->handleRecord.handle), 0);
        }
        if (c.pickup) {
            auto* pickup = other<powerup>(objpos(x + 2, 0, z + 2), c.pickup, nullptr);
            // The first pickup is about 2.8 away and this one 5, and the expected move goes to the
            // first. It also shows that a robot does not turn to the farther one when the nearer
            // is taken.
            auto* farther = other<powerup>(objpos(x + 4, 0, z + 3), c.pickup, nullptr);
            if (c.pickupUnavailable) {
                // Both carried by a robot far away.
                robot* carrier = make(kLaser, {x, 0, z + 10});
                pickup->carrierHandle = farther->carrierHandle = carrier->handleRecord.handle;
            }
            if (c.pickupTaken) {
                robot* comrade = make(kLaser, {x + 3, 0, z + 3});
                orderPacket move(ORDER_MOVE);
                // The goal is exactly the pickup's position, which is how the robot recognises
                // that a comrade is on his way to it.
                move.setPositionAt(0, pickup->position);
                comrade->orders.add(move, 0);
            }
        }
        // Each vehicle sturdier than the one before.
        commandObj* lastVehicle = nullptr;
        // The vehicles stand in a row one unit apart, at x + 1, x + 2 and so on. The last in a
        // case's list is the one expected to be captured, so a new list must end with its most
        // effective type.
        for (size_t i = 0; i < c.vehicles.size(); ++i) {
            auto* v = other<jxtest::testCommand>(neutral, c.vehicles[i], "vehicle",
                                                 objpos(x + 1.0f + float(i), 0, z - 1));
            // Each has more health than the robot itself, so that changing into it is a gain.
            v->health = r->health + 10.0f + float(i);
            lastVehicle = v;
        }
        idleNow(r);
        const std::vector<std::string> queued = ordersOf(r);
        // Comparing with an empty list rather than counting prints the orders that were queued by
        // mistake.
        if (c.queued == 0) {
            EXPECT_EQ(queued, std::vector<std::string>{});
            continue;
        }
        ASSERT_FALSE(queued.empty());
        // Built in the form describe gives: the order's name, a blank, then a handle or the cut
        // coordinates. A change to one needs the same change in the other.
        std::string expected = orderPacket::getOrderName(c.queued);
        if (c.queued == ORDER_GRAB_FLAG)
            expected += " " + std::to_string(flag->handleRecord.handle);
        else if (c.queued == ORDER_ATTACK_NME)
            expected += " " + std::to_string(enemy->handleRecord.handle);
        else if (c.queued == ORDER_MOVE)
            expected += " " + std::to_string(int(x + 2)) + "," + std::to_string(int(z + 2));
        else if (c.queued == ORDER_CAPTURE)
            expected += " " + std::to_string(lastVehicle->handleRecord.handle);
        // Only the front order is compared, so further orders behind it do not fail the case.
        EXPECT_EQ(queued.front(), expected);
    }
    red->setKind(1);
}

TEST_F(robots, AnAttackOnTheRobotAtTheFlagCarriesItsPosition) {
    terrFlag* flag = flagAt({23, 0, 20}, 2);
    robot* r = make(kLaser, {20, 0, 20});
    robot* enemy = make(kLaser, {21, 0, 22}, blue);
    idleNow(r);
    ASSERT_NE(r->orders.head, nullptr);
    const orderPacket& attack = r->orders.head->packet;
    EXPECT_EQ(attack.type, ORDER_ATTACK_NME);
    EXPECT_EQ(attack.getInt(0), enemy->handleRecord.handle);
    // The packet holds the handle at index 0 and the enemy's position twice, from index 1 and from
    // index 4, each position filling three places. With the enemy at (21, 0, 22) the z of the
    // first is 22 and the x of the second 21.
    EXPECT_FLOAT_EQ(attack.positionAt(1).z, 22.0f);
    EXPECT_FLOAT_EQ(attack.positionAt(4).x, 21.0f);
    // A second idle check queues no second attack; the flag stays free.
    idleNow(r);
    EXPECT_EQ(r->orders.countOrders(ORDER_ATTACK_NME, 0), 1);
    EXPECT_FALSE(flag->isBusy());
}

TEST_F(robots, OrdersThatBusyTheRobotKeepItFromTheFlag) {
    for (int32_t type :
         {ORDER_BUILD_NOW, ORDER_BOARD, ORDER_CONVERT, ORDER_INFECT, ORDER_MOVE_UNRESTRICTED}) {
        SCOPED_TRACE(orderPacket::getOrderName(type));
        // The territories of the round before are removed, so that the robot has one new flag in
        // reach and no leftover from another order type.
        resetTerritories();
        flagAt({23, 0, 20}, 2);
        robot* r = make(kLaser, {20, 0, 20});
        // The type alone keeps the robot busy; the order carries no target or position.
        r->orders.add(orderPacket(type), 0);
        idleNow(r);
        EXPECT_EQ(r->orders.countOrders(ORDER_GRAB_FLAG, 0), 0);
    }
}

TEST_F(robots, ANamedHeroOnTheListCapturesNoVehicle) {
    // The two heroes differ only in the last argument, which is 0 for the one on the list and 1
    // for the other.
    const int32_t shown = heroInfo::add("Bravo", 0, 0, 0, 0, 0);
    const int32_t unlisted = heroInfo::add("Charlie", 0, 0, 0, 0, 1);
    const sturdierTank sturdier;
    ASSERT_GT(getTypeEffectivenessAverage(kTank), getTypeEffectivenessAverage(kLaser));
    struct Case {
        // An index of -1 is a robot without a hero, and 77 is an index that was never added. Both
        // capture as an ordinary robot does, so a lookup that finds nothing must not hold the
        // robot back.
        int32_t hero;
        bool captures;
    } cases[] = {{-1, true}, {shown, false}, {unlisted, true}, {77, true}};
    // Each robot has a tank of its own one unit away, and the pairs stand 12 apart so that none
    // reaches for a neighbour's.
    float x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hero);
        robot* r = make(kLaser, {x, 0, 20});
        r->heroIndex = c.hero;
        r->state = GS_STAND;
        other<jxtest::testCommand>(neutral, kTank, "tank", objpos(x + 1, 0, 20))->health =
            r->health + 1;
        idleNow(r);
        EXPECT_EQ(r->orders.countOrders(ORDER_CAPTURE, 0), c.captures ? 1 : 0);
        x += 12;
    }
}

TEST_F(robots, TheIdleCheckRunsOncePerIntervalOfTheVeteranLevel) {
    struct Case {
        // The rows fit an interval of 6000 ms less 1000 for each level: 6000 at level 0, 5000 at
        // level 1, 1000 at level 5 and none at level 6. Level 7 would come to -1000 and has to act
        // as no wait at all.
        int32_t level;
        int64_t elapsed;
        bool checks;
    } cases[] = {
        {1, 4999, false},
        {1, 5000, true},
        {0, 5999, false},
        {0, 6000, true},
        {5, 999, false},
        {5, 1000, true},
        {6, 0, true},
        {6, 1, true},
        // Beyond level 6 no wrapped interval stops the checks.
        {7, 1, true},
        {9, 66, true},
    };
    // The clock is then still short of five seconds, so a robot last checked 5000 or 6000 ms ago
    // gets a time below zero. The elapsed time has to come out right from such a value too.
    for (int i = 0; i < 70; ++i)
        frame(); // 4.6 s
    const int32_t now = int32_t(gameClock.getTime());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " after " << c.elapsed);
        robot* r = make(kLaser, {20, 0, 20});
        r->level = c.level;
        r->lastIdleCheck = now - int32_t(c.elapsed);
        r->idleUpdate();
        // A check that runs writes the current time into lastIdleCheck, and that is how it is
        // noticed here.
        EXPECT_EQ(r->lastIdleCheck == now, c.checks);
    }
}

TEST_F(robots, AnIdleRobotInACarrierOnlyKeepsTheTime) {
    auto* carrier = other<testBuilding>(red, kFactory, objpos(20, 0, 24));
    flagAt({22, 0, 20}, 2);
    robot* r = make(kLaser, {20, 0, 20});
    // The flag is 2 away and belongs to blue, which would be reason enough for a grab. Being in
    // cargo alone keeps the order from being queued.
    r->inCargo = carrier->handleRecord.handle;
    idleNow(r);
    EXPECT_EQ(r->orders.head, nullptr);
    EXPECT_EQ(r->lastIdleCheck, int32_t(gameClock.getTime()));
}

TEST_F(robots, IdleLasersPsychosAndSnipersEnterTheirStateWhenTheTimerRunsOut) {
    for (int type : {kLaser, kPsycho, kSniper, kTough}) {
        SCOPED_TRACE(type);
        robot* r = make(type, {20.0f + float(type) * 4, 0, 50});
        r->state = GS_STAND;
        // Runs for 100 ms, so the first idle check finds it still running and asks for nothing.
        // One frame of 66 ms would not be enough; the two below make 132 ms.
        r->idleTimer.start(100);
        idleNow(r);
        EXPECT_EQ(r->pendingState, 0);
        frame();
        frame();
        idleNow(r);
        // The tough robot has no such state: its timer runs out as well, but nothing is requested.
        EXPECT_EQ(r->pendingState, type == kTough ? 0 : robot::kIdleTimerState);
    }
}

TEST_F(robots, ARobotOnItsWayOrHoldingAnOrderDoesNotLeaveItForTheHunt) {
    struct Case {
        const char* name;
        uint16_t state;
        bool order;
        uint16_t expected;
    } cases[] = {
        {"standing without orders", GS_STAND, false, robot::kIdleTimerState},
        {"walking", GS_WALK, true, 0},
        {"standing with a move still queued", GS_STAND, true, 0},
    };
    float x = 20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        robot* r = make(kLaser, {x, 0, 50});
        x += 4.0f;
        r->state = c.state;
        // The timer runs out in every row, so only the state and the order make the difference.
        // The third row stands like the first, and the queued move by itself is enough to keep the
        // robot from leaving.
        if (c.order) {
            orderPacket move(ORDER_MOVE);
            move.setPositionAt(0, objpos(x, 0, 10));
            r->orders.add(move, 0);
        }
        r->idleTimer.start(100);
        frame();
        frame();
        idleNow(r);
        EXPECT_EQ(r->pendingState, c.expected);
    }
}

TEST_F(robots, TheSelectionThinsTheMorphsDetail) {
    gamePointer = new cMouse3d;
    robot* r = make(kLaser, {20, 0, 20});
    auto* body = static_cast<oxCMorph*>(r->node);
    // The range falls in a straight line from 30 with no selection to 0 at 200 objects: 40 take
    // off a fifth and leave 24. At 250 the line would give -7.5, and the range is held at 0.
    struct Case {
        int32_t selected;
        float range;
    } cases[] = {{0, 30.0f}, {40, 24.0f}, {200, 0.0f}, {250, 0.0f}};
    for (const Case& c : cases) {
        commandObj::selectionList.count = 0;
        for (int32_t i = 0; i < c.selected; ++i)
            commandObj::selectionList.add(uint32_t(i + 1));
        r->idleUpdate();
        EXPECT_FLOAT_EQ(body->getLodRange(), c.range) << c.selected;
    }
}

TEST_F(robots, TheLeaderOfAFlagCaptureNobodyTakesOverGivesTheBattalionUp) {
    terrFlag* flag = flagAt({30, 0, 30}, 2);
    auto* manager = new aiResourceManager(red);
    red->setResourceManager(manager);
    struct Case {
        const char* what;
        // unused
        int32_t action, kind;
        // The robot leads; another robot of the battalion can take the grab over.
        bool leads, successor, requested;
        // The battalion is given up (and the capture withdrawn).
        bool answer;
    } cases[] = {
        {"the leader", AP_ACTION_CAPTURE, AP_CTYPE_FLAG, true, false, true, true},
        {"no request pending", AP_ACTION_CAPTURE, AP_CTYPE_FLAG, true, false, false, true},
        {"another member takes over", AP_ACTION_CAPTURE, AP_CTYPE_FLAG, true, true, true, false},
        {"not the leader", AP_ACTION_CAPTURE, AP_CTYPE_FLAG, false, false, true, false},
        {"an attack", AP_ACTION_ATTACK, AP_CTYPE_FLAG, true, true, true, false},
        {"a capture of a unit", AP_ACTION_CAPTURE, AP_CTYPE_UNIT, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        robot* r = make(kLaser, {20, 0, 20});
        // The battalion is formed around the robot for the given action, with the flag as its
        // target. It is made anew for each case, because some cases end with it removed.
        battalion* group = red->createBattalionAroundUnit(c.action, c.kind, flag, 0, 0);
        robot* successor = nullptr;
        if (c.successor) {
            successor = make(kLaser, {22, 0, 20});
            // The group is told to expect one more laser robot before it takes the successor in.
            group->addUnitCount(kLaser, 1);
            group->takeUnit(successor);
        }
        // Any handle other than the robot's own will do for a leader that is somebody else.
        group->leaderHandle = c.leads ? r->handleRecord.handle : r->handleRecord.handle + 9;
        // The record lives only for this round of the loop, while the robot holds a bare pointer
        // to it. That is why the pointer is set back to null before the round ends.
        battalionObject record;
        record.setOwner(group);
        r->battalion = &record;
        if (c.requested)
            manager->requestCaptureFlag(flag, -2);
        // The call does more than answer. When it returns true the battalion has been removed and
        // the flag request withdrawn; when it returns false both are left, though the lead may
        // have passed to the successor. The attack row shows that a leader can get false as well.
        EXPECT_EQ(r->isLeadingBattalion(), c.answer);
        // Only a flag capture's leader hands the grab on.
        const bool handedOn =
            c.successor && c.kind == AP_CTYPE_FLAG && c.action == AP_ACTION_CAPTURE;
        if (handedOn)
            EXPECT_EQ(group->leaderHandle, successor->handleRecord.handle);
        EXPECT_EQ(manager->isFlagCaptureRequested(flag), c.requested && !c.answer);
        // Only the pointers are compared. After a true answer the group is gone and must not be
        // read any more.
        EXPECT_EQ(red->getFirstBattalion() == group, !c.answer);
        r->battalion = nullptr;
        if (!c.answer)
            red->removeBattalion(group, true);
        manager->withdrawFlagCapture(flag);
    }
    // The player lets go of the manager before it is deleted, or it would keep a pointer to freed
    // memory into TearDown.
    red->setResourceManager(nullptr);
    delete manager;
}

// Saves the players and the robot; reads them back (what was read belongs to the caller).
class robotArchive : public robots {
  protected:
    // The teams of a saved game belong to its team list: these players are saved without.
    void SetUp() override {
        robots::SetUp();
        reds.removePlayer(red);
        blues.removePlayer(blue);
    }
    std::vector<unsigned char> save(robot* r) { return save(r, {neutral, red, blue}); }
    // The players are written before the robot that refers to them, and load reads in the same
    // order. The table is taken by value because serialize wants a pointer it can change.
    std::vector<unsigned char> save(robot* r, std::vector<player*> table) {
        poCArchive out;
        out.openMemory();
        for (player*& p : table)
            out.serialize(p, false);
        out.serialize(r, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    }
    // The size is given apart from the bytes so that a test can offer only the first part of an
    // archive. The answer is that of close, which comes after all the objects are claimed.
    bool load(const std::vector<unsigned char>& bytes, size_t size, robot*& r,
              std::string* error = nullptr) {
        poCArchive in;
        if (!in.openMemory(bytes.data(), size))
            return false;
        // Three matches the neutral, red and blue players that save writes; with another table the
        // robot would be read from the wrong place.
        for (int i = 0; i < 3; ++i) {
            player* p = nullptr;
            in.serialize(p, true);
            if (in.claim(p))
                readPlayers.push_back(p);
        }
        in.serialize(r, true);
        // An unclaimed robot is not the caller's, so the pointer is set to null. The caller can
        // then delete whatever it got without asking whether the load succeeded.
        if (!in.claim(r))
            r = nullptr;
        const bool ok = in.close();
        if (error)
            *error = in.getError();
        return ok;
    }
    void TearDown() override {
        // The players read go before the fixture's own robots, so a test has to delete its loaded
        // robot, whose owner is among them, before it ends.
        for (player* p : readPlayers)
            delete p;
        robots::TearDown();
    }
    std::vector<player*> readPlayers;
};

TEST_F(robotArchive, SaveLoadSaveGivesTheSameBytesAndTheBodyRunsOn) {
    const int32_t hero = heroInfo::add("Delta", 0, 0, 0, 0, 0);
    robot* r = make(kLaser, {12, 0, 14});
    r->playSequence(kWalk, 0.25f, false);
    frame();
    r->idleTimer.start(3000);
    // A new robot starts with 0 here, so 1234 can only have come from the archive.
    r->lastIdleCheck = 1234;
    r->variant = 1;
    r->heroIndex = hero;
    const std::vector<unsigned char> bytes = save(r);

    robot* copy = nullptr;
    ASSERT_TRUE(load(bytes, bytes.size(), copy));
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    EXPECT_EQ(copy->getSequence(), kWalk);
    EXPECT_EQ(copy->variant, 1);
    EXPECT_EQ(copy->lastIdleCheck, 1234);
    EXPECT_EQ(copy->idleTimer.getDuration(), 3000);
    auto* body = dynamic_cast<oxCMorph*>(copy->node);
    auto* original = static_cast<oxCMorph*>(r->node);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getCurrentSequence(), kWalk);
    EXPECT_EQ(body->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_FLOAT_EQ(body->getPhase(), 0.25f);
    EXPECT_FLOAT_EQ(body->getStartTime(), original->getStartTime());
    // The shown hero wears the highlight again; the body is dressed as at construction.
    EXPECT_TRUE(body->getFlag(OX_MORPH_HIGHLIGHT));
    EXPECT_EQ(body->getShadowMode(), oxSHADOW_SIMPLE);
    EXPECT_FLOAT_EQ(body->getLodRange(), 30.0f);
    // Written with the players read, as a whole saved game would be.
    EXPECT_EQ(save(copy, readPlayers), bytes);

    // The pooled body forgets the hero with its robot.
    made.pop_back();
    // It was taken off made just before, so TearDown does not delete it a second time. The body is
    // read after this line, which works because the pool keeps it when its robot goes.
    delete copy;
    EXPECT_FALSE(body->getFlag(OX_MORPH_HIGHLIGHT));
}

// A body saved in the middle of a sequence played over a time of its own (as a fidget is) comes
// back with the blend position of its last update and that time, and blends on frame by frame
// as the body never saved, to the sequence's end and past it.
TEST_F(robotArchive, ABodyLoadedMidSequenceBlendsOnAsTheUnbrokenOne) {
    robot* r = make(kLaser, {12, 0, 14});
    r->playSequence(kWalk, 0.0f, false);
    // The walk lasts one second by itself and is stretched to three here. The archive has to carry
    // this time, or the loaded body would end its sequence too early.
    r->setSequenceDuration(3.0f);
    auto* original = static_cast<oxCMorph*>(r->node);
    for (int i = 0; i < 4; ++i) {
        frame();
        // The blend position is worked out in update, so each frame needs one; the position saved
        // is that of the fourth frame.
        original->update();
    }
    const float blend = original->getAnimationTime();
    ASSERT_GT(blend, 0.0f);
    const std::vector<unsigned char> bytes = save(r);

    robot* copy = nullptr;
    ASSERT_TRUE(load(bytes, bytes.size(), copy));
    ASSERT_NE(copy, nullptr);
    // Gone before the players read with it.
    const std::unique_ptr<robot> owned(copy);
    auto* body = dynamic_cast<oxCMorph*>(copy->node);
    ASSERT_NE(body, nullptr);
    // The loaded robot must have a body of its own, or the comparison below would hold a body
    // against itself.
    ASSERT_NE(body, original);
    EXPECT_EQ(body->getAnimationTime(), blend) << "the time read back before any update";
    EXPECT_EQ(body->getDuration(), 3.0f);
    // 50 frames of 66 ms: past the walk's own second and past the three seconds played.
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        // One step of the shared clock serves both bodies, so any difference comes from what was
        // loaded. The positions are compared without a tolerance, since the same inputs have to
        // give the same floats.
        frame();
        original->update();
        body->update();
        ASSERT_EQ(body->getAnimationTime(), original->getAnimationTime());
        ASSERT_EQ(copy->isSequenceFinished(), r->isSequenceFinished());
    }
    EXPECT_TRUE(r->isSequenceFinished());
}

TEST_F(robotArchive, CutOrBadArchivesFailCleanly) {
    robot* r = make(kLaser, {12, 0, 14});
    r->playSequence(kWalk, 0.5f, true);
    const std::vector<unsigned char> bytes = save(r);
    // The robot's own fields close the archive: every cut among them, and two earlier.
    std::vector<size_t> cuts = {bytes.size() / 2, bytes.size() * 3 / 4};
    // Forty cuts, from 120 bytes before the end up to 3 before it. The archive has to be longer
    // than 120 bytes, as the subtraction is unsigned.
    for (size_t cut = bytes.size() - 120; cut < bytes.size(); cut += 3)
        cuts.push_back(cut);
    for (size_t cut : cuts) {
        robot* lost = nullptr;
        EXPECT_FALSE(load(bytes, cut, lost)) << cut;
        // A robot can be claimed although close then reports the failure, so it is deleted here;
        // otherwise the pointer is null and the delete does nothing.
        delete lost;
    }
    struct Case {
        const char* what;
        oxAnimatorMode mode;
        float phase;
        float seconds;
        const char* error;
    } cases[] = {
        {"an animator mode unknown", oxAnimatorMode(9), 0.0f, 1.0f, "animator mode 9 outside 0..6"},
        {"a phase that is no number", oxANIMATOR_LOOPFORWARD, std::nanf(""), 1.0f, "not a number"},
        {"a duration below zero", oxANIMATOR_LOOPFORWARD, 0.0f, -2.0f,
         "an animation duration of -2 seconds"},
        {"a duration that is no number", oxANIMATOR_LOOPFORWARD, 0.0f, std::nanf(""),
         "an animation duration of nan seconds"},
    };
    auto* body = static_cast<oxCMorph*>(r->node);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three values are set in each round, so a bad one from the row before is replaced.
        // They go straight into the live body: writing accepts them, and it is the reading that
        // must refuse them.
        body->setMode(c.mode);
        body->setPhase(c.phase);
        body->setDuration(c.seconds);
        const std::vector<unsigned char> bad = save(r);
        robot* lost = nullptr;
        std::string error;
        EXPECT_FALSE(load(bad, bad.size(), lost, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        delete lost;
    }
}

// ---------------------------------------------------------------------------------------------
// Rotors

TEST(rotors, TheSpinStatesAsTheOperationsLeaveThem) {
    struct Case {
        const char* what;
        int32_t state;
        // Whether the rotor runs is kept apart from its state. Spinning up it is not yet running,
        // spinning down it still is, and stop, setStopped and setFullSpeed go by this flag.
        bool running;
        int call; // 0 start, 1 stop, 2 setStopped, 3 setFullSpeed
        // Start answers 1 in each of its rows; stop answers 2 for a running rotor and 0 otherwise.
        // The last two calls return nothing, so -1 is the value the variable began with.
        int answer;
        int32_t after;
        bool runningAfter;
    } cases[] = {
        {"start from rest", rotor::stopped, false, 0, 1, rotor::spinningUp, false},
        {"start while spinning up", rotor::spinningUp, false, 0, 1, rotor::spinningUp, false},
        {"start at full speed", rotor::fullSpeed, true, 0, 1, rotor::fullSpeed, true},
        {"stop at full speed", rotor::fullSpeed, true, 1, 2, rotor::spinningDown, true},
        {"stop while spinning up does nothing", rotor::spinningUp, false, 1, 0, rotor::spinningUp,
         false},
        {"stop while spinning down", rotor::spinningDown, true, 1, 2, rotor::spinningDown, true},
        {"stopped when running", rotor::spinningDown, true, 2, -1, rotor::stopped, false},
        {"stopped when not running", rotor::spinningUp, false, 2, -1, rotor::spinningUp, false},
        {"full speed when not running", rotor::spinningUp, false, 3, -1, rotor::fullSpeed, true},
        {"full speed when running", rotor::spinningDown, true, 3, -1, rotor::spinningDown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rotor r;
        r.state = c.state;
        r.running = c.running;
        // Starting values that the operations do not set themselves, so that a counter left alone
        // can be told from one that was written.
        r.counterB = 7;
        r.counterC = 3;
        int answer = -1;
        switch (c.call) {
        case 0:
            answer = r.start();
            break;
        case 1:
            answer = r.stop();
            break;
        case 2:
            r.setStopped();
            break;
        default:
            r.setFullSpeed();
            break;
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(r.state, c.after);
        EXPECT_EQ(r.running, c.runningAfter);
        EXPECT_EQ(r.isStopped(), c.after == rotor::stopped);
        EXPECT_EQ(r.isFullSpeed(), c.after == rotor::fullSpeed);
        // The counters change only when the state really does. A start from rest sets counterC to
        // 10 and counterB to 0, while a second start during the spin-up leaves both.
        const bool started = c.call == 0 && c.after == rotor::spinningUp && c.state != c.after;
        EXPECT_EQ(r.counterC, started ? 10 : 3);
        // A stop at full speed also sets counterB to 0 but does not touch counterC.
        const bool restarted = started || (c.call == 1 && c.answer == 2 && c.state != c.after);
        EXPECT_EQ(r.counterB, restarted ? 0 : 7);
    }
}

TEST(rotors, TheAnimationsDurationFollowsTheSpin) {
    // Declared before the rotor, so the node outlives the pointer the rotor keeps to it.
    std::unique_ptr<oxCNode> blades(oxCNode::createNode(OX_NODE_TYPE_SPINNER));
    ASSERT_NE(blades->getAnimator(), nullptr);
    rotor3D r;
    r.setModel(blades.get());
    EXPECT_EQ(r.getModel(), blades.get());
    // From rest the rotor is at full speed on its first update.
    r.start();
    r.update();
    EXPECT_TRUE(r.isFullSpeed());
    EXPECT_FLOAT_EQ(blades->getAnimator()->getDuration(), 0.5f);
    // Stopped at full speed it stops on its first update.
    EXPECT_EQ(r.stop(), 2);
    r.update();
    EXPECT_TRUE(r.isStopped());
    // Spinning up takes 0.02 off the duration at each update and spinning down adds 0.01, both
    // stopping at 0.5: 0.51 becomes 0.5 and not 0.49. The state changes only on the next update,
    // which finds the duration already at 0.5. At rest and at full speed the duration is set to
    // 0.5 at once.
    struct Case {
        int32_t state;
        bool running;
        float duration, after;
        int32_t stateAfter;
    } cases[] = {
        {rotor::spinningUp, false, 0.9f, 0.88f, rotor::spinningUp},
        {rotor::spinningUp, false, 0.51f, 0.5f, rotor::spinningUp},
        {rotor::spinningUp, false, 0.5f, 0.5f, rotor::fullSpeed},
        {rotor::spinningDown, true, 0.3f, 0.31f, rotor::spinningDown},
        {rotor::spinningDown, true, 0.495f, 0.5f, rotor::spinningDown},
        {rotor::spinningDown, true, 0.5f, 0.5f, rotor::stopped},
        {rotor::stopped, false, 0.2f, 0.5f, rotor::stopped},
        {rotor::fullSpeed, true, 0.7f, 0.5f, rotor::fullSpeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " at " << c.duration);
        r.state = c.state;
        r.running = c.running;
        r.duration = c.duration;
        r.update();
        EXPECT_FLOAT_EQ(r.duration, c.after);
        EXPECT_EQ(r.state, c.stateAfter);
        EXPECT_FLOAT_EQ(blades->getAnimator()->getDuration(), c.after);
    }
    // Without a model nothing is touched.
    rotor3D bare;
    bare.duration = 0.7f;
    bare.applySpeed();
    EXPECT_EQ(bare.getModel(), nullptr);
}

TEST(rotors, ARotorComesBackFromAnArchiveAndABadStateFailsTheLoad) {
    rotor3D r;
    // Each field gets a value of its own, so that two fields read in the wrong order would not go
    // unnoticed.
    r.counterA = 5;
    r.counterB = 6;
    r.counterC = 7;
    r.state = rotor::spinningDown;
    r.running = true;
    r.duration = 0.42f;
    r.reserved = 9;
    // The rotor is written through a pointer, so that reading creates a new one. The bytes are
    // returned as a copy because the archive ends with the lambda.
    auto write = [](rotor3D* what) {
        poCArchive out;
        out.openMemory();
        out.serialize(what, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    };
    const std::vector<unsigned char> bytes = write(&r);
    auto read = [](const std::vector<unsigned char>& data, rotor3D*& into, std::string& error) {
        poCArchive in;
        if (!in.openMemory(data.data(), data.size()))
            return false;
        in.serialize(into, true);
        // As with the robots, what cannot be claimed is not the caller's, and the pointer becomes
        // null so that deleting it does no harm.
        if (!in.claim(into))
            into = nullptr;
        const bool ok = in.close();
        error = in.getError();
        return ok;
    };
    rotor3D* copy = nullptr;
    std::string error;
    ASSERT_TRUE(read(bytes, copy, error)) << error;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->counterA, 5);
    EXPECT_EQ(copy->counterB, 6);
    EXPECT_EQ(copy->counterC, 7);
    EXPECT_EQ(copy->state, rotor::spinningDown);
    EXPECT_TRUE(copy->running);
    EXPECT_FLOAT_EQ(copy->duration, 0.42f);
    EXPECT_EQ(copy->reserved, 9);
    // The model is not part of the archive. Whoever loads a rotor has to call setModel again
    // before its spin shows on a node.
    EXPECT_EQ(copy->getModel(), nullptr);
    EXPECT_EQ(write(copy), bytes);
    delete copy;

    // One past the highest state. Writing does not check it; the load has to fail and name both
    // the value and the permitted range.
    r.state = 4;
    const std::vector<unsigned char> bad = write(&r);
    rotor3D* lost = nullptr;
    EXPECT_FALSE(read(bad, lost, error));
    EXPECT_NE(error.find("spin state 4 outside 0..3"), std::string::npos) << error;
    delete lost;
}

} // namespace
