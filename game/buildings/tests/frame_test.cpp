// The building frame on a test gun and a test cargo building: the turreted and the cargo
// construction, the neutral gun, the default constructor, the update's steps in order, the state
// tables, the saved forms and destruction.
#include "buildings/objburn.h"
#include "buildings/tests/testbuildings.h"
#include "tests/support/capturesink.h"
#include "tests/support/worldarchive.h"
#include "world/combat.h"
#include "world/objindex.h"
#include "world/tests/buildingtestworld.h"

#include "oxnode.h"
#include "oxspinner.h"

#include <cctype>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using jxtest::testBunker;
using jxtest::testGun;

// The journal's entries of the gun's steps, in order.
std::vector<std::string> steps() {
    // These are compared as prefixes, because some entries carry a value after the name, such as
    // "afterPendingState 11". An entry that starts with none of them is left out of the result.
    static const char* const names[] = {
        "first",    "afterBase",   "applyPendingState", "afterPendingState", "beforeStates",
        "workStep", "setupTurret", "afterStates",       "commonStep"};
    std::vector<std::string> out;
    for (const std::string& entry : jxtest::journal())
        for (const char* name : names)
            if (entry.rfind(name, 0) == 0) {
                // The whole entry is kept, value included, so a test can check the value as well
                // as the order. Leaving the inner loop files an entry once at most.
                out.push_back(entry);
                break;
            }
    return out;
}

// The gun's model: a turret with a barrel and a fire node at its mouth.
const char* const kGunNodes =
    "spinner ( node ( name(\"s_turret01\") parent(\"guncell\") ) axis(y) )\n"
    "spinner ( node ( name(\"s_barrel01\") parent(\"s_turret01\") "
    "translation(0,1,0) ) axis(x) )\n"
    "group ( node ( name(\"d_FireNode01\") parent(\"s_barrel01\") "
    "translation(0,0,1) ) )\n";

// The cargo building's model: two fire nodes, where its passengers sit.
const char* const kBunkerNodes = "group ( node ( name(\"d_firenode01\") parent(\"bunkerhouse\") "
                                 "translation(-1,1,0) ) )\n"
                                 "group ( node ( name(\"d_firenode02\") parent(\"bunkerhouse\") "
                                 "translation(1,1,0) ) )\n";

// The helpers put a building into the test world by hand: made, stored with its owner, then placed
// on the object map if there is one.
class frame : public jxtest::buildingWorld {
  protected:
    void SetUp() override {
        buildingWorld::SetUp();
        // The models have to exist before a building is made, because the gun's constructor
        // already looks up its turret, barrel and fire node in them.
        writeModel(testGun::kType, "testgun.oxs", "guncell", kGunNodes);
        writeModel(testBunker::kType, "testbunker.oxs", "bunkerhouse", kBunkerNodes);
    }
    // Takes the same steps as gun() below. The default places lie ten cells apart along x, so one
    // of each can stand in the same world.
    testBunker* bunker(player* owner, objpos at = objpos(30.5f, 0, 30.5f)) {
        auto* b = new testBunker(at, owner);
        owner->storeObject(b);
        if (theObjectMap)
            theObjectMap->move(b);
        return b;
    }
    // Robots of the owner aboard the holder.
    void board(cargoBuilding* holder, player* owner, int count) {
        // The robots stand in a row at x 26, 27, 28 and so on. A refused passenger ends only this
        // helper, not the calling test, so a test that depends on the number aboard checks
        // getCargoCount() itself.
        for (int i = 0; i < count; ++i) {
            auto* robot = unit(owner, 1, objpos(26.0f + float(i), 0, 26));
            ASSERT_TRUE(holder->loadPassenger(robot->handleRecord.handle, false));
        }
    }
    testGun* gun(player* owner, objpos at = objpos(20.5f, 0, 30.5f)) {
        // As the owner's object factory files what it made.
        auto* g = new testGun(at, owner);
        owner->storeObject(g);
        if (theObjectMap)
            theObjectMap->move(g);
        return g;
    }
    // The node's name without the number the model's instance gave it.
    static std::string nameOf(const oxCNode* n) {
        // A missing node becomes a readable text, so a failed comparison prints it instead of
        // crashing on a null pointer.
        if (!n)
            return "(none)";
        // The model's own digits go together with the instance's, so "s_turret01" is compared as
        // "s_turret". The cast is needed because isdigit() is undefined for negative char values.
        std::string name = n->getName().getString();
        while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
            name.pop_back();
        return name;
    }
    // Cells lie row after row along x: cell(20, 30) reads entry 30 * kSide + 20. x must stay below
    // kSide, or the entry belongs to another row.
    uint32_t cell(int x, int z) const { return cells[size_t(z) * kSide + size_t(x)]; }
};

TEST_F(frame, ATurretedGunIsMadeWithItsTurretCombatStateAndNodes) {
    testGun* g = gun(human);
    EXPECT_EQ(g->objType, testGun::kType);
    ASSERT_NE(g->gunTurret, nullptr);
    EXPECT_EQ(nameOf(g->gunTurret->getTurretNode()), "s_turret");
    EXPECT_EQ(nameOf(g->gunTurret->getBarrelNode()), "s_barrel");
    EXPECT_EQ(nameOf(g->fireNode), "d_firenode");
    EXPECT_EQ(g->gunTurret->getFireNodeCount(), 1);
    EXPECT_EQ(g->gunTurret->getTurretNode()->getNodeType(), OX_NODE_TYPE_SPINNER);
    EXPECT_FALSE(g->gunTurret->idle);
    // The dummy combat is one object shared by buildings that do not fight themselves, so the gun
    // must have its own before the owner check below means anything.
    ASSERT_NE(g->combat, getDummyCombat());
    EXPECT_EQ(g->combat->owner, g);
    // The constructor only asks for the work state; the first update makes it the current one.
    EXPECT_EQ(g->pendingState, GS_WORK);
    EXPECT_EQ(g->parentHandle, 0);
    EXPECT_EQ(jxtest::journalOf("setupTurret").size(), 1u);
    // It joined the end of the live-object list.
    EXPECT_EQ(theObjectHandler->end()->previous->object, g);
    // The one cell under it is a structure's.
    EXPECT_NE(cell(20, 30) & attributeMap::kBlocked, 0u);
}

TEST_F(frame, ANeutralGunKeepsTheSharedCombatAndItsTurretAtRest) {
    testGun* g = gun(neutral);
    EXPECT_EQ(g->combat, getDummyCombat());
    // The turret is made for a neutral owner too. What differs from a player's gun is the shared
    // combat and the idle flag.
    ASSERT_NE(g->gunTurret, nullptr);
    EXPECT_TRUE(g->gunTurret->idle);
}

TEST_F(frame, TheDefaultConstructorOutsideLoadingReportsAndLeavesAnEmptyGun) {
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    {
        // While this scope lives, default construction counts as the archive's and is not
        // reported. It is declared before the gun and therefore outlives it.
        poNDynCreate::dynScope archiveMakes;
        testGun loaded;
    }
    EXPECT_TRUE(capture->lines.empty());
    {
        // Without the scope the same constructor reports. The gun it leaves has no turret and type
        // 0, yet it must survive an update and its own destruction, and neither may add a second
        // line to the report.
        testGun misused;
        EXPECT_EQ(misused.gunTurret, nullptr);
        EXPECT_EQ(misused.objType, 0);
        EXPECT_EQ(misused.update(), 0);
    }
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_NE(capture->lines[0].find("Default constructor only for use by serialization"),
              std::string::npos);
}

TEST_F(frame, TheUpdateRunsTheClassWorkAndTheBaseStepsInTheirOrder) {
    testGun* g = gun(human);
    g->setOnFire(1);
    // Cleared so that "beforeStates kept 1" below proves the update itself sets the flag again
    // before the state handlers run.
    g->flags &= ~game_object::kKeptFlag;
    // Construction has already noted a setupTurret, which would otherwise stand at the head of the
    // steps.
    jxtest::clearJournal();
    ASSERT_NE(g->burn, nullptr);
    ASSERT_GT(g->burn->getHeat(), 0.0f);
    EXPECT_EQ(g->update(), 0);
    // The base step burned the heat.
    EXPECT_EQ(g->burn ? g->burn->getHeat() : 0.0f, 0.0f);
    // The 11 is the state in force at that step. The gun was still waiting for GS_WORK when the
    // update began, so the pending state is applied before afterPendingState and before the
    // handler is chosen.
    const std::vector<std::string> expected = {
        "first",
        "afterBase",
        "applyPendingState",
        "afterPendingState 11",
        "beforeStates kept 1",
        "workStep",
        "afterStates",
        "commonStep",
    };
    EXPECT_EQ(steps(), expected);
    EXPECT_EQ(g->state, GS_WORK);
    EXPECT_EQ(g->pendingState, 0);
}

TEST_F(frame, EachStateRunsItsHandlerAndAStateWithoutOneRunsNoneButTheRestOfTheUpdate) {
    const struct {
        uint16_t state;
        const char* handlerNote; // "" when the handler leaves no note
        // What the handler asks for next: GS_DYING requests GS_DESTROYED, which is still pending
        // when this update returns.
        uint16_t pendingAfter;
        bool dead;
    } cases[] = {
        {GS_WORK, "workStep", 0, false},
        {GS_DYING, "", GS_DESTROYED, false},
        {GS_DIE, "", 0, true},
        // Complete health: the construction step finds the model's nodes again.
        {GS_BUILD, "setupTurret", 0, false},
        {GS_ATTACK, "", 0, false},
        {GS_UNLOAD, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        testGun* g = gun(human, objpos(10.5f, 0, 10.5f));
        // The state is set directly, and the request for GS_WORK left by the constructor is
        // cleared. Otherwise the update would apply that request first and every row would run the
        // work handler.
        g->state = c.state;
        g->pendingState = 0;
        g->health = g->getMaxHealth();
        jxtest::clearJournal();
        EXPECT_EQ(g->update(), 0);
        EXPECT_EQ(g->pendingState, c.pendingAfter);
        EXPECT_EQ((g->flags & game_object::kDeadFlag) != 0, c.dead);
        std::vector<std::string> expected = {"first", "afterBase", "applyPendingState",
                                             "afterPendingState " + std::to_string(c.state),
                                             "beforeStates kept 1"};
        // For GS_DYING, for example, the note is empty and "afterStates" must follow "beforeStates
        // kept 1" directly.
        if (*c.handlerNote)
            expected.push_back(c.handlerNote);
        expected.push_back("afterStates");
        expected.push_back("commonStep");
        EXPECT_EQ(steps(), expected);
        // The next row builds its gun on the same spot, so this one has to be gone first.
        ASSERT_FALSE(theObjectHandler->deleteObject(g));
    }
}

TEST_F(frame, AGunAtItsEndIsDeletedByTheNextPassOfTheLiveObjectList) {
    testGun* g = gun(human);
    // The handle is kept because the pointer may not be followed after the second pass; looking
    // the handle up shows whether the gun still exists.
    const int32_t handle = g->handleRecord.handle;
    g->setState(GS_DIE, "test", __LINE__);
    theObjectHandler->update();
    // The first pass applies the pending GS_DIE and its handler sets the dead flag, but the gun
    // stays findable until the following pass.
    ASSERT_EQ(obj_index_list::getObject(handle), g);
    EXPECT_EQ(g->state, GS_DIE);
    EXPECT_NE(g->flags & game_object::kDeadFlag, 0u);
    theObjectHandler->update();
    EXPECT_EQ(obj_index_list::getObject(handle), nullptr);
}

TEST_F(frame, SaveLoadSaveGivesTheSameBytesAndTheNodesAreFoundAgainByName) {
    // The players are read anew: no team may point at the old ones.
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    testGun* g = gun(human);
    // Set by hand, so that finding the same values after the load shows they came from the
    // archive. A newly built gun has parentHandle 0.
    g->parentHandle = 4711;
    g->gunTurret->fireIndex = 1;
    g->gunTurret->elevation = 75.0f;
    // The turret's spinner sweeps: its animation is the turret's own part of the saved form.
    g->gunTurret->startIdleSweep(2.0f, 1, false);
    const auto* sweeping = static_cast<const oxCSpinner*>(g->gunTurret->getTurretNode());
    // Copied before the reload, because the loaded gun is a different object with its own spinner
    // to compare against.
    const oxAnimatorMode mode = sweeping->getMode();
    const float duration = sweeping->getDuration(), low = sweeping->getMinAngle();
    // With the spinner off, the comparison at the end could pass without any running animation
    // having been saved.
    ASSERT_NE(mode, oxANIMATOR_OFF);
    const std::vector<unsigned char> first = jxtest::saveWorld();
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(first, &error)) << error;
    // Equal bytes show that nothing saved was lost or changed on the way, but not that the unsaved
    // node pointers are right. The checks on the loaded gun cover those.
    EXPECT_EQ(jxtest::saveWorld(), first);

    testGun* loaded = nullptr;
    // end() is a marker behind the last object, so the walk stops before reading an object from
    // it.
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (auto* t = dynamic_cast<testGun*>(e->object))
            loaded = t;
    ASSERT_NE(loaded, nullptr);
    // The owners' stores are not part of this archive: filed again as a whole load does.
    loaded->owner->storeObject(loaded);
    EXPECT_EQ(loaded->parentHandle, 4711);
    ASSERT_NE(loaded->gunTurret, nullptr);
    EXPECT_EQ(loaded->gunTurret->elevation, 75.0f);
    EXPECT_EQ(loaded->gunTurret->fireIndex, 1);
    EXPECT_EQ(loaded->gunTurret->getFireNodeCount(), 1);
    EXPECT_EQ(nameOf(loaded->gunTurret->getTurretNode()), "s_turret");
    EXPECT_EQ(nameOf(loaded->fireNode), "d_firenode");
    // Found again in the loaded gun's own model.
    const auto under = [](const oxCNode* n, const oxCNode* root) {
        // The climb starts at the node itself and ends at a node without a parent; a null node
        // gives false.
        for (; n; n = n->getParent())
            if (n == root)
                return true;
        return false;
    };
    EXPECT_TRUE(under(loaded->fireNode, loaded->gunTurret->getBarrelNode()));
    EXPECT_TRUE(under(loaded->gunTurret->getTurretNode(), loaded->node));
    const auto* spinner = static_cast<const oxCSpinner*>(loaded->gunTurret->getTurretNode());
    EXPECT_EQ(spinner->getMode(), mode);
    EXPECT_EQ(spinner->getDuration(), duration);
    EXPECT_EQ(spinner->getMinAngle(), low);
}

TEST_F(frame, ALoadThatFailsAfterTheTurretLeavesNothingBehind) {
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    gun(human);
    std::vector<unsigned char> bytes = jxtest::saveWorld();
    // Cut inside the turret's record: everything read so far goes with the failed load.
    bytes.resize(bytes.size() - 12);
    std::string error;
    // The failure must show both in the return value and as a text in error.
    EXPECT_FALSE(jxtest::reloadWorld(bytes, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(frame, AStandAloneGunClearsItsOwnCellWhenItGoes) {
    testGun* g = gun(human);
    // The cell has to be taken first, or finding it clear after the deletion would prove nothing.
    ASSERT_NE(cell(20, 30) & attributeMap::kBlocked, 0u);
    ASSERT_FALSE(theObjectHandler->deleteObject(g));
    EXPECT_EQ(cell(20, 30) & attributeMap::kBlocked, 0u);
}

// ---- the cargo form ----------------------------------------------------------------------------

TEST_F(frame, ACargoBuildingSetsItsRowsCapacitiesOverItsFireNodesAndFightsOnlyThroughPassengers) {
    testBunker* b = bunker(human);
    EXPECT_EQ(b->objType, testBunker::kType);
    EXPECT_EQ(b->fireNodeCount, 2);
    // The model has two fire nodes but the building holds four, so its room is not the number of
    // its fire nodes.
    EXPECT_EQ(b->cargoLimit, 4);
    EXPECT_EQ(b->initialSpace, 4);
    EXPECT_EQ(b->freeSpace, 4);
    // A player's cargo building keeps the shared combat, unlike a player's gun, which gets its
    // own.
    EXPECT_EQ(b->combat, getDummyCombat());
    EXPECT_EQ(b->pendingState, GS_WORK);
    EXPECT_EQ(b->position.x, 30.5f);
    EXPECT_EQ(theObjectHandler->end()->previous->object, b);
}

TEST_F(frame, ACargoBuildingsUnloadAndAttackStatesRunTheHoldersStepsThroughItsUpdate) {
    testBunker* b = bunker(human);
    board(b, human, 3);
    ASSERT_EQ(b->getCargoCount(), 3);
    EXPECT_EQ(b->freeSpace, 1);
    // This update uses up the GS_WORK requested by the constructor. Left pending, it would replace
    // the GS_UNLOAD set next.
    b->update();
    b->state = GS_UNLOAD;
    // The first passenger leaves at once, the next one 16 frames later.
    b->update();
    EXPECT_EQ(b->getCargoCount(), 2);
    // The update above was frame 1 and took the count from 3 to 2. Frames 2 to 16 release nobody,
    // and the update after them, frame 17, brings it to 1.
    for (int frame = 2; frame <= 16; ++frame)
        b->update();
    EXPECT_EQ(b->getCargoCount(), 2);
    b->update();
    EXPECT_EQ(b->getCargoCount(), 1);
    // No order to attack with: back to work.
    b->state = GS_ATTACK;
    // The attack step only requests GS_WORK, so it takes one more update for the state itself to
    // change.
    b->update();
    EXPECT_EQ(b->pendingState, GS_WORK);
    b->update();
    EXPECT_EQ(b->state, GS_WORK);
}

TEST_F(frame, ACargoBuildingSavedWithPassengersLoadsAndSavesTheSameBytes) {
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    testBunker* b = bunker(human);
    board(b, human, 2);
    // A countdown stopped midway, to show that a release in progress is carried through the
    // archive.
    b->releaseCountdown = 7;
    const std::vector<unsigned char> first = jxtest::saveWorld();
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(first, &error)) << error;
    EXPECT_EQ(jxtest::saveWorld(), first);

    testBunker* loaded = nullptr;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (auto* t = dynamic_cast<testBunker*>(e->object))
            loaded = t;
    ASSERT_NE(loaded, nullptr);
    loaded->owner->storeObject(loaded);
    EXPECT_EQ(loaded->getCargoCount(), 2);
    EXPECT_EQ(loaded->cargoLimit, 4);
    // Four places less the two robots aboard.
    EXPECT_EQ(loaded->freeSpace, 2);
    EXPECT_EQ(loaded->releaseCountdown, 7);
    EXPECT_EQ(loaded->fireNodeCount, 2);
}

} // namespace
