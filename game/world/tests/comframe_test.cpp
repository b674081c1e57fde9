// The command objects' frame update: who sees an object and how its model fades for the local
// player, spotting against a brute-force scan of random worlds, the frame service's steps (the
// patrol walk through the real order messages, automatic attack orders, charges, damage smoke)
// and the idle step aside of crowded units.
#include "ai/battalion.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/effecttable.h"
#include "tests/support/gameclock.h"
#include "tests/support/gridsight.h"
#include "tests/support/journal.h"
#include "tests/support/landmap.h"
#include "tests/support/playertable.h"
#include "tests/support/sentorders.h"
#include "tests/support/testsob.h"
#include "world/apath.h"
#include "world/cloak.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/fogofwar.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/unitqueries.h"

#include "neterror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTank = 12;
constexpr int kRobot = 1;
constexpr int kConstructionRobot = 9;
constexpr int kHelicopter = 20;
constexpr int kBomberCopter = 22;
constexpr int kShip = 28;
constexpr int kWallTower = 39;
constexpr int kWall = 41;
constexpr int kWallGate = 42;
constexpr int kShipyard = 51;
constexpr int kFactory = 36;
constexpr int kWeaponType = 92; // the robot laser
constexpr float kMapSide = 200.0f;

bool noted(const std::string& entry) {
    const auto& j = jxtest::journal();
    return std::find(j.begin(), j.end(), entry) != j.end();
}

using jxtest::setGameClock;

// A weapon of the test's: its projectile type is kWeaponType.
class testWeapon : public combat {
  public:
    int32_t getWeaponType() override { return kWeaponType; }
};

// A unit (or, by its type, any command object) whose model node belongs to the test and whose
// fog callbacks and executed orders go to the journal.
class frameUnit : public jxtest::testSob {
  public:
    frameUnit(player* owner, int type, const char* label, oxCNode* model, objpos at)
        : testSob(owner, type), name(label) {
        node = model;
        if (node)
            setPosition(at.x, at.y, at.z);
        position = at;
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        if (this->owner)
            this->owner->storeObject(this);
        state = GS_STAND;
    }
    ~frameUnit() override { node = nullptr; }
    void onHidden() override { jxtest::note("onHidden " + name); }
    void onRevealed() override {
        game_object::onRevealed();
        jxtest::note("onRevealed " + name);
    }
    int executeOrder() override {
        order* current = orders.head;
        if (current && onOrder)
            onOrder(*this, current->packet);
        return 0;
    }
    bool isOnGround() override { return grounded; }
    bool isAvailable() override { return available; }
    int32_t handle() const { return handleRecord.handle; }

    std::string name;
    bool grounded = true;
    bool available = true;
    std::function<void(frameUnit&, const orderPacket&)> onOrder;
};

class frameUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int32_t& id : engine.modelIds)
            id = -1;
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = int(kMapSide);
        the3dEngine = &engine;
        theObjectMap = new ObjectMap(16, 256.0f);
        theFogOfWar = new fogOfWar(512);
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        green = cJxGamePlayers::addPlayer(2, 0, 3);
        cJxGamePlayers::setLocalPlayer(1);
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1); // the fixed frame
        gameClock.init();
        gameClock.update(false);
        jxtest::clearJournal();
    }
    void TearDown() override {
        for (frameUnit* o : objects)
            delete o;
        objects.clear();
        delete theFogOfWar;
        theFogOfWar = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
        for (CTeam* team : teams)
            delete team;
        the3dEngine = nullptr;
        networkGame = false;
        jxtest::takeSentOrders();
    }

    frameUnit* make(player* owner, int type, objpos at, const char* label = "o") {
        nodes.emplace_back(oxCNode::createNode(OX_NODE_TYPE_GROUP));
        objects.push_back(new frameUnit(owner, type, label, nodes.back().get(), at));
        return objects.back();
    }
    void remove(frameUnit* o) {
        objects.erase(std::find(objects.begin(), objects.end(), o));
        delete o;
    }
    static bool hidden(const commandObj* o) { return o->node->getOption(OX_NODE_HIDDEN) != 0; }

    C3dEngine engine;
    // Land under the whole level, for the free-spot searches.
    jxtest::landMap ground{256};
    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    player* green = nullptr;
    std::vector<std::unique_ptr<oxCNode>> nodes;
    std::vector<frameUnit*> objects;
    std::vector<CTeam*> teams;
};

// ---- visibility and fades ---------------------------------------------------------------------

TEST_F(frameUpdate, TheLocalPlayersViewFadesModelsInAndOutInSixtiethsOfASecond) {
    struct Case {
        const char* what;
        bool fog, network;
        int16_t seen; // the local player's entry before the frame
        float alpha;
        int64_t frame;
        float expected; // -1: hidden
    } cases[] = {
        {"seen and opaque stays opaque", true, false, 2, 1.0f, 66, 1.0f},
        {"seen grows by 1.1 per step (3 steps)", true, false, 2, 0.5f, 66, 0.5f * 1.331f},
        {"seen snaps to 1 at 0.99", true, false, 2, 0.95f, 66, 1.0f},
        {"a 10 ms frame has no step", true, false, 2, 0.5f, 10, 0.5f},
        {"17 ms is one step", true, false, 2, 0.5f, 17, 0.55f},
        {"unseen fades by 0.98 per step", true, false, 1, 1.0f, 66, 0.941192f},
        {"unseen stops at 0.3", true, false, 1, 0.31f, 66, 0.3f},
        {"unseen at 0.3 disappears", true, false, 1, 0.3f, 66, -1.0f},
        {"unseen, 10 ms: unchanged", true, false, 0, 0.5f, 10, 0.5f},
        {"no fog: unseen grows", false, false, 0, 0.5f, 66, 0.5f * 1.331f},
        {"a network game fades nothing", true, true, 0, 0.5f, 66, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theFogOfWar->enabled = c.fog;
        networkGame = c.network;
        setGameClock(10000, c.frame);
        frameUnit* enemy = make(blue, kTank, {50, 0, 50}, "enemy");
        enemy->perPlayer[1] = c.seen;
        enemy->setOpacity(c.alpha);
        jxtest::clearJournal();
        enemy->preUpdate();
        if (c.expected < 0) {
            EXPECT_TRUE(hidden(enemy));
            EXPECT_TRUE(noted("onHidden enemy"));
        } else {
            EXPECT_FALSE(hidden(enemy));
            EXPECT_NEAR(enemy->nodeAlpha(), c.expected, 1e-5f);
        }
        // The countdown: two frames of sight, none in a network game (no player slots there).
        EXPECT_EQ(enemy->perPlayer[1], c.network ? c.seen : std::max(0, c.seen - 1));
        EXPECT_EQ(enemy->perPlayer[2], 2); // its owner always sees it
        remove(enemy);
    }
}

TEST_F(frameUpdate, AFadedEnemyVanishesAndComesBackOpaque) {
    setGameClock(10000, 66);
    frameUnit* enemy = make(blue, kTank, {50, 0, 50}, "enemy");
    int frames = 0;
    while (!hidden(enemy) && frames < 100) {
        enemy->preUpdate();
        ++frames;
    }
    // 0.98^(3n) falls below 0.3 after 20 frames of 3 steps; the next frame hides the model.
    EXPECT_EQ(frames, 21);
    EXPECT_FLOAT_EQ(enemy->nodeAlpha(), 0.3f);
    enemy->perPlayer[1] = 2;
    frames = 0;
    while (enemy->nodeAlpha() < 1.0f && frames < 100) {
        enemy->preUpdate();
        enemy->perPlayer[1] = 2;
        ++frames;
    }
    EXPECT_FALSE(hidden(enemy));
    // 0.3 x 1.1^12 = 0.941, the next step passes 0.99.
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(noted("onRevealed enemy"));
}

TEST_F(frameUpdate, AnObjectInACarrierIsSeenByItsOwnerOnlyAndHidden) {
    setGameClock(10000, 66);
    frameUnit* carrier = make(red, 15, {50, 0, 50}, "carrier");
    frameUnit* passenger = make(red, kRobot, {50, 0, 50}, "passenger");
    frameUnit* free = make(red, kRobot, {60, 0, 60}, "free");
    std::unique_ptr<oxCNode> ring(oxCNode::createNode(OX_NODE_TYPE_GROUP));
    std::unique_ptr<oxCNode> ring2(oxCNode::createNode(OX_NODE_TYPE_GROUP));
    passenger->companionNodes.add(ring.get());
    free->companionNodes.add(ring2.get());
    ring2->setOption(OX_NODE_HIDDEN);
    // Slots 0..3 are in use; the others keep what they hold.
    for (int16_t& entry : passenger->perPlayer)
        entry = 2;
    passenger->inCargo = carrier->handle();
    passenger->preUpdate();
    free->preUpdate();
    for (int slot = 0; slot < player::kPlayers; ++slot)
        EXPECT_EQ(passenger->perPlayer[slot], slot == 1 || slot > 3 ? 2 : 0) << slot;
    EXPECT_TRUE(hidden(passenger));
    EXPECT_TRUE(ring->getOption(OX_NODE_HIDDEN));
    EXPECT_FALSE(ring2->getOption(OX_NODE_HIDDEN));
    // A stale carrier handle does not hold the object.
    remove(carrier);
    passenger->preUpdate();
    EXPECT_FALSE(ring->getOption(OX_NODE_HIDDEN));
}

TEST_F(frameUpdate, MovedFollowsThePosition) {
    frameUnit* unit = make(red, kTank, {50, 0, 50});
    unit->preUpdate();
    EXPECT_TRUE(unit->moved);
    unit->preUpdate();
    EXPECT_FALSE(unit->moved);
    unit->setPosition(50, 1, 50);
    unit->preUpdate();
    EXPECT_TRUE(unit->moved);
    EXPECT_FLOAT_EQ(unit->lastPosition.y, 1.0f);
}

// ---- spotting ---------------------------------------------------------------------------------

TEST_F(frameUpdate, WallsAreSpottedWithoutALineOfSight) {
    // High ground across x = 55 between the scout and its targets.
    jxtest::highGround grid;
    for (int z = 0; z < 256; ++z)
        grid.raise(55, z);
    const float range = objectInfoTable[kTank]->visibleRange;
    objectInfoTable[kTank]->visibleRange = 20.0f;
    frameUnit* scout = make(red, kTank, {50, 0, 50}, "scout");
    struct Case {
        int type;
        bool seen;
    } cases[] = {{kWallTower, true}, {kWall, true}, {kWallGate, true}, {kTank, false}, {36, false}};
    for (const Case& c : cases) {
        frameUnit* target = make(blue, c.type, {60, 0, 50}, "target");
        scout->preUpdate();
        EXPECT_EQ(target->perPlayer[1] == 2, c.seen) << c.type;
        ASSERT_EQ(scout->sightList.count, 1);
        EXPECT_EQ(int32_t(scout->sightList[0]), target->handle());
        remove(target);
    }
    objectInfoTable[kTank]->visibleRange = range;
}

// Random worlds: the sight lists and who sees what against a scan of every pair, with the line of
// sight over scattered high ground told by an independent walk of the attribute grid.
TEST_F(frameUpdate, SpottingMatchesABruteForceScanOfRandomWorlds) {
    CTeam* redAndGreen = new CTeam();
    CTeam* blues = new CTeam();
    teams = {redAndGreen, blues};
    redAndGreen->addPlayer(red);
    redAndGreen->addPlayer(green);
    blues->addPlayer(blue);
    const int types[] = {kTank, kRobot, kShip, kWall, kFactory};
    std::map<int, float> sights, oldSights;
    std::map<int, int> oldMounts;
    for (int type : types) {
        oldSights[type] = objectInfoTable[type]->visibleRange;
        oldMounts[type] = objectInfoTable[type]->getMaxWeapons();
    }
    objectInfo* weapon = objectInfoTable[kWeaponType];
    float oldRanges[6];
    for (int i = 0; i < 6; ++i)
        oldRanges[i] = weapon->getTargetMaxRange(i);

    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 generator(seed);
        struct {
            std::mt19937& g;
            int draw(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }
        } random{generator};
        auto draw = [&](float lo, float hi) {
            return lo + (hi - lo) * float(random.draw(0, 10000)) / 10000.0f;
        };
        for (int type : types) {
            objectInfoTable[type]->visibleRange = random.draw(0, 4) == 0 ? 0.0f : draw(5, 40);
            objectInfoTable[type]->setMaxWeapons(random.draw(0, 7));
        }
        for (int i = 0; i < 6; ++i)
            weapon->setTargetMaxRange(draw(0, 60), i);
        // Scattered cells of high ground: about one in 256.
        jxtest::highGround grid;
        for (int z = 0; z < 256; ++z)
            for (int x = 0; x < 256; ++x)
                if (random.draw(0, 255) == 0)
                    grid.raise(x, z);

        player* owners[] = {neutral, red, blue, green};
        const int count = 60 + random.draw(0, 40);
        for (int i = 0; i < count; ++i) {
            // Some stand beyond the map's 200 units, inside the object map's 256.
            const objpos at(draw(-5, 240), 0, draw(-5, 240));
            frameUnit* o = make(owners[random.draw(0, 3)], types[random.draw(0, 4)], at);
            if (random.draw(0, 1)) {
                o->combat = new testWeapon();
                for (int32_t& shots : o->ammo)
                    shots = random.draw(0, 2) == 0 ? 0 : -1;
            }
            if (random.draw(0, 9) == 0)
                o->state = GS_BUILD;
            for (int16_t& entry : o->perPlayer)
                entry = 0;
        }

        for (frameUnit* o : objects)
            o->preUpdate();

        auto inside = [](const objpos& p) {
            return p.x > 0 && p.x < kMapSide && p.z > 0 && p.z < kMapSide;
        };
        auto teamOf = [&](const player* p) {
            return p == red || p == green ? 1 : p == blue ? 2 : 0;
        };
        std::map<const commandObj*, std::set<int>> seenBy;
        for (frameUnit* a : objects) {
            const int slot = a->owner->getPlayerNumber();
            seenBy[a].insert(slot);
            std::vector<int32_t> expected;
            const float sight = objectInfoTable[a->objType]->visibleRange;
            const bool spots =
                slot != 0 && inside(a->position) && sight != 0.0f && a->state != GS_BUILD;
            if (spots) {
                float reach = sight;
                if (a->combat != getDummyCombat()) {
                    const int mounts = std::min(6, objectInfoTable[a->objType]->getMaxWeapons());
                    for (int i = 0; i < mounts; ++i)
                        if (a->ammo[i] != 0)
                            reach = std::max(reach, weapon->getTargetMaxRange(i));
                }
                for (frameUnit* e : objects) {
                    const player* eo = e->owner;
                    const bool enemy =
                        eo != a->owner && (teamOf(eo) == 0 || teamOf(eo) != teamOf(a->owner));
                    const float dx = e->position.x - a->position.x;
                    const float dz = e->position.z - a->position.z;
                    if (!enemy || !inside(e->position) || dx * dx + dz * dz > reach * reach)
                        continue;
                    expected.push_back(e->handle());
                    const bool wall = e->objType == kWall;
                    if (wall || jxtest::gridSees(a->position.x, a->position.z, e->position.x,
                                                 e->position.z))
                        seenBy[e].insert(slot);
                }
            }
            std::vector<int32_t> got;
            for (int i = 0; i < a->sightList.count; ++i)
                got.push_back(int32_t(a->sightList[i]));
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
            if (spots)
                EXPECT_EQ(got, expected) << "sight list of " << a->handle();
        }
        for (frameUnit* e : objects) {
            std::set<int> got;
            for (int slot = 0; slot < player::kPlayers; ++slot)
                if (e->perPlayer[slot] != 0)
                    got.insert(slot);
            EXPECT_EQ(got, seenBy[e]) << "seen set of " << e->handle();
        }
        for (frameUnit* o : std::vector<frameUnit*>(objects))
            remove(o);
        nodes.clear();
    }
    for (int type : types) {
        objectInfoTable[type]->visibleRange = oldSights[type];
        objectInfoTable[type]->setMaxWeapons(oldMounts[type]);
    }
    for (int i = 0; i < 6; ++i)
        weapon->setTargetMaxRange(oldRanges[i], i);
}

// The enemy radius query as the spotting asked it before the sight index: the grid's cells of the
// circle's box in rows, each cell's command objects in the order of filing.
std::vector<std::pair<game_object*, float>> radiusQueryOfToday(const objpos& at, float reach,
                                                               player* owner) {
    std::vector<std::pair<game_object*, float>> found;
    theObjectMap->beginRadiusQuery(at, reach, OBJMAP_COMMAND);
    float d = 0.0f;
    while (game_object* o = theObjectMap->nextEnemyInRadius(&d, owner))
        found.emplace_back(o, d);
    return found;
}

// Asks the index, then the cells, for the circle's enemies: the same objects at the same
// distances in the same order. Answers how many there were.
int askTheIndexAndTheCells(const objpos& at, float r, player* owner) {
    std::vector<ObjectMap::sighting> got;
    theObjectMap->enemiesInRadius(at, r, owner, got);
    EXPECT_TRUE(theObjectMap->hasIndex());
    const auto want = radiusQueryOfToday(at, r, owner);
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        EXPECT_EQ(got[i].object, want[i].first) << "#" << i;
        EXPECT_EQ(got[i].distanceSquared, want[i].second) << "#" << i;
    }
    return int(got.size());
}

// Crowds of every kind, seeded: dense and sparse, on and beyond the edges and corners of the
// grid, of sight 0 and of a sight over the whole level, some moved since they were filed (over
// cell borders). During a live-object pass every object is filed again before it spots; the
// sight index must answer what the radius query answers at each step, in its order. Then whole
// passes with and without the index leave the same sight lists and the same seen marks.
TEST_F(frameUpdate, TheSightIndexAnswersAsTheRadiusQueryOnSeededCrowds) {
    CTeam* redAndGreen = new CTeam();
    teams = {redAndGreen};
    redAndGreen->addPlayer(red);
    redAndGreen->addPlayer(green);
    const float oldTank = objectInfoTable[kTank]->visibleRange;
    const float oldRobot = objectInfoTable[kRobot]->visibleRange;
    const float oldShip = objectInfoTable[kShip]->visibleRange;
    objectInfoTable[kTank]->visibleRange = 20.0f;
    objectInfoTable[kRobot]->visibleRange = 0.0f;
    objectInfoTable[kShip]->visibleRange = 400.0f; // the whole level
    // Flags among them: their preparation leaves their cached position as it is, so what the
    // query refreshed in passing shows.
    const int types[] = {kTank, kTank, kRobot, kShip, game_object::kFlagType};
    player* owners[] = {neutral, red, blue, green};
    enum Crowd { dense, sparse, edges, moved };
    int compared = 0;
    for (Crowd crowd : {dense, sparse, edges, moved}) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(::testing::Message() << "crowd " << int(crowd) << " seed " << seed);
            std::mt19937 g(seed * 97 + uint32_t(crowd));
            const auto between = [&](float lo, float hi) {
                return std::uniform_real_distribution<float>(lo, hi)(g);
            };
            const float edge[] = {-3.0f, 0.0f, 0.001f, 127.99f, 128.0f, 255.999f, 256.0f, 300.0f};
            const int count = crowd == dense ? 400 : crowd == sparse ? 40 : 150;
            for (int i = 0; i < count; ++i) {
                objpos at(between(0, 256), 0, between(0, 256));
                if (crowd == dense)
                    at = objpos(between(100, 130), 0, between(100, 130));
                if (crowd == edges)
                    at = objpos(edge[g() % 8], 0, g() % 2 ? edge[g() % 8] : between(0, 256));
                make(owners[g() % 4], types[g() % 5], at);
            }
            if (crowd == moved) {
                // Moved since they were filed: the node is elsewhere, the grid not told.
                for (frameUnit* o : objects)
                    if (g() % 2)
                        o->node->setTranslation(oxCVector3d(o->position.x + between(-40, 40), 0,
                                                            o->position.z + between(-40, 40)),
                                                OX_TRANSFORM_SET);
            }

            // The positions the objects keep (stale for those moved): the passes below start
            // from them.
            std::vector<objpos> startPositions;
            for (frameUnit* o : objects)
                startPositions.push_back(o->position);

            // Query by query, as a pass asks them.
            theObjectMap->indexCommandObjects();
            for (frameUnit* o : objects) {
                theObjectMap->move(o); // the object's own filing, before it spots
                const float reach = objectInfoTable[o->objType]->visibleRange;
                const objpos at = o->updatePosition();
                std::vector<ObjectMap::sighting> got;
                theObjectMap->enemiesInRadius(at, reach, o->owner, got);
                const auto want = radiusQueryOfToday(at, reach, o->owner);
                ASSERT_TRUE(theObjectMap->hasIndex());
                ASSERT_EQ(got.size(), want.size()) << o->handle();
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].object, want[i].first) << o->handle() << " #" << i;
                    EXPECT_EQ(got[i].distanceSquared, want[i].second) << o->handle() << " #" << i;
                }
                compared += int(got.size());
            }
            theObjectMap->dropIndex();

            // Whole passes: the same sight lists and seen marks from the same start.
            // (No sight over the whole level here: it would refresh every flag itself; nor the
            // checking mode's second asking, which refreshes as the query does.)
            objectInfoTable[kShip]->visibleRange = 25.0f;
            const bool checking = ObjectMap::checking;
            ObjectMap::checking = false;
            std::vector<std::vector<uint32_t>> lists[2];
            std::vector<std::vector<int16_t>> marks[2];
            std::vector<std::vector<float>> cached[2];
            std::vector<std::vector<int16_t>> start;
            for (frameUnit* o : objects)
                start.emplace_back(std::begin(o->perPlayer), std::end(o->perPlayer));
            for (int indexed = 0; indexed < 2; ++indexed) {
                for (size_t i = 0; i < objects.size(); ++i) {
                    std::copy(start[i].begin(), start[i].end(), objects[i]->perPlayer);
                    objects[i]->position = startPositions[i];
                }
                if (indexed)
                    theObjectMap->indexCommandObjects();
                for (frameUnit* o : objects)
                    o->preUpdate();
                theObjectMap->dropIndex();
                for (frameUnit* o : objects) {
                    lists[indexed].emplace_back(o->sightList.items,
                                                o->sightList.items + o->sightList.count);
                    marks[indexed].emplace_back(std::begin(o->perPlayer), std::end(o->perPlayer));
                    cached[indexed].push_back({o->position.x, o->position.y, o->position.z});
                }
            }
            EXPECT_EQ(lists[1], lists[0]);
            EXPECT_EQ(marks[1], marks[0]);
            EXPECT_EQ(cached[1], cached[0]) << "the positions the objects keep";
            ObjectMap::checking = checking;
            objectInfoTable[kShip]->visibleRange = 400.0f;
            for (frameUnit* o : std::vector<frameUnit*>(objects))
                remove(o);
            nodes.clear();
        }
    }
    // The crowds met many enemies.
    EXPECT_GT(compared, 20000);
    objectInfoTable[kTank]->visibleRange = oldTank;
    objectInfoTable[kRobot]->visibleRange = oldRobot;
    objectInfoTable[kShip]->visibleRange = oldShip;
}

// A command object filed, removed or changing its category while the index holds drops it (the
// query then asks the cells); a move to another cell keeps it.
TEST_F(frameUpdate, TheSightIndexHoldsOnlyWhileNoCommandObjectIsFiledOrRemoved) {
    frameUnit* a = make(red, kTank, objpos(10, 0, 10));
    frameUnit* b = make(blue, kTank, objpos(15, 0, 10));
    theObjectMap->indexCommandObjects();
    b->node->setTranslation(oxCVector3d(40, 0, 40), OX_TRANSFORM_SET);
    theObjectMap->indexCommandObjects();
    theObjectMap->move(b);
    EXPECT_TRUE(theObjectMap->hasIndex()) << "a move between cells keeps it";
    frameUnit* c = make(blue, kTank, objpos(12, 0, 10));
    EXPECT_FALSE(theObjectMap->hasIndex()) << "a new command object drops it";
    std::vector<ObjectMap::sighting> got;
    theObjectMap->enemiesInRadius(a->updatePosition(), 50.0f, red, got);
    ASSERT_EQ(got.size(), 2u) << "asked of the cells";
    theObjectMap->indexCommandObjects();
    remove(c);
    EXPECT_FALSE(theObjectMap->hasIndex()) << "a removed one drops it";
    theObjectMap->dropIndex();
}

// An object whose grid cell is stale when the index is made (its node went elsewhere, the grid
// was not told) is filed anew by its own preparation during the pass: from then on the index
// must read it in its new cell and after the objects filed there before, as the cells do.
TEST_F(frameUpdate, TheSightIndexFollowsAMoveBetweenCellsWhileItHolds) {
    struct refiling {
        const char* what;
        objpos filedAt;
        std::vector<int> before; // answers as indices of {b, c}
        std::vector<int> after;
    };
    const refiling cases[] = {
        {"from a cell of the circle read before its new one", objpos(8, 0, 20), {1, 0}, {0, 1}},
        {"from a cell outside the circle's cells", objpos(100, 0, 100), {0}, {0, 1}},
    };
    for (const refiling& t : cases) {
        SCOPED_TRACE(t.what);
        frameUnit* a = make(red, kTank, objpos(20, 0, 20));
        frameUnit* b = make(blue, kTank, objpos(24, 0, 20));
        frameUnit* c = make(blue, kTank, t.filedAt);
        c->node->setTranslation(oxCVector3d(26, 0, 20), OX_TRANSFORM_SET);
        const frameUnit* named[] = {b, c};
        const auto ask = [&](const std::vector<int>& want) {
            std::vector<ObjectMap::sighting> got;
            theObjectMap->enemiesInRadius(a->updatePosition(), 10.0f, red, got);
            ASSERT_TRUE(theObjectMap->hasIndex());
            ASSERT_EQ(got.size(), want.size());
            const auto cells = radiusQueryOfToday(a->updatePosition(), 10.0f, red);
            ASSERT_EQ(cells.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(got[i].object, named[want[i]]) << "#" << i;
                EXPECT_EQ(cells[i].first, named[want[i]]) << "#" << i;
                EXPECT_EQ(got[i].distanceSquared, cells[i].second) << "#" << i;
            }
        };
        theObjectMap->indexCommandObjects();
        ask(t.before);
        theObjectMap->move(c);
        ask(t.after);
        theObjectMap->dropIndex();
        for (frameUnit* o : {a, b, c})
            remove(o);
    }
}

// Radii that leave the query's cells or buckets without a column or row (negative ones), and
// those that reach past the level or are not numbers: the index answers as the cells do.
TEST_F(frameUpdate, TheSightIndexAnswersAsTheCellsForEveryRadius) {
    std::mt19937 g(7);
    const auto between = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(g);
    };
    for (int i = 0; i < 120; ++i)
        make(i % 3 ? blue : red, kTank, objpos(between(0, 256), 0, between(0, 256)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float radii[] = {-40.0f, -8.0f, -0.5f, -0.001f, 0.0f, 3.0f, 30.0f, 500.0f, inf, nan};
    const objpos centres[] = {objpos(128, 0, 128), objpos(2, 0, 250), objpos(-20, 0, 300),
                              objpos(255.9f, 0, 0)};
    int compared = 0;
    theObjectMap->indexCommandObjects();
    for (const objpos& at : centres) {
        for (float r : radii) {
            SCOPED_TRACE(::testing::Message() << "at " << at.x << ", " << at.z << " radius " << r);
            compared += askTheIndexAndTheCells(at, r, red);
        }
    }
    theObjectMap->dropIndex();
    EXPECT_GT(compared, 100);
}

// A negative radius names its box's corners the other way round: the cells read from the first
// corner's cell on, at least that one cell, and answer what stands within the radius's length
// there. Centres a rounding either side of the borders of cells (16) and buckets (2), objects at
// the centre and close by on either side: the index answers as the cells do.
TEST_F(frameUpdate, TheSightIndexAnswersAsTheCellsForNegativeRadiiAtBorders) {
    const float inf = std::numeric_limits<float>::infinity();
    const float borders[] = {std::nextafter(128.0f, -inf), 128.0f, 128.0005f, 129.9f, 130.0f,
                             std::nextafter(16.0f, inf)};
    const float radii[] = {-0.5f, -0.001f, -0.0f, -1e-30f, -3.0f};
    const float offsets[] = {0.0f, 0.0004f, -0.0004f, 0.2f, -0.2f, 2.5f};
    player* owners[] = {blue, neutral};
    int n = 0;
    for (float x : borders)
        for (float dx : offsets)
            for (float dz : {0.0f, 0.2f})
                make(owners[n++ % 2], kTank, objpos(x + dx, 0, 100 + dz));
    int compared = 0;
    theObjectMap->indexCommandObjects();
    for (float x : borders)
        for (float r : radii)
            for (float z : {100.0f, 96.0f}) {
                SCOPED_TRACE(::testing::Message() << "at " << x << ", " << z << " radius " << r);
                compared += askTheIndexAndTheCells(objpos(x, 0, z), r, red);
            }
    theObjectMap->dropIndex();
    EXPECT_GT(compared, 20);
}

// Objects on the edges of the index's buckets (2 units wide, 16 deep) and of the grid's cells (16)
// and a rounding either side, on and past the level's edges, at infinities and at no number, and
// on the rims of circles of whole distances; asked from centres on such edges with radii that end
// on them, and with and without an owner, the index answers as the cells do.
TEST_F(frameUpdate, TheSightIndexAnswersAsTheCellsOnEdgesAndAtPositionsOfNoNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto before = [&](float v) { return std::nextafter(v, -inf); };
    const auto after = [&](float v) { return std::nextafter(v, inf); };
    const float coordinates[] = {-inf,           -5.0f,       -0.0f,        0.0f,   before(2.0f),
                                 2.0f,           after(2.0f), before(8.0f), 8.0f,   after(8.0f),
                                 before(16.0f),  16.0f,       after(16.0f), 24.0f,  100.0f,
                                 before(128.0f), 128.0f,      240.0f,       248.0f, before(256.0f),
                                 256.0f,         300.0f,      inf,          nan};
    player* owners[] = {neutral, red, blue, green};
    int n = 0;
    for (float x : coordinates)
        for (float z : coordinates) {
            // Placed by the node and filed where it stands (not by setPosition, whose fog cell
            // takes no infinity).
            frameUnit* o = make(owners[n++ % 4], kTank, objpos(50, 0, 50));
            o->node->setTranslation(oxCVector3d(x, 0, z), OX_TRANSFORM_SET);
            theObjectMap->move(o);
        }
    const std::pair<float, float> rim[] = {{3, 4}, {-4, 3}, {6, -8}, {-5, -12}, {12, 5}, {0, 13}};
    for (const auto& [dx, dz] : rim)
        make(owners[n++ % 4], kTank, objpos(100 + dx, 0, 100 + dz));
    const objpos centres[] = {
        objpos(100, 0, 100), objpos(8, 0, 8),     objpos(16, 0, 16),  objpos(0, 0, 0),
        objpos(256, 0, 256), objpos(128, 0, 100), objpos(-3, 0, 250), objpos(before(256.0f), 0, 0),
        objpos(2, 0, 32)};
    const float radii[] = {0.0f, 2.0f, 5.0f, 8.0f, 13.0f, 16.0f, 24.0f, 40.0f, 300.0f};
    int compared = 0;
    theObjectMap->indexCommandObjects();
    for (const objpos& at : centres)
        for (float r : radii)
            for (player* owner : {red, static_cast<player*>(nullptr)}) {
                SCOPED_TRACE(::testing::Message() << "at " << at.x << ", " << at.z << " radius "
                                                  << r << (owner ? "" : " no owner"));
                compared += askTheIndexAndTheCells(at, r, owner);
            }
    theObjectMap->dropIndex();
    EXPECT_GT(compared, 3000);
}

// A query centred on an object's own cached position, the object standing elsewhere and being
// its own enemy (no owner), refreshes that position when it answers the object; the objects after
// it are still measured from the centre as it was asked, as the cells measure them.
TEST_F(frameUpdate, TheSightIndexMeasuresFromTheCentreAsItWasAsked) {
    frameUnit* spotter = make(red, kTank, objpos(100, 0, 100));
    // In the spotter's cell and row of buckets, one bucket after it: 8.7 from where the spotter
    // is cached, 10.3 from where it stands.
    frameUnit* other = make(blue, kTank, objpos(108, 0, 96.5f));
    spotter->node->setTranslation(oxCVector3d(100, 0, 103), OX_TRANSFORM_SET);
    theObjectMap->indexCommandObjects();
    spotter->position = objpos(100, 0, 100);
    std::vector<ObjectMap::sighting> got;
    theObjectMap->enemiesInRadius(spotter->position, 9.0f, nullptr, got);
    ASSERT_TRUE(theObjectMap->hasIndex());
    EXPECT_EQ(spotter->position.z, 103.0f) << "refreshed by the query";
    spotter->position = objpos(100, 0, 100);
    const auto cells = radiusQueryOfToday(spotter->position, 9.0f, nullptr);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(cells.size(), 2u);
    const frameUnit* named[] = {spotter, other};
    const float distances[] = {9.0f, 76.25f};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(got[i].object, named[i]) << "#" << i;
        EXPECT_EQ(cells[i].first, named[i]) << "#" << i;
        EXPECT_EQ(got[i].distanceSquared, distances[i]) << "#" << i;
        EXPECT_EQ(cells[i].second, distances[i]) << "#" << i;
    }
    theObjectMap->dropIndex();
}

// An enemy's cached position that differs from where its node stands in any bit (its height
// alone, the sign of a zero) is refreshed by the query that answers it, as the cells refresh it;
// one that holds every bit stays as it is. The distance is the one from where it stands.
TEST_F(frameUpdate, TheSightIndexRefreshesEveryPositionThatDiffersFromItsNodeInAnyBit) {
    const struct {
        const char* what;
        objpos held;
    } cases[] = {
        {"every bit the node's", objpos(0.0f, 2.0f, 10.0f)},
        {"the height alone", objpos(0.0f, 7.0f, 10.0f)},
        {"a negative zero", objpos(-0.0f, 2.0f, 10.0f)},
        {"elsewhere on the ground", objpos(1.0f, 2.0f, 10.0f)},
    };
    frameUnit* spotter = make(red, kTank, objpos(0, 0, 4));
    frameUnit* enemy = make(blue, kTank, objpos(0, 0, 10));
    enemy->node->setTranslation(oxCVector3d(0.0f, 2.0f, 10.0f), OX_TRANSFORM_SET);
    const auto bits = [](const objpos& p) {
        return std::array<uint32_t, 3>{std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y),
                                       std::bit_cast<uint32_t>(p.z)};
    };
    const std::array<uint32_t, 3> stands = bits(objpos(0.0f, 2.0f, 10.0f));
    // Not the checking mode's second asking, which refreshes as the cells do.
    const bool checking = ObjectMap::checking;
    ObjectMap::checking = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        theObjectMap->indexCommandObjects();
        enemy->position = c.held;
        std::vector<ObjectMap::sighting> got;
        theObjectMap->enemiesInRadius(spotter->updatePosition(), 8.0f, red, got);
        ASSERT_TRUE(theObjectMap->hasIndex());
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].object, enemy);
        EXPECT_EQ(got[0].distanceSquared, 36.0f);
        EXPECT_EQ(bits(enemy->position), stands);
        theObjectMap->dropIndex();
    }
    ObjectMap::checking = checking;
}

// Objects filed anew in one cell while the index holds come after those filed there before, in
// the order of their moves.
TEST_F(frameUpdate, TheSightIndexAnswersObjectsMovedIntoACellInTheOrderOfTheirMoves) {
    frameUnit* a = make(red, kTank, objpos(20, 0, 20));
    frameUnit* b = make(blue, kTank, objpos(100, 0, 100));
    frameUnit* c = make(blue, kTank, objpos(24, 0, 20));
    frameUnit* d = make(blue, kTank, objpos(8, 0, 100));
    // b and d stand in a's cell, filed elsewhere (the grid not told).
    b->node->setTranslation(oxCVector3d(26, 0, 20), OX_TRANSFORM_SET);
    d->node->setTranslation(oxCVector3d(22, 0, 22), OX_TRANSFORM_SET);
    theObjectMap->indexCommandObjects();
    theObjectMap->move(d);
    theObjectMap->move(b);
    ASSERT_TRUE(theObjectMap->hasIndex());
    std::vector<ObjectMap::sighting> got;
    theObjectMap->enemiesInRadius(a->updatePosition(), 10.0f, red, got);
    const auto cells = radiusQueryOfToday(a->updatePosition(), 10.0f, red);
    const frameUnit* want[] = {c, d, b};
    ASSERT_EQ(got.size(), 3u);
    ASSERT_EQ(cells.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].object, want[i]) << "#" << i;
        EXPECT_EQ(cells[i].first, want[i]) << "#" << i;
    }
    theObjectMap->dropIndex();
}

// The index passes over the spotter's own without reading them. An object given to another owner
// while the index holds is answered as its new owner makes it: as the cells answer it.
TEST_F(frameUpdate, TheSightIndexAnswersObjectsGivenToAnotherOwnerAsTheCellsDo) {
    const struct {
        const char* what;
        player* asking; // the spotter's owner
        player* before;
        player* after;
        bool answered;
        bool givenFirst = false; // filed before the spotter's own: the owners' places change
    } cases[] = {
        {"one of the spotter's own given to an enemy", red, red, blue, true},
        {"an enemy's given to the spotter's owner", red, blue, red, false},
        {"an enemy's given to another enemy", red, blue, neutral, true},
        {"one of the spotter's own kept", red, red, red, false},
        {"an enemy's kept", red, blue, blue, true},
        {"an enemy's filed first", red, blue, blue, true, true},
        {"asked with no owner", nullptr, red, blue, true},
        {"asked for an owner with nothing indexed", green, red, red, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frameUnit* given = c.givenFirst ? make(c.before, kTank, objpos(104, 0, 101)) : nullptr;
        frameUnit* own = make(red, kTank, objpos(100, 0, 100));
        if (!given)
            given = make(c.before, kTank, objpos(104, 0, 101));
        frameUnit* enemy = make(blue, kTank, objpos(98, 0, 105));
        theObjectMap->indexCommandObjects();
        given->setOwner(c.after);
        std::vector<ObjectMap::sighting> got;
        theObjectMap->enemiesInRadius(own->updatePosition(), 10.0f, c.asking, got);
        const auto cells = radiusQueryOfToday(own->updatePosition(), 10.0f, c.asking);
        ASSERT_EQ(got.size(), cells.size());
        bool answered = false;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].object, cells[i].first) << "#" << i;
            EXPECT_EQ(got[i].distanceSquared, cells[i].second) << "#" << i;
            answered = answered || got[i].object == given;
        }
        EXPECT_EQ(answered, c.answered);
        theObjectMap->dropIndex();
        given->setOwner(c.before); // the owner's object store still holds it
        for (frameUnit* o : {own, given, enemy})
            remove(o);
    }
}

// ---- frame service ----------------------------------------------------------------------------

// The walk of a back-and-forth path: each move goes out as an order message, comes back through
// the order module and is carried out by the unit, which rests 3000 ms at every waypoint.
TEST_F(frameUpdate, APatrolWalksItsPathThroughTheOrderMessages) {
    const objpos points[] = {{20, 0, 20}, {40, 0, 20}, {40, 0, 40}, {20, 0, 40}};
    patrolPath path("walk", points, 4, 0, 1);
    frameUnit* unit = make(red, kTank, {10, 0, 10}, "walker");
    std::vector<std::pair<int, int64_t>> arrivals;
    unit->onOrder = [&](frameUnit& u, const orderPacket& packet) {
        ASSERT_EQ(packet.type, ORDER_MOVE);
        const objpos to = packet.getPosition();
        u.setPosition(to.x, to.y, to.z);
        // A free spot two from the waypoint (nothing stands there).
        int index = -1;
        for (int i = 0; i < 4; ++i)
            if (std::fabs(std::sqrt(points[i].distanceSquaredXZ(to)) - 2.0f) < 1e-3f)
                index = i;
        arrivals.emplace_back(index, gameClock.getTime());
        // Arrival as a unit's route end does it.
        u.patrolLink->lastStepTime = uint32_t(gameClock.getTime());
        u.patrolLink->nextWaypoint(-1);
        u.orders.nextOrder(0);
    };
    unit->joinPatrolPath(&path, 0);
    unit->patrolLink->nextWaypoint(-1);
    unit->patrolLink->lastStepTime = uint32_t(gameClock.getTime());
    for (int frame = 0; frame < 7 * 3200 / 66 && arrivals.size() < 6; ++frame) {
        gameClock.update(false);
        theJx.orders.processFrame();
        unit->frameService();
    }
    std::vector<int> visited;
    for (const auto& a : arrivals)
        visited.push_back(a.first);
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    for (size_t i = 1; i < arrivals.size(); ++i) {
        const int64_t pause = arrivals[i].second - arrivals[i - 1].second;
        // The move goes out in the first frame after the rest and is carried out in the next.
        EXPECT_GT(pause, 3000);
        EXPECT_LE(pause, 3000 + 2 * 66);
    }
    unit->joinPatrolPath(nullptr, 0);
}

TEST_F(frameUpdate, APatrolWithoutAFurtherWaypointStandsAfterItsRest) {
    const objpos points[] = {{20, 0, 20}, {40, 0, 20}};
    patrolPath path("once", points, 2, 0, 0);
    frameUnit* unit = make(red, kTank, {20, 0, 20}, "walker");
    unit->joinPatrolPath(&path, 1);
    unit->patrolLink->nextWaypoint(1);
    unit->patrolLink->nextWaypoint(-1); // past the end: no longer started
    ASSERT_FALSE(unit->patrolLink->started);
    unit->patrolLink->lastStepTime = uint32_t(gameClock.getTime());
    unit->state = GS_WALK;
    setGameClock(gameClock.getTime() + 3000, 66);
    unit->frameService();
    EXPECT_TRUE(unit->patrolLink->waiting);
    EXPECT_EQ(unit->pendingState, 0);
    setGameClock(gameClock.getTime() + 1, 66);
    unit->frameService();
    EXPECT_FALSE(unit->patrolLink->waiting);
    EXPECT_EQ(unit->pendingState, GS_STAND);
    EXPECT_TRUE(jxtest::takeSentOrders().empty());
    unit->joinPatrolPath(nullptr, 0);
}

TEST_F(frameUpdate, AStandingUnitLetsGoOfAStartedAutomaticAttack) {
    struct Case {
        int type;
        uint16_t state, pending;
        int head;
        bool started;
        bool dropped;
    } cases[] = {
        {kTank, GS_STAND, 0, ORDER_ATTACK_NME, true, true},
        {kTank, GS_STAND, 0, ORDER_ATTACK_NME, false, false},
        {kTank, GS_STAND, GS_DRIVE, ORDER_ATTACK_NME, true, false},
        {kTank, GS_DRIVE, 0, ORDER_ATTACK_NME, true, false},
        {kTank, GS_STAND, 0, ORDER_GUARD, true, false},
        {kFactory, GS_STAND, 0, ORDER_ATTACK_NME, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.state << " " << c.head);
        frameUnit* unit = make(red, c.type, {30, 0, 30});
        order* o = unit->orders.add(orderPacket(c.head), 0);
        ASSERT_NE(o, nullptr);
        if (c.started)
            o->flags &= uint8_t(~order::kNew);
        unit->state = c.state;
        unit->pendingState = c.pending;
        unit->frameService();
        EXPECT_EQ(unit->orders.count == 0, c.dropped);
        remove(unit);
    }
}

TEST_F(frameUpdate, DamageSmokeBelowHalfHealthOutsideTheRepairState) {
    struct Case {
        int type;
        float healthShare;
        uint16_t state;
        bool smoke;
    } cases[] = {
        {kTank, 0.49f, GS_STAND, true},
        {kTank, 0.5f, GS_STAND, false},
        {kTank, 0.2f, GS_BUILD, false},
        {kFactory, 0.1f, GS_WORK, true},
        {kFactory, 0.1f, GS_BUILD, false},
        {kShipyard, 0.1f, GS_BUILD, true},
        {kShipyard, 0.1f, GS_UNDER_SHIPYARD_REPAIR, false},
        {kShipyard, 0.0f, GS_STAND, false},
        {game_object::kBridgeType, 0.3f, GS_STAND, true},
        {game_object::kBridgeType, 0.3f, GS_UNDER_BRIDGE_REPAIR, false},
        {game_object::kBridgeType, -1.0f, GS_STAND, false},
    };
    // A smoke of the test's, to see it kept or ended.
    static const effectPlacement smoke[] = {{79, objpos(), 0}, {}};
    static const effectListEntry smokeList = {smoke, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.healthShare << " " << c.state);
        for (bool smoking : {false, true}) {
            frameUnit* o = make(red, c.type, {30, 0, 30});
            jxtest::effectsList effects;
            o->maxHealth = 200.0f;
            o->health = c.healthShare * 200.0f;
            o->state = c.state;
            if (smoking)
                attachObjectEffects(o, &smokeList, 3);
            o->frameService();
            // The type's own damage smoke starts; one already there stays, or ends.
            const effectListEntry* own = o->findEffect(3);
            const int started = own && own->placements ? 1 : 0;
            EXPECT_EQ(jxtest::effectsOf(o, 3) != 0, c.smoke && (smoking || started)) << smoking;
            detachObjectEffects(o, 0);
            remove(o);
        }
    }
}

TEST_F(frameUpdate, PendingChargesAskForAMarkerThatDrawsNothing) {
    frameUnit* o = make(blue, kFactory, {30, 0, 30});
    fence::clear();
    o->chargeCount = 2;
    o->chargeTimer.start(5000);
    for (int frame = 0; frame < 18; ++frame)
        gameClock.update(false);
    o->frameService();
    // The marker bitmap 32829 is past the overlay's bitmap table: nothing is drawn for it.
    EXPECT_EQ(fence::getLayerShapes(5), nullptr);
    EXPECT_EQ(fence::getShapeCount(), 0);
}

// ---- idle update ------------------------------------------------------------------------------

TEST_F(frameUpdate, CrowdingRadiiByType) {
    struct Case {
        int type;
        float radius;
    } cases[] = {{1, 0.4f},  {9, 0.4f},  {10, 1.0f}, {19, 1.0f}, {20, 2.0f}, {21, 2.0f},
                 {22, 4.0f}, {24, 2.0f}, {25, 1.0f}, {26, 1.0f}, {27, 2.0f}, {31, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_FLOAT_EQ(commandObj::crowdingRadius(c.type), c.radius);
        // Ships make room on water.
        ground.fill(c.type >= 27 ? attributeMap::kWater : attributeMap::kLand);
        // Another unit just inside the radius makes the unit step aside; just outside, not.
        for (float share : {0.95f, 1.05f}) {
            frameUnit* unit = make(red, c.type, {30, 0, 30}, "unit");
            unit->grounded = false; // helicopters in the air make room for each other
            frameUnit* other = make(red, c.type, {30 + share * c.radius, 0, 30}, "other");
            unit->idleUpdate();
            EXPECT_EQ(unit->orders.count, share < 1.0f ? 1 : 0) << share;
            remove(other);
            remove(unit);
        }
    }
}

TEST_F(frameUpdate, AStandingUnitStepsAsideOnlyForStandingVisibleUnits) {
    struct Case {
        const char* what;
        int type, otherType;
        uint16_t otherState, otherPending;
        bool grounded, carried, cloaked;
        player* unitOwner;
        bool steps;
    };
    const Case cases[] = {
        {"next to a standing tank", kTank, kTank, GS_STAND, 0, true, false, false, red, true},
        {"an enemy tank crowds too", kTank, kTank, GS_STAND, 0, true, false, false, blue, true},
        {"next to a driving tank", kTank, kTank, GS_DRIVE, 0, true, false, false, red, false},
        {"a tank about to walk", kTank, kTank, GS_STAND, GS_WALK, true, false, false, red, false},
        {"a tank waiting for its route", kTank, kTank, GS_WAIT_FOR_PATH, 0, true, false, false, red,
         false},
        {"a turning tank", kTank, kTank, GS_TURN, 0, true, false, false, red, false},
        {"a carried tank", kTank, kTank, GS_STAND, 0, true, true, false, red, false},
        {"a cloaked tank", kTank, kTank, GS_STAND, 0, true, false, true, red, false},
        {"a construction robot", kTank, kConstructionRobot, GS_STAND, 0, true, false, false, red,
         false},
        {"two construction robots", kConstructionRobot, kConstructionRobot, GS_STAND, 0, true,
         false, false, red, true},
        {"a helicopter on the ground", kHelicopter, kHelicopter, GS_STAND, 0, true, false, false,
         red, false},
        {"a helicopter in the air", kHelicopter, kHelicopter, GS_STAND, 0, false, false, false, red,
         true},
        {"a helicopter ignores tanks", kBomberCopter, kTank, GS_STAND, 0, false, false, false, red,
         false},
        {"a neutral unit never moves", kTank, kTank, GS_STAND, 0, true, false, false, nullptr,
         false},
        {"a building is not a unit", kFactory, kTank, GS_STAND, 0, true, false, false, red, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frameUnit* carrier = make(red, 15, {100, 0, 100}, "carrier");
        frameUnit* unit = make(c.unitOwner ? c.unitOwner : neutral, c.type, {30, 0, 30}, "unit");
        unit->grounded = c.grounded;
        frameUnit* other = make(red, c.otherType, {30.3f, 0, 30}, "other");
        other->state = c.otherState;
        other->pendingState = c.otherPending;
        if (c.carried)
            other->inCargo = carrier->handle();
        if (c.cloaked) {
            if (!other->cloakRecord)
                other->cloakRecord = new cloak();
            other->cloakRecord->cloaked = true;
        }
        jxtest::clearJournal();
        oxCRandom draw = gameRandom;
        const float a0 = draw.get(0.0f, 359.99f);
        unit->idleUpdate();
        ASSERT_EQ(unit->orders.count, c.steps ? 1 : 0);
        if (c.steps) {
            const orderPacket& move = unit->orders.head->packet;
            EXPECT_EQ(move.type, ORDER_MOVE);
            // The first spot of the search that keeps the type's crowding radius from the other.
            const float clear = commandObj::crowdingRadius(c.type);
            objpos want;
            for (int k = 0; k < 100; ++k) {
                want = jxtest::spiralSpot(objpos(30, 0, 30), a0, 0.0f, k);
                if (want.distanceSquaredXZ(other->position) > clear * clear)
                    break;
            }
            EXPECT_NEAR(move.getPosition().x, want.x, 1e-3f);
            EXPECT_NEAR(move.getPosition().z, want.z, 1e-3f);
            // No message goes out: every machine runs the same update.
            EXPECT_TRUE(jxtest::takeSentOrders().empty());
        }
        remove(other);
        remove(unit);
        remove(carrier);
    }
}

TEST_F(frameUpdate, AUnitWithOrdersOrNotStandingKeepsItsPlace) {
    frameUnit* unit = make(red, kTank, {30, 0, 30}, "unit");
    frameUnit* other = make(red, kTank, {30.2f, 0, 30}, "other");
    unit->state = GS_DRIVE;
    unit->idleUpdate();
    EXPECT_EQ(unit->orders.count, 0);
    unit->state = GS_STAND;
    unit->orders.add(orderPacket(ORDER_GUARD), 0);
    unit->idleUpdate();
    EXPECT_EQ(unit->orders.count, 1);
    (void)other;
}

// ---- queries on units -------------------------------------------------------------------------

TEST_F(frameUpdate, HeadingAwayFromAPointByTheUnitsRoute) {
    apath route;
    frameUnit* unit = make(red, kTank, {50, 0, 50});
    struct Case {
        bool route;
        objpos point;
        float heading;
        bool away;
    } cases[] = {
        {false, {50, 0, 40}, 0, false},  {true, {50, 0, 40}, 0, true},
        {true, {50, 0, 40}, 89, true},   {true, {50, 0, 40}, 91, false},
        {true, {50, 0, 40}, 180, false}, {true, {50, 0, 40}, 270, false},
        {true, {50, 0, 40}, 300, true},  {true, {60, 0, 50}, 270, true},
        {true, {60, 0, 50}, 90, false},  {true, {40, 0, 40}, 45, true},
        {true, {40, 0, 40}, 136, false}, {true, {40, 0, 40}, 315, false},
    };
    for (const Case& c : cases) {
        unit->path = c.route ? &route : nullptr;
        unit->setHeading(c.heading, false);
        EXPECT_EQ(unit->isHeadingAwayFrom(c.point), c.away)
            << c.point.x << "," << c.point.z << " heading " << c.heading;
    }
    unit->path = nullptr;
}

TEST_F(frameUpdate, ASpyCountsAsHiddenThreeSecondsAfterItLastShowedItself) {
    struct Case {
        int type;
        bool cloaked;
        uint16_t state;
        int64_t sinceShown;
        bool hidden, stampMoves;
    } cases[] = {
        {7, true, GS_STAND, 3001, true, false},  {7, true, GS_STAND, 3000, false, false},
        {7, true, GS_WALK, 5000, true, false},   {7, false, GS_STAND, 5000, false, true},
        {7, true, GS_FIRE, 5000, false, true},   {7, true, GS_ATTACK, 5000, false, true},
        {7, true, GS_INFECT, 5000, false, true}, {5, true, GS_STAND, 5000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.type << " " << c.cloaked << " " << c.state << " " << c.sinceShown);
        frameUnit* spy = make(red, c.type, {50, 0, 50});
        if (!spy->cloakRecord)
            spy->cloakRecord = new cloak();
        spy->cloakRecord->cloaked = c.cloaked;
        spy->state = c.state;
        const int64_t now = gameClock.getTime();
        spy->spyShownTime = now - c.sinceShown;
        EXPECT_EQ(spy->isSpyHidden(), c.hidden);
        EXPECT_EQ(spy->spyShownTime, c.stampMoves ? now : now - c.sinceShown);
        remove(spy);
    }
}

TEST_F(frameUpdate, AClearPathHasNoUnitCloseByThatIsNotDrivingAway) {
    apath route;
    struct Case {
        const char* what;
        int type, otherType;
        float distance;
        bool sameOwner, anyOwner, otherRoute;
        float otherHeading; // the unit stands at -x of the other, so 90 drives away
        bool clear;
    } cases[] = {
        {"nobody near", kTank, kTank, 1.1f, true, false, false, 0, true},
        {"a standing tank within 1", kTank, kTank, 0.9f, true, false, false, 0, false},
        {"a tank driving away", kTank, kTank, 0.9f, true, false, true, 90, true},
        {"a tank driving across", kTank, kTank, 0.9f, true, false, true, 0, false},
        {"a tank driving closer", kTank, kTank, 0.9f, true, false, true, 270, false},
        {"an enemy tank does not count", kTank, kTank, 0.9f, false, false, false, 0, true},
        {"unless anyone counts", kTank, kTank, 0.9f, false, true, false, 0, false},
        {"a robot looks within 0.5", kRobot, kRobot, 0.6f, true, false, false, 0, true},
        {"a robot within 0.5", kRobot, kRobot, 0.4f, true, false, false, 0, false},
        {"a helicopter looks within 2", kHelicopter, kTank, 1.9f, true, false, false, 0, false},
        {"a ship looks within 2", kShip, kShip, 1.9f, true, false, false, 0, false},
        {"buildings are no units", kTank, kFactory, 0.5f, true, true, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frameUnit* unit = make(red, c.type, {50, 0, 50});
        frameUnit* other = make(c.sameOwner ? red : blue, c.otherType, {50 + c.distance, 0, 50});
        other->path = c.otherRoute ? &route : nullptr;
        other->setHeading(c.otherHeading, false);
        EXPECT_EQ(unit->isPathClear(c.anyOwner), c.clear);
        other->path = nullptr;
        remove(other);
        remove(unit);
    }
}

TEST_F(frameUpdate, AnIdleUnitIsFreeInEveryRespect) {
    auto* pool = new nullBattalion(red);
    battalion attack(red, AP_ACTION_ATTACK, AP_CTYPE_POSITION, objpos(), 0, 0);
    red->setNullBattalion(pool);
    frameUnit* carrier = make(red, 15, {100, 0, 100}, "carrier");
    patrolPath path("p", std::vector<objpos>{{1, 0, 1}, {2, 0, 2}}.data(), 2, 1, 0);
    struct Case {
        const char* what;
        std::function<void(frameUnit&)> change;
        bool idle;
    };
    battalionObject inPool, inAttack, inactive;
    inPool.setOwner(pool);
    inAttack.setOwner(&attack);
    // A record that names a battalion but belongs to none.
    inactive.owner = &attack;
    const Case cases[] = {
        {"no battalion", [](frameUnit&) {}, false},
        {"in the pool", [](frameUnit&) {}, true},
        {"in a battalion", [&](frameUnit& u) { u.battalion = &inAttack; }, false},
        {"an inactive record", [&](frameUnit& u) { u.battalion = &inactive; }, false},
        {"killed", [](frameUnit& u) { u.flags |= game_object::kKilledFlag; }, false},
        {"joining a battalion", [](frameUnit& u) { u.awaitingBattalion = true; }, false},
        {"dying", [](frameUnit& u) { u.state = GS_DYING; }, false},
        {"dead", [](frameUnit& u) { u.state = GS_DIE; }, false},
        {"destroyed", [](frameUnit& u) { u.state = GS_DESTROYED; }, false},
        {"patrolling", [&](frameUnit& u) { u.joinPatrolPath(&path, 0); }, false},
        {"moving unrestricted",
         [](frameUnit& u) { u.orders.add(orderPacket(ORDER_MOVE_UNRESTRICTED), 0); }, false},
        {"a plain move", [](frameUnit& u) { u.orders.add(orderPacket(ORDER_MOVE), 0); }, true},
        {"a capture queued",
         [](frameUnit& u) {
             u.orders.add(orderPacket(ORDER_MOVE), 0);
             u.orders.add(orderPacket(ORDER_CAPTURE), 0);
         },
         false},
        {"guarding", [](frameUnit& u) { u.guardHandle = 5; }, false},
        {"bound for a carrier", [](frameUnit& u) { u.carrierHandle = 5; }, false},
        {"inside a carrier", [&](frameUnit& u) { u.inCargo = carrier->handle(); }, false},
        {"a stale carrier", [](frameUnit& u) { u.inCargo = 0x7FFF0; }, true},
        {"a hero", [](frameUnit& u) { u.heroIndex = 0; }, false},
        {"unavailable", [](frameUnit& u) { u.available = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frameUnit* unit = make(red, kTank, {50, 0, 50});
        if (std::string(c.what) != "no battalion")
            unit->battalion = &inPool;
        c.change(*unit);
        EXPECT_EQ(unit->isIdle(), c.idle);
        unit->joinPatrolPath(nullptr, 0);
        unit->battalion = nullptr;
        remove(unit);
    }
}

} // namespace

// The busy word shows the work in hand each frame, and the idle stopwatch counts game time only
// while the word is 0, from 0 again after any work.
TEST_F(frameUpdate, TheBusyWordAndTheIdleStopwatchFollowTheWorkInHand) {
    const struct Case {
        int type;
        uint16_t state, pending;
        bool queued, sent;
        int16_t word;
    } cases[] = {
        {kTank, GS_STAND, 0, false, false, 0},
        {kTank, GS_STAND, 0, true, false, commandObj::kBusyOrders},
        {kTank, GS_STAND, 0, false, true, commandObj::kBusyOrderSent},
        {kTank, GS_DRIVE, 0, false, false, commandObj::kBusyActive},
        {kTank, GS_STAND, GS_DRIVE, false, false, commandObj::kBusyActive},
        {kTank, GS_DRIVE, 0, true, true,
         commandObj::kBusyOrders | commandObj::kBusyOrderSent | commandObj::kBusyActive},
        {kFactory, GS_WORK, 0, false, false, 0},
        {kFactory, GS_WORK, 0, true, false, commandObj::kBusyOrders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.state << " " << c.pending << " "
                                          << c.queued << " " << c.sent);
        frameUnit* unit = make(red, c.type, {30, 0, 30});
        unit->frameService();
        setGameClock(gameClock.getTime() + 5000, 66);
        EXPECT_EQ(unit->idleWatch.getElapsed(), 5000);
        if (c.queued)
            unit->orders.add(orderPacket(ORDER_GUARD), 0);
        unit->setOrderPending(c.sent);
        unit->state = c.state;
        unit->pendingState = c.pending;
        unit->updateBusyWord();
        EXPECT_EQ(unit->busyWord, c.word);
        setGameClock(gameClock.getTime() + 3000, 66);
        EXPECT_EQ(unit->idleWatch.getElapsed(), c.word == 0 ? 8000 : 0);
        // Free again, it counts from this frame on.
        unit->orders.clear();
        unit->setOrderPending(false);
        unit->state = c.type == kTank ? GS_STAND : GS_WORK;
        unit->pendingState = 0;
        unit->updateBusyWord();
        setGameClock(gameClock.getTime() + 1000, 66);
        EXPECT_EQ(unit->busyWord, 0);
        EXPECT_EQ(unit->idleWatch.getElapsed(), c.word == 0 ? 9000 : 1000);
        remove(unit);
    }
}
