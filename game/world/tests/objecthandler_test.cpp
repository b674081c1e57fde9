// The live-object list: the frame pass in its steps and orders, deletion while walking, objects
// made during the pass, the minimap and its cloak exception, working buildings, the work budget
// and spending ring, the selection's tidying, the removal of a resigned player's objects, the
// tuning refresh, the owners' object-number bases, hiding foreign objects, the player walk, and
// the archive form with the loading bar, its round trip and hostile archives.
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "ingame/minimap.h"
#include "ingame/mouse3d.h"
#include "mission/errorsinks.h"
#include "neterror.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/journal.h"
#include "tests/support/loadingbar.h"
#include "tests/support/playertable.h"
#include "tests/support/worldarchive.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/gameobject.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/playerobjects.h"
#include "world/selectunit.h"
#include "world/tests/testobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace jxtest {
poNDynCreate::factory<testMover> moverFactory("testMover");
poNDynCreate::factory<testCommand> commandFactory("testCommand");
} // namespace jxtest

namespace {

using jxtest::testCommand;
using jxtest::testMover;

constexpr int kShotType = 100;
constexpr int kRobotType = 5;
constexpr int kBuildingType = 40;

// A fighting component that fires one projectile type.
class armedCombat : public combat {
  public:
    explicit armedCombat(int32_t w) { weaponType = w; }
};

std::vector<std::string> entriesOf(const char* prefix) {
    return jxtest::journalOf(prefix);
}

// The objects the minimap took as entries since its last update (the pass notes them; only the
// minimap's update empties the list).
std::vector<game_object*> onMinimap() {
    std::vector<game_object*> out;
    for (int i = 0; i < theMinimap->entryCount; ++i)
        out.push_back(theMinimap->entries[i].object);
    return out;
}

class liveObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        theObjectMap = new ObjectMap(16, 256.0f);
        theObjectHandler = new jxCObjectHandler();
        theMinimap = new minimap();
        gamePointer = new cMouse3d();
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        jxtest::clearJournal();
    }
    void TearDown() override {
        delete theObjectHandler;
        theObjectHandler = nullptr;
        delete theMinimap;
        theMinimap = nullptr;
        delete gamePointer;
        gamePointer = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::deleteTablePlayers();
        commandObj::selectionList.count = 0;
    }
    // The objects of the list from the front.
    static std::vector<game_object*> listed() {
        std::vector<game_object*> out;
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            out.push_back(e->object);
        return out;
    }
    // The journal's object calls (preUpdate, update, destroyed) in order.
    static std::vector<std::string> objectCalls() {
        std::vector<std::string> out;
        for (const std::string& e : jxtest::journal())
            if (e.rfind("preUpdate ", 0) == 0 || e.rfind("update ", 0) == 0 ||
                e.rfind("destroyed ", 0) == 0)
                out.push_back(e);
        return out;
    }

    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
};

TEST_F(liveObjects,
       ThePassPreparesAllThenUpdatesPlainObjectsInListOrderAndCommandObjectsInHandleOrder) {
    // Handles are given in creation order; the list has units at the front, shots at the back.
    new testCommand(red, kRobotType, "u1");
    new testMover(red, kShotType, "s1");
    new testCommand(blue, kRobotType, "u2");
    new testMover(red, kShotType, "s2");
    auto* b1 = new testCommand(red, kBuildingType, "b1");
    // List: b1 u2 u1 s1 s2.
    red->addWorkingBuilding(7); // the pass rolls the class counts once
    b1->addToBecameNeutralList();
    combat::toggleAutoTarget = true;
    theSelectUnit.passFlag = 1;
    // The pointer's place: the pass first makes it the selection's drag corner.
    cMousep::pointerX = 123.0f;
    cMousep::pointerY = 45.0f;
    theObjectHandler->update();
    oxCVector2d corner;
    theSelectUnit.getDragEnd(corner);
    EXPECT_FLOAT_EQ(corner.x, 123.0f);
    EXPECT_FLOAT_EQ(corner.y, 45.0f);
    // The pass ends the frame's auto-target toggle and the selection pass's flag.
    EXPECT_FALSE(combat::toggleAutoTarget);
    EXPECT_EQ(theSelectUnit.passFlag, 0);
    // The pass ends the became-neutral list.
    EXPECT_FALSE(b1->becameNeutral);
    EXPECT_EQ(commandObj::becameNeutralList.count, 0);
    EXPECT_EQ(objectCalls(),
              (std::vector<std::string>{"preUpdate b1", "preUpdate u2", "preUpdate u1",
                                        "preUpdate s1", "preUpdate s2", "update s1", "update s2",
                                        "update u1", "update u2", "update b1"}));
    EXPECT_EQ(red->getPreviousClassCount(7), 1);
    EXPECT_EQ(red->getClassCount(7), 0);
    // Every object went to the minimap; the shots' type has no place on it.
    const std::vector<game_object*> noted = onMinimap();
    ASSERT_EQ(noted.size(), 3u);
    EXPECT_EQ(noted[2], b1);
    EXPECT_EQ(noted[0]->objType, kRobotType);
    EXPECT_EQ(noted[1]->objType, kRobotType);
}

TEST_F(liveObjects, DeadObjectsAreDeletedWithoutAnUpdateAndDeathDuringTheWalkKeepsItGoing) {
    auto* early = new testMover(red, kShotType, "early");
    early->flags |= game_object::kDeadFlag; // dead before the pass
    auto* dies = new testMover(red, kShotType, "dies");
    dies->onUpdate = [](testMover& m) { m.flags |= game_object::kDeadFlag; };
    new testMover(red, kShotType, "after");
    auto* u1 = new testCommand(red, kRobotType, "u1");
    u1->onUpdate = [](testCommand& c) { c.flags |= game_object::kDeadFlag; };
    auto* u2 = new testCommand(red, kRobotType, "u2");
    hoverHandle = u1->handle();
    const int32_t u1Handle = u1->handle();

    theObjectHandler->update();
    EXPECT_EQ(objectCalls(),
              (std::vector<std::string>{"preUpdate u2", "preUpdate u1", "preUpdate early",
                                        "preUpdate dies", "preUpdate after", "destroyed early",
                                        "update dies", "destroyed dies", "update after",
                                        "update u1", "destroyed u1", "update u2"}));
    EXPECT_EQ(theObjectHandler->getCount(), 2);
    EXPECT_FALSE(obj_index_list::isValidHandle(u1Handle));
    EXPECT_EQ(hoverHandle, 0);
    // The minimap hears of each with its result: the deleted unit (1) is not taken.
    EXPECT_EQ(onMinimap(), (std::vector<game_object*>{u2}));
}

TEST_F(liveObjects, ObjectsMadeDuringThePassAreUpdatedWhenTheirWalkHasNotPassedThem) {
    // A unit made by a unit's update: at the list's front, but at the end of the handle walk,
    // which goes on to it in the same pass. A shot made by a shot that is not the last entry is
    // at the back, where the walk still gets to it.
    auto* maker = new testCommand(red, kRobotType, "maker");
    maker->onUpdate = [](testCommand& c) {
        if (!c.onUpdate)
            return;
        new testCommand(c.owner, kRobotType, "made");
        c.onUpdate = nullptr;
    };
    new testCommand(red, kRobotType, "later"); // the handle walk goes on after the maker
    auto* gun = new testMover(red, kShotType, "gun");
    gun->onUpdate = [](testMover& m) {
        new testMover(m.owner, kShotType, "bullet");
        m.onUpdate = nullptr;
    };
    new testMover(red, kShotType, "last");
    theObjectHandler->update();
    EXPECT_EQ(entriesOf("update "),
              (std::vector<std::string>{"update gun", "update last", "update bullet",
                                        "update maker", "update later", "update made"}));
    EXPECT_EQ(entriesOf("preUpdate ").size(), 4u); // the new ones were not prepared

    // A shot made by the last entry at that moment is behind the walk's end: not updated.
    jxtest::clearJournal();
    auto* tail = new testMover(red, kShotType, "tail");
    tail->onUpdate = [](testMover& m) {
        new testMover(m.owner, kShotType, "late");
        m.onUpdate = nullptr;
    };
    theObjectHandler->update();
    const auto updates = entriesOf("update ");
    EXPECT_NE(std::find(updates.begin(), updates.end(), "update tail"), updates.end());
    EXPECT_EQ(std::find(updates.begin(), updates.end(), "update late"), updates.end());
}

TEST_F(liveObjects, CloakedEnemiesAreKeptOffTheMinimapAndWorkingBuildingsAreCounted) {
    auto* own = new testCommand(red, kBuildingType, "own");
    auto* enemy = new testCommand(blue, kRobotType, "enemy");
    auto* ally = new testCommand(blue, kRobotType, "ally");
    own->state = GS_WORK;
    enemy->state = GS_WORK; // a unit: not a building
    for (testCommand* hidden : {own, enemy}) {
        hidden->cloakRecord = new cloak(hidden);
        hidden->cloakRecord->active = true;
    }
    theObjectHandler->update();
    // The own cloaked building and the uncloaked unit show; the cloaked enemy does not.
    EXPECT_EQ(onMinimap(), (std::vector<game_object*>{own, ally}));
    const int32_t cls = int32_t(objectInfoTable[kBuildingType]->getBuildingClassType());
    // Counted during the pass, then rolled over at the budget step.
    EXPECT_EQ(red->getPreviousClassCount(cls), 1);
    for (int32_t c = 0; c < player::kBuildingClasses; ++c) {
        EXPECT_EQ(red->getClassCount(c), 0) << c;
        EXPECT_EQ(blue->getPreviousClassCount(c), 0) << c;
    }

    // Allied with the local player: its cloaked objects show.
    CTeam allies;
    allies.addPlayer(red);
    allies.addPlayer(blue);
    theMinimap->entryCount = 0;
    theObjectHandler->update();
    EXPECT_EQ(onMinimap().size(), 3u);

    // The other working states count too; idle ones do not.
    for (uint16_t s : {GS_MANUFACTURE, GS_UNDER_REPAIR, GS_STAND}) {
        own->state = s;
        theObjectHandler->update();
        EXPECT_EQ(red->getPreviousClassCount(cls), s == GS_STAND ? 0 : 1) << s;
    }
}

// The game clock after frames steps of its fixed frame.
int64_t advanceClock(int frames) {
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1); // the fixed frame
    gameClock.init();
    for (int i = 0; i < frames; ++i)
        gameClock.update(false);
    return gameClock.getFrameTime();
}

TEST_F(liveObjects, WorkBudgetsFollowDemandAndCredits) {
    const int64_t t = advanceClock(33); // frame 33: ring entry 1
    ASSERT_GT(t, 0);
    ASSERT_EQ(gameClock.getFrameCount() % 32, 1);
    const float T = float(t);
    struct Case {
        float demand, credits, budget;
    } cases[] = {
        {0.0f, 500.0f, T},    // nothing asked: the whole frame
        {0.0f, 0.0f, 0.0f},   // no credits: nothing even when nothing is asked
        {2.0f, 0.0f, 0.0f},   //
        {1.0f, T, T},         // D x T equal to A: the whole frame
        {2.0f, T, T / 2.0f},  // D x T above A: A / D
        {10.0f, 33.0f, 3.3f}, //
        {0.5f, 1000.0f, T},   // covered
    };
    for (const Case& c : cases) {
        red->workDemand = c.demand;
        red->credits.amount = c.credits;
        // Every occupied slot rolls its class counts once a frame.
        neutral->addWorkingBuilding(2);
        blue->addWorkingBuilding(2);
        theObjectHandler->update();
        for (const player* p : {neutral, blue}) {
            EXPECT_EQ(p->getPreviousClassCount(2), 1);
            EXPECT_EQ(p->getClassCount(2), 0);
        }
        EXPECT_NEAR(red->workBudget, c.budget, 1e-4f) << c.demand << " " << c.credits;
        EXPECT_EQ(red->workDemand, 0.0f);
        EXPECT_DOUBLE_EQ(red->getSpendingRing()[1].value, double(c.demand) * double(t));
        EXPECT_EQ(red->getSpendingRing()[1].duration, t);
    }
}

TEST_F(liveObjects, TheSelectionLosesOnlyDeadHandlesAtItsHead) {
    auto* a = new testCommand(red, kRobotType, "a");
    auto* b = new testCommand(red, kRobotType, "b");
    auto* c = new testCommand(red, kRobotType, "c");
    const uint32_t stale = uint32_t(a->handle());
    const uint32_t alsoStale = uint32_t(c->handle());
    theObjectHandler->deleteObject(a);
    theObjectHandler->deleteObject(c);
    oxCList<uint32_t>& selection = commandObj::selectionList;
    selection.add(stale);
    selection.add(0);
    selection.add(uint32_t(b->handle()));
    selection.add(alsoStale);
    theObjectHandler->update();
    ASSERT_EQ(selection.count, 2);
    EXPECT_EQ(selection[0], uint32_t(b->handle()));
    EXPECT_EQ(selection[1], alsoStale);
}

TEST_F(liveObjects, DeletingFindsTheObjectOrSaysItIsNotListed) {
    auto* a = new testMover(red, kShotType, "a");
    jxCObjectHandler* list = theObjectHandler;
    theObjectHandler = nullptr; // made outside the list
    testMover outside(red, kShotType, "outside");
    theObjectHandler = list;
    EXPECT_TRUE(theObjectHandler->deleteObject(&outside));
    EXPECT_TRUE(entriesOf("destroyed").empty());
    EXPECT_FALSE(theObjectHandler->deleteObject(a));
    EXPECT_EQ(entriesOf("destroyed"), std::vector<std::string>{"destroyed a"});
    EXPECT_EQ(theObjectHandler->getCount(), 0);

    new testMover(red, kShotType, "b");
    auto* c = new testCommand(red, kRobotType, "c");
    commandObj::selectionList.add(uint32_t(c->handle()));
    c->selection.flags |= jxselect::kSelected;
    commandObj::pendingSelectionList.add(uint32_t(c->handle()));
    theJx.rallyMode = 1;
    theObjectHandler->deleteAll();
    // The selection was emptied before the objects went.
    EXPECT_EQ(commandObj::selectionList.count, 0);
    EXPECT_EQ(commandObj::pendingSelectionList.count, 0);
    EXPECT_EQ(theObjectHandler->getCount(), 0);
    EXPECT_EQ(theJx.rallyMode, 0) << "the panel's rally request went with the selection";
    EXPECT_TRUE(jxtest::journalInOrder({"destroyed c", "destroyed b"}));
    outside.owner = nullptr;
}

TEST_F(liveObjects, AResignedPlayersFlagsGoNeutralAndItsCommandObjectsAreKilled) {
    for (int kind : {0, 1}) {
        gameType = kind;
        auto* flag = new testCommand(red, game_object::kFlagType, "flag");
        auto* unit = new testCommand(red, kRobotType, "unit");
        auto* centre = new testCommand(red, 36, "centre");
        auto* other = new testCommand(blue, kRobotType, "other");
        auto* shot = new testMover(red, kShotType, "shot");
        for (game_object* o : std::vector<game_object*>{flag, unit, centre, other, shot})
            o->pooledModel = 1;
        jxtest::clearJournal();
        // The players' resign call is this removal.
        killPlayerObjects(nullptr);
        EXPECT_TRUE(entriesOf("die ").empty());
        killPlayerObjects(red);
        EXPECT_EQ(flag->owner, neutral);
        EXPECT_EQ(entriesOf("die "), (std::vector<std::string>{"die centre 0", "die unit 0"}));
        EXPECT_NE(centre->flags & game_object::kKilledFlag, 0u);
        EXPECT_EQ(unit->pooledModel, kind == 1 ? 1 : 0) << kind;
        EXPECT_EQ(centre->pooledModel, 1);
        EXPECT_EQ(other->pooledModel, 1);
        EXPECT_EQ(shot->pooledModel, 1);
        EXPECT_EQ(shot->owner, red);
        theObjectHandler->deleteAll();
    }
    gameType = 0;
}

TEST_F(liveObjects, TheOwnersObjectNumberBasesAreTheTechLevelTable) {
    std::fill(std::begin(techLevelTable), std::end(techLevelTable), 7);
    for (int32_t owner = -1; owner <= 7; ++owner)
        setObjectNumberBase(owner, owner * 1000);
    EXPECT_EQ(std::vector<int32_t>(std::begin(techLevelTable), std::end(techLevelTable)),
              (std::vector<int32_t>{0, 1000, 2000, 3000, 4000, 5000, 6000}));
    resetTechLevelsForGame();
}

TEST_F(liveObjects, TuningRefreshesHealthAmmunitionAggressionAndTurrets) {
    objectInfo* robot = objectInfoTable[kRobotType];
    // A tuned armour: the maximum health that repairs work toward.
    const float builtInArmour = robot->getArmour();
    robot->setArmour(80.0f);
    struct restore {
        objectInfo* record;
        float armour;
        ~restore() { record->setArmour(armour); }
    } restored{robot, builtInArmour};
    const int32_t weapon = int32_t(robot->getDefaultWeapon());
    ASSERT_NE(weapon, 0);
    armedCombat arms(weapon);
    // A timer of the unit has time left on a job; one of no object has none.
    struct Case {
        uint16_t state;
        int timerKind;
        bool timeLeft;
        bool healthReset;
    } cases[] = {{GS_STAND, 9, false, true},         {GS_BUILD, 9, false, false},
                 {GS_UNDER_REPAIR, 9, false, false}, {GS_DESTROYED, 9, false, false},
                 {GS_DIE, 9, false, false},          {GS_STAND, 3, true, false},
                 {GS_STAND, 3, false, true},         {GS_STAND, 1, true, true}};
    for (const Case& c : cases) {
        auto* unit = new testCommand(red, kRobotType, "unit");
        commandObjTimer timer(c.timeLeft ? unit : nullptr);
        timer.kind = c.timerKind;
        // In place of the timer it was made with.
        delete unit->timer;
        unit->timer = &timer;
        unit->health = 1.0f;
        ASSERT_EQ(timer.getRemaining() > 0, c.timeLeft);
        unit->state = c.state;
        unit->health = 1.0f;
        unit->armourLevel = 2;
        unit->combat = &arms;
        arms.owner = unit;
        arms.aggression = AGGRESSION_ATTACK_MOVE;
        arms.defaultAggression = 0;
        for (int32_t& a : unit->ammo)
            a = -7;
        jxtest::clearJournal();
        theObjectHandler->applyTuning();
        EXPECT_FLOAT_EQ(unit->maxHealth, robot->getArmour() * 1.3f);
        EXPECT_FLOAT_EQ(unit->health, c.healthReset ? robot->maxHealth : 1.0f) << c.state;
        const int mounts = std::min(6, robot->getMaxWeapons());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(unit->ammo[i],
                      i < mounts ? objectInfo::getNumShotsOf(OBJ_TYPE(weapon), i) : -7)
                << i;
        // The aggression words follow the type again, the current one in its low four bits.
        const uint16_t bits = robot->getAggressionLevelBits();
        EXPECT_EQ(arms.defaultAggression, bits);
        EXPECT_EQ(arms.aggression, uint16_t(AGGRESSION_ATTACK_MOVE | (bits & 0xF)));
        EXPECT_TRUE(jxtest::journalInOrder({"setupTurret unit", "releaseTurret unit"}));
        unit->timer = nullptr;
        unit->combat = nullptr;
        theObjectHandler->deleteAll();
    }
    // Without a weapon type: ammunition and turrets stay as they are.
    armedCombat unarmed(0);
    auto* unit = new testCommand(red, kRobotType, "unit");
    unit->combat = &unarmed;
    unit->ammo[0] = -7;
    jxtest::clearJournal();
    theObjectHandler->applyTuning();
    EXPECT_EQ(unit->ammo[0], -7);
    EXPECT_TRUE(entriesOf("setupTurret").empty());
    unit->combat = nullptr;
}

TEST_F(liveObjects, ForeignObjectsAreHiddenForTheViewer) {
    struct Case {
        const char* name;
        player* owner;
        int type;
        bool hidden, hiddenCommandOnly;
    };
    const Case cases[] = {
        {"enemy unit", blue, kRobotType, true, true},
        {"enemy shot", blue, kShotType, true, false},
        {"own unit", red, kRobotType, false, false},
        {"neutral unit", neutral, kRobotType, true, true},
        {"bridge", neutral, 43, false, false},
        {"shipyard", neutral, 51, false, false},
        {"neutral shot", neutral, kShotType, true, false},
    };
    // Enemies are players of different teams.
    CTeam north, south;
    north.addPlayer(red);
    south.addPlayer(blue);
    for (int commandOnly : {0, 1}) {
        std::vector<std::unique_ptr<oxCNode>> nodes;
        std::vector<game_object*> made;
        for (const Case& c : cases) {
            game_object* o = c.type == kShotType
                                 ? static_cast<game_object*>(new testMover(c.owner, c.type, c.name))
                                 : new testCommand(c.owner, c.type, c.name);
            nodes.emplace_back(oxCNode::createNode(OX_NODE_TYPE_DUMMY));
            o->node = nodes.back().get();
            made.push_back(o);
        }
        theObjectHandler->hideForeignObjects(red, commandOnly);
        for (size_t i = 0; i < made.size(); ++i) {
            const bool hidden = commandOnly ? cases[i].hiddenCommandOnly : cases[i].hidden;
            EXPECT_EQ(made[i]->node->getOption(OX_NODE_HIDDEN), hidden) << cases[i].name;
            EXPECT_EQ(made[i]->node->getOption(OX_NODE_OPACITY_OVERRIDE), hidden) << cases[i].name;
            if (hidden)
                EXPECT_FLOAT_EQ(made[i]->node->getOpacityOverride(), 0.3f);
            made[i]->node = nullptr; // the test's nodes
        }
        theObjectHandler->deleteAll();
    }
}

TEST_F(liveObjects, ThePlayerWalkVisitsOccupiedSlotsUpToTheCount) {
    jxtest::deleteTablePlayers();
    // Four players, then the one of slot 1 leaves: three counted, slots 0..2 walked.
    jxtest::fileBarePlayers(4);
    player* leaving = cJxGamePlayers::getPlayer(1);
    cJxGamePlayers::removePlayer(leaving);
    delete leaving;
    uint8_t cursor = 255;
    std::vector<player*> seen;
    while (player* p = jxCObjectHandler::nextActivePlayer(cursor))
        seen.push_back(p);
    EXPECT_EQ(seen,
              (std::vector<player*>{cJxGamePlayers::getPlayer(0), cJxGamePlayers::getPlayer(2)}));
    // No players: nothing to visit.
    jxtest::deleteTablePlayers();
    cursor = 255;
    EXPECT_EQ(jxCObjectHandler::nextActivePlayer(cursor), nullptr);
}

TEST_F(liveObjects, AGameStartGivesTheFirstHandlesAgain) {
    const int32_t first = (new testCommand(red, kRobotType, "a"))->handle();
    theObjectHandler->deleteAll();
    const int32_t without = (new testCommand(red, kRobotType, "b"))->handle();
    EXPECT_NE(without, first);
    theObjectHandler->deleteAll();
    resetObjectHandles();
    EXPECT_EQ((new testCommand(red, kRobotType, "c"))->handle(), first);
}

// ---- archive form -----------------------------------------------------------------------------

class liveObjectArchive : public liveObjects {
  protected:
    std::vector<unsigned char> save() { return jxtest::saveWorld(); }
    // Ends the game (the list, the handles, the players), then reads the players back into the
    // table, then the list, watching the loading bar from 0; false when the archive fails.
    bool load(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
        const int32_t players = cJxGamePlayers::getNumPlayers();
        jxtest::endWorldObjects();
        jxtest::deleteTablePlayers();
        bar.reset();
        cJxGamePlayers::setLoadingBar(0.0f);
        bar = std::make_unique<jxtest::LoadingBarWatch>();
        return jxtest::readWorld(bytes, players, error);
    }
    std::unique_ptr<jxtest::LoadingBarWatch> bar;
};

TEST_F(liveObjectArchive, AMixedListComesBackFiledLinkedAndInOrder) {
    for (int i = 0; i < 5; ++i)
        new testMover(red, kShotType, "shot", objpos(10.0f + 30.0f * float(i), 0, 20),
                      objpos(1, 0, 0));
    auto* unit = new testCommand(blue, kRobotType, "unit", objpos(100, 0, 100));
    auto* flag = new testCommand(red, game_object::kFlagType, "flag", objpos(60, 0, 90));
    unit->flags = game_object::kKeptFlag | game_object::kKilledFlag | 0x4;
    unit->health = 33.5f;
    unit->upgradeLevel = 3;
    unit->perPlayer[4] = 2;
    unit->inCargo = 0;
    unit->seen = 1;
    unit->state = GS_WORK;
    flag->flags = game_object::kDeadFlag;
    game_object::pickedObjects = {flag};
    std::vector<int32_t> types, handles;
    for (game_object* o : listed())
        types.push_back(o->objType);
    int32_t cursor = 0;
    do
        if (commandObj* c = obj_index_list::iterator::next(cursor))
            handles.push_back(c->handleRecord.handle);
    while (cursor != 0);
    const int32_t live = game_object::liveObjectCount;

    std::string error;
    ASSERT_TRUE(load(save(), &error)) << error;
    std::vector<game_object*> back = listed();
    ASSERT_EQ(back.size(), 7u);
    std::vector<int32_t> typesBack;
    for (game_object* o : back) {
        typesBack.push_back(o->objType);
        EXPECT_EQ(o->nodeLink.object, o);
        EXPECT_EQ(o->orders.owner, o);
        EXPECT_EQ(o->mapEntry.object, o);
        // Command objects are filed among their own kind again.
        const int category = dynamic_cast<commandObj*>(o) ? OBJMAP_COMMAND : OBJMAP_GAME_OBJECT;
        EXPECT_EQ(o->mapEntry.category, category);
        ASSERT_NE(o->mapEntry.cell, nullptr);
        EXPECT_EQ(o->mapEntry.cell->lists[category].find(&o->mapEntry) >= 0, true);
        EXPECT_EQ(o->info, objectInfoTable[o->objType]);
    }
    EXPECT_EQ(typesBack, types);
    EXPECT_EQ(game_object::liveObjectCount, live);

    // The list: flag, unit (both put in front), then the shots.
    auto* flagBack = dynamic_cast<testCommand*>(back[0]);
    auto* unitBack = dynamic_cast<testCommand*>(back[1]);
    ASSERT_NE(unitBack, nullptr);
    ASSERT_NE(flagBack, nullptr);
    ASSERT_EQ(flagBack->objType, game_object::kFlagType);
    ASSERT_EQ(unitBack->objType, kRobotType);
    // Only flag 0x1 comes back.
    EXPECT_EQ(flagBack->flags, 0u);
    EXPECT_EQ(unitBack->flags, game_object::kKeptFlag);
    EXPECT_FLOAT_EQ(unitBack->health, 33.5f);
    EXPECT_EQ(unitBack->upgradeLevel, 3);
    EXPECT_EQ(unitBack->perPlayer[4], 2);
    EXPECT_EQ(unitBack->seen, 1);
    EXPECT_EQ(unitBack->state, GS_WORK);
    EXPECT_EQ(unitBack->owner, cJxGamePlayers::getPlayer(2));
    EXPECT_EQ(unitBack->colourMask, 0x1000 << 5);
    EXPECT_EQ(flagBack->owner, cJxGamePlayers::getPlayer(1));
    EXPECT_EQ(game_object::pickedObjects, std::vector<game_object*>{flagBack});
    std::vector<int32_t> handlesBack;
    cursor = 0;
    do
        if (commandObj* c = obj_index_list::iterator::next(cursor))
            handlesBack.push_back(c->handleRecord.handle);
    while (cursor != 0);
    EXPECT_EQ(handlesBack, handles);
    // Seven objects: a bar step for every object (a quarter is below 2).
    EXPECT_EQ(bar->lengths().size(), 7u);

    // The loaded world runs: the shots move on and are refiled, the dead flag is gone.
    theObjectHandler->update();
    EXPECT_EQ(theObjectHandler->getCount(), 7);
}

TEST_F(liveObjectArchive, TheLoadingBarStepsEveryQuarterOfManyObjects) {
    for (int i = 0; i < 20; ++i)
        new testMover(red, kShotType, "shot", objpos(float(i), 0, 5));
    ASSERT_TRUE(load(save()));
    EXPECT_EQ(theObjectHandler->getCount(), 20);
    const std::vector<int> drawn = bar->lengths();
    ASSERT_EQ(drawn.size(), 4u); // every 5 objects
    EXPECT_EQ(drawn.back(), jxtest::LoadingBarWatch::lengthOf(4 * jxCObjectHandler::kLoadingStep));
    EXPECT_NEAR(cJxGamePlayers::getLoadingBar(), 4 * jxCObjectHandler::kLoadingStep, 1e-6f);
}

TEST_F(liveObjectArchive, AListThatStillHoldsObjectsIsEmptiedWithItsReport) {
    new testMover(red, kShotType, "saved");
    const std::vector<unsigned char> bytes = save();
    jxtest::CaptureSink capture;
    gameError.addSink(&capture, false);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    // The players are read as they were written, and this list was not emptied first.
    std::vector<std::unique_ptr<player>> read;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        player* p = nullptr;
        in.serialize(p, true);
        in.claim(p);
        read.emplace_back(p);
    }
    in.serialize(*theObjectHandler, true);
    EXPECT_TRUE(in.close()) << in.getError();
    gameError.removeSink(&capture);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("initialising factory generated jxCObjectHandler object"),
              std::string::npos);
    EXPECT_TRUE(jxtest::journalInOrder({"destroyed saved"}));
    EXPECT_EQ(theObjectHandler->getCount(), 1); // the loaded one alone
    // The loaded object goes before the players it was read with.
    theObjectHandler->deleteAll();
}

TEST_F(liveObjectArchive, HostileArchivesFailCleanly) {
    new testMover(red, kShotType, "a", objpos(5, 0, 5));
    new testCommand(red, kRobotType, "b", objpos(9, 0, 9));
    const std::vector<unsigned char> good = save();
    // Every cut of the archive fails without a crash or a leak, and leaves only objects it
    // could hand to the list.
    for (size_t cut = 1; cut < good.size(); cut += 7) {
        std::vector<unsigned char> bytes(good.begin(), good.begin() + long(cut));
        EXPECT_FALSE(load(bytes)) << cut;
        for (game_object* o : listed())
            EXPECT_EQ(o->nodeLink.object, o);
        theObjectHandler->deleteAll();
        jxtest::deleteTablePlayers();
        // Players for the next round to read into.
        cJxGamePlayers::addPlayer(0, 0, 8);
        cJxGamePlayers::addPlayer(1, 0, 2);
        cJxGamePlayers::addPlayer(2, 0, 5);
    }
}

TEST_F(liveObjectArchive, AnObjectTypeOutsideTheCatalogueFailsTheLoad) {
    auto* o = new testMover(red, kShotType, "bad");
    o->objType = 169;
    std::string error;
    EXPECT_FALSE(load(save(), &error));
    EXPECT_NE(error.find("169"), std::string::npos) << error;
}

} // namespace
