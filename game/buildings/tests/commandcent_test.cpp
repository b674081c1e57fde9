// The command centre over a model the test writes: the levels and their nodes, the mounted guns
// following the centre's owner and infection, the upgrade gate, the building table, the saved
// form and the territory claim.
#include "buildings/commandcent.h"

#include "buildings/antiairgun.h"
#include "buildings/antitankgun.h"
#include "buildings/gunfamily.h"
#include "buildings/tests/classworld.h"
#include "players/territory.h"
#include "shell/jx.h"
#include "shell/levelloader.h"
#include "tests/support/refusingfactory.h"
#include "world/comtimer.h"
#include "world/door.h"
#include "world/objindex.h"
#include "world/tflag.h"
#include "world/turret.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxscript.h"
#include "oxslider.h"
#include "oxspinner.h"
#include "poArchive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The node option bit the tests expect on a seat while a mounted gun stands on it, and clear after
// its gun was refused.
constexpr uint32_t kBoundToGun = 0x20000;

// A gun's turret and barrel under the node.
std::string gunParts(const std::string& parent, const std::string& tag) {
    // The nodes form a chain: the parent carries the turret, which turns about y, the turret
    // carries the barrel, which turns about x, and the barrel carries the fire node. The tag is
    // part of each name, so several guns can share one model.
    return "spinner ( node ( name(\"s_turret" + tag + "\") parent(\"" + parent +
           "\") ) axis(y) )\n"
           "spinner ( node ( name(\"s_barrel" +
           tag + "\") parent(\"s_turret" + tag +
           "\") translation(0,1,0) ) axis(x) )\n"
           "group ( node ( name(\"d_FireNode" +
           tag + "\") parent(\"s_barrel" + tag + "\") translation(0,0,1) ) )\n";
}

// The centre's model: the two upgrade parts, two turret mounts (the gun stands on their first
// child) and two gun bases.
std::string centreNodes() {
    std::string s = "group ( node ( name(\"upgradeb01\") parent(\"centre\") ) )\n"
                    "group ( node ( name(\"upgradec01\") parent(\"centre\") ) )\n";
    for (const char* mount : {"s_turreta01", "s_turretd01"}) {
        // "s_turret" is eight characters long, so mount + 8 is "a01" or "d01" and the seat becomes
        // "seata01" or "seatd01"; mount[8] alone gives the tags "1a" and "1d".
        const std::string seat = std::string("seat") + (mount + 8);
        s += std::string("group ( node ( name(\"") + mount + "\") parent(\"centre\") ) )\n";
        s += "group ( node ( name(\"" + seat + "\") parent(\"" + mount + "\") ) )\n";
        s += gunParts(seat, std::string("1") + mount[8]);
    }
    for (const char* base : {"gunbasea01", "gunbaseb01"}) {
        s += std::string("group ( node ( name(\"") + base + "\") parent(\"centre\") ) )\n";
        // "gunbase" is seven characters long, so base[7] is the letter and the tags are "2a" and
        // "2b". The leading 2 keeps base a's parts apart from those of turret a, tagged "1a". A
        // base has no seat node: the gun's parts hang on the base itself.
        s += gunParts(base, std::string("2") + base[7]);
    }
    return s;
}

class centres : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        writeModel(commandCentre::kType, "mcommanda.oxs", "centre", centreNodes());
        // The guns' own models are the hull alone, so the turret and barrel nodes a mounted gun
        // works with have to come from the centre's model.
        plainModels({antiairgun::kType, antitankgun::kType});
        human->setTechLevel(1);
        computer->setTechLevel(1);
    }
    commandCentre* centreAt(player* owner, objpos at) {
        auto* c = build<commandCentre>(owner, at);
        // build only stores and files the object, so the owner is told here which building is its
        // command centre. A second call for the same owner replaces the handle.
        owner->setCommandCentreHandle(c->handleRecord.handle);
        return c;
    }
    // A missing node counts as not shown, so a check that a part is hidden also passes on null;
    // the tests assert some of the nodes separately for that reason.
    static bool shown(const oxCNode* n) { return n && !n->getOption(OX_NODE_HIDDEN); }
    template <class T> static T* gunOf(const commandCentre* c, int slot) {
        // The result is null for an empty slot and also for a slot holding a gun of another class,
        // which turretOf uses to tell the two kinds apart.
        return dynamic_cast<T*>(obj_index_list::getObject(c->gunHandles[slot]));
    }
    static turret* turretOf(const commandCentre* c, int slot) {
        if (auto* air = gunOf<antiairgun>(c, slot))
            return air->gunTurret;
        auto* tank = gunOf<antitankgun>(c, slot);
        return tank ? tank->gunTurret : nullptr;
    }
    // The players, then the objects written first (in full, as the live-object list writes
    // whichever it meets first), then the list.
    static std::vector<unsigned char> saveWith(const std::vector<commandObj*>& first) {
        // The order written here is a contract with reloadCentreAtSeven, which reads the players,
        // the objects and the list in the same sequence. The number of players is not in the
        // stream, so the reader has to know it.
        poCArchive out;
        out.openMemory();
        for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
            player* p = cJxGamePlayers::getPlayer(i);
            out.serialize(p, false);
        }
        for (commandObj* object : first)
            out.serialize(object, false);
        out.serialize(*theObjectHandler, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    }
    // A centre at level 7 saved with the objects written first and loaded whole; its guns'
    // turrets were turned to phases 1/8, 2/8, 3/8 and 4/8 by slot.
    commandCentre* reloadCentreAtSeven(bool gunsFirst) {
        // With gunsFirst the four guns are written ahead of their centre, otherwise the centre is
        // written ahead of them. The function returns null when a turret or the loaded centre is
        // missing, and the calling test asserts on that.
        commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
        human->setTechLevel(7);
        c->setLevel(7, false);
        std::vector<commandObj*> first;
        for (int slot = 0; slot < commandCentre::kGuns; ++slot) {
            turret* t = turretOf(c, slot);
            auto* spin = t ? dynamic_cast<oxCSpinner*>(t->getTurretNode()) : nullptr;
            EXPECT_NE(spin, nullptr) << slot;
            // The ASSERT macros return void and cannot be used in a function with a result, so the
            // expectation is followed by a return of its own.
            if (!spin)
                return nullptr;
            // A different phase for each slot, 0.125 for slot 0 up to 0.5 for slot 3, makes a gun
            // loaded into the wrong slot visible.
            spin->setPhase(0.125f * float(slot + 1));
            first.push_back(obj_index_list::getObject(c->gunHandles[slot]));
        }
        // assign drops the guns collected above and leaves the centre as the only object written
        // ahead of the list.
        if (!gunsFirst)
            first.assign(1, c);
        // Taken before the table is cleared, since the read loop below must ask for exactly as
        // many players as saveWith writes.
        const int32_t players = cJxGamePlayers::getNumPlayers();
        delete humanTeam;
        delete computerTeam;
        humanTeam = computerTeam = nullptr;
        const std::vector<unsigned char> bytes = saveWith(first);
        // The old world goes only after its bytes are taken. Nothing below may follow c or the
        // pointers in first any more; only the size of first is still used.
        jxtest::endWorldObjects();
        jxtest::clearPlayersTable();
        poCArchive in;
        EXPECT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        for (int32_t i = 0; i < players; ++i) {
            player* p = nullptr;
            in.serialize(p, true);
            in.claim(p);
            if (p)
                cJxGamePlayers::setPlayer(p, i);
        }
        for (size_t i = 0; i < first.size(); ++i) {
            // The pointer is a throwaway: reading keeps the stream in step, and the loaded objects
            // are found afterwards through the live-object list and the centre's gun handles.
            commandObj* object = nullptr;
            in.serialize(object, true);
        }
        in.serialize(*theObjectHandler, true);
        EXPECT_TRUE(in.close()) << in.getError();
        auto* loaded = findLive<commandCentre>();
        if (!loaded)
            return nullptr;
        // Filed with the owner again, as a whole load files them.
        for (int slot = 0; slot < commandCentre::kGuns; ++slot)
            if (commandObj* g = obj_index_list::getObject(loaded->gunHandles[slot]))
                g->owner->storeObject(g);
        loaded->owner->storeObject(loaded);
        std::vector<commandObj*> again;
        // The second save must name its objects in the order of the first one, the guns by slot or
        // the centre alone, or the bytes would differ although the world is the same.
        for (size_t i = 0; i < first.size(); ++i)
            again.push_back(gunsFirst ? obj_index_list::getObject(loaded->gunHandles[i])
                                      : static_cast<commandObj*>(loaded));
        EXPECT_EQ(saveWith(again), bytes) << "the loaded centre saves as it was read";
        return loaded;
    }
};

TEST_F(centres, EachUpgradeFromLevelOneToSevenShowsItsPartAndMountsItsGun) {
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    ASSERT_NE(c->upgradeB, nullptr);
    ASSERT_NE(c->baseB, nullptr);
    c->setLevel(1, false);
    // The parts stand in the order of the levels that show them, from upgradeB at level 2 to baseB
    // at level 7; the index arithmetic below depends on it.
    const oxCNode* parts[] = {c->upgradeB, c->upgradeC, c->turretA, c->baseA, c->turretD, c->baseB};
    for (const oxCNode* n : parts)
        EXPECT_FALSE(shown(n));
    struct Gun {
        int slot;
        int type;
        float arcFirst, arcSecond;
    };
    // Listed in the order in which the levels mount them, which is not the slot order. The arc is
    // compared as a pair in the order given, so the second angle may be the lower one, as in -200
    // and -430.
    const Gun guns[] = {{commandCentre::kTurretA, antiairgun::kType, 110.0f, 330.0f},
                        {commandCentre::kBaseA, antitankgun::kType, 30.0f, 240.0f},
                        {commandCentre::kTurretD, antiairgun::kType, -200.0f, -430.0f},
                        {commandCentre::kBaseB, antitankgun::kType, -270.0f, -530.0f}};
    for (int level = 2; level <= 7; ++level) {
        SCOPED_TRACE(level);
        // One call raises both the owner's tech level and the centre's own level. Both start at 1,
        // so the first pass ends at 2.
        c->addUpgradeLevel(1);
        EXPECT_EQ(human->getTechLevel(), level);
        EXPECT_EQ(c->upgradeLevel, level);
        // Part 0 appears at level 2, so part 2, the first turret mount, appears at level 4
        // together with the first gun.
        for (int part = 0; part < 6; ++part)
            EXPECT_EQ(shown(parts[part]), part + 2 <= level) << part;
        // Levels 2 and 3 add only parts. From 4 on each level adds one gun: level 5 gives 2 and
        // level 7 gives 4.
        const int mounted = level < 4 ? 0 : level - 3;
        for (int g = 0; g < 4; ++g) {
            commandObj* gun = obj_index_list::getObject(c->gunHandles[guns[g].slot]);
            if (g >= mounted) {
                EXPECT_EQ(gun, nullptr) << g;
                continue;
            }
            ASSERT_NE(gun, nullptr) << g;
            EXPECT_EQ(gun->objType, guns[g].type);
            EXPECT_EQ(gun->owner, human);
            // The turret mounts carry the gun on their first child, while a gun base carries it
            // directly.
            oxCNode* seat = guns[g].slot == commandCentre::kTurretA   ? c->turretA->getFirstChild()
                            : guns[g].slot == commandCentre::kTurretD ? c->turretD->getFirstChild()
                            : guns[g].slot == commandCentre::kBaseA   ? c->baseA
                                                                      : c->baseB;
            EXPECT_EQ(gun->node, seat) << "the gun stands on the centre's node";
            EXPECT_TRUE(seat->getOption(kBoundToGun));
            turret* t = guns[g].type == antiairgun::kType
                            ? static_cast<antiairgun*>(gun)->gunTurret
                            : static_cast<antitankgun*>(gun)->gunTurret;
            ASSERT_NE(t, nullptr);
            EXPECT_FLOAT_EQ(t->turretMin, guns[g].arcFirst);
            EXPECT_FLOAT_EQ(t->turretMax, guns[g].arcSecond);
            // The handle is read through the gun's own class, as commandObj is not what the test
            // reads it from; it must lead back to the centre that mounted the gun.
            const int32_t parent = guns[g].type == antiairgun::kType
                                       ? static_cast<antiairgun*>(gun)->parentHandle
                                       : static_cast<antitankgun*>(gun)->parentHandle;
            EXPECT_EQ(parent, c->handleRecord.handle);
        }
    }
}

// A gun the owner's factory refuses leaves its slot empty and its seat unbound; the centre
// still shows its parts, and the next raise mounts the gun once the factory makes it.
TEST_F(centres, ARefusedGunLeavesItsSlotEmptyAndTheNextRaiseMountsIt) {
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    const int slots[] = {commandCentre::kTurretA, commandCentre::kBaseA, commandCentre::kTurretD,
                         commandCentre::kBaseB};
    // The owner's factory refuses for the time of the raise.
    jxtest::refusingFactory refusing;
    // The refusing factory is a local object, so the player's own one is kept and put back
    // straight after the raise, before anything else asks the player to make an object.
    playerImplementation* own = human->getImplementation();
    human->setImplementation(&refusing);
    c->setLevel(7, false);
    human->setImplementation(own);
    // The guns of levels 7 down to 4 were asked for.
    EXPECT_EQ(refusing.asked, (std::vector<int32_t>{antitankgun::kType, antiairgun::kType,
                                                    antitankgun::kType, antiairgun::kType}));
    // The level counts as reached although no gun was made: refusals do not hold back the level or
    // its parts.
    EXPECT_EQ(c->upgradeLevel, 7);
    for (const oxCNode* n : {c->upgradeB, c->upgradeC, c->turretA, c->baseA, c->turretD, c->baseB})
        EXPECT_TRUE(shown(n));
    for (int slot : slots) {
        SCOPED_TRACE(slot);
        // Handle 0 marks an empty slot, and looking it up gives no object.
        EXPECT_EQ(c->gunHandles[slot], 0);
        EXPECT_EQ(obj_index_list::getObject(c->gunHandles[slot]), nullptr);
    }
    EXPECT_FALSE(c->baseA->getOption(kBoundToGun));
    EXPECT_FALSE(c->baseB->getOption(kBoundToGun));

    // The level is already 7, so this call shows that setLevel looks at the empty slots too and
    // does not stop because the level is unchanged.
    c->setLevel(7, false);
    for (int slot : slots) {
        SCOPED_TRACE(slot);
        commandObj* gun = obj_index_list::getObject(c->gunHandles[slot]);
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->owner, human);
    }
    EXPECT_TRUE(c->baseA->getOption(kBoundToGun));
}

TEST_F(centres, ALevelStartedAtFiveShowsItsPartsAndGunsAndALowerLevelHidesTheRest) {
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    // The centre goes straight to level 5, so setLevel has to bring in what levels 2 to 5 add, not
    // just the last step.
    c->setLevel(5, false);
    EXPECT_TRUE(shown(c->upgradeB));
    EXPECT_TRUE(shown(c->upgradeC));
    EXPECT_TRUE(shown(c->turretA));
    EXPECT_TRUE(shown(c->baseA));
    EXPECT_FALSE(shown(c->turretD));
    EXPECT_FALSE(shown(c->baseB));
    EXPECT_NE(gunOf<antiairgun>(c, commandCentre::kTurretA), nullptr);
    EXPECT_NE(gunOf<antitankgun>(c, commandCentre::kBaseA), nullptr);
    EXPECT_EQ(c->gunHandles[commandCentre::kTurretD], 0);
    EXPECT_EQ(c->gunHandles[commandCentre::kBaseB], 0);
    // The same level again makes no second gun.
    const int32_t first = c->gunHandles[commandCentre::kTurretA];
    c->setLevel(5, false);
    // The unchanged handle shows that a filled slot is left alone, the counterpart of the refused
    // gun's empty slot that is filled on the next call.
    EXPECT_EQ(c->gunHandles[commandCentre::kTurretA], first);
    // A lower level keeps the parts above it in the model, hidden.
    c->setLevel(2, false);
    EXPECT_TRUE(shown(c->upgradeB));
    EXPECT_FALSE(shown(c->upgradeC));
    EXPECT_FALSE(shown(c->turretA));
    ASSERT_NE(c->upgradeC, nullptr) << "the node is kept";
    // Going up again shows a part hidden a moment ago, which works only because the centre still
    // holds the node.
    c->setLevel(3, false);
    EXPECT_TRUE(shown(c->upgradeC));
}

TEST_F(centres, TheUpgradeWaitsForTheLevelsBuildingAndAnIdleFinishedCentre) {
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    // The centre must be at work for the gate to open, so the state is set by hand before the
    // table entries are tried one at a time.
    c->state = GS_WORK;
    EXPECT_FALSE(c->canUpgrade()) << "no robot factory yet";
    // A building of another slot does not open the gate.
    setCentreTableEntry(c, 2);
    EXPECT_FALSE(c->canUpgrade());
    // The entry that counts is the one with the number of the owner's tech level, here 1; entry 2
    // set just before did not help.
    setCentreTableEntry(c, 1);
    EXPECT_TRUE(c->canUpgrade());
    // Each case spoils one condition of a gate that is otherwise open. The lambdas capture nothing
    // so that they convert to plain function pointers, and take the centre and the player as
    // arguments.
    const struct {
        const char* name;
        void (*change)(commandCentre*, player*);
    } refusals[] = {
        {"being sold",
         [](commandCentre* b, player*) { b->timer->start(commandObjTimer::kSell, 0, 0, 0); }},
        {"busy with an order",
         [](commandCentre* b, player*) { b->orders.append(orderPacket(ORDER_STOP)); }},
        {"under construction", [](commandCentre* b, player*) { b->state = GS_BUILD; }},
        {"at the highest level",
         [](commandCentre*, player* p) { p->setTechLevel(player::getMaxTechLevel()); }},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(c->timer, nullptr);
        r.change(c, human);
        EXPECT_FALSE(c->canUpgrade());
        // The timer, the orders, the state and the tech level are put back whichever one the case
        // changed. The check that the gate opens again ties the next refusal to its own change.
        c->timer->kind = commandObjTimer::kIdle;
        c->orders.clear();
        c->state = GS_WORK;
        human->setTechLevel(1);
        EXPECT_TRUE(c->canUpgrade());
    }
    // Work in production does not close the gate, unlike construction, which is among the refusals
    // above.
    c->state = GS_MANUFACTURE;
    EXPECT_TRUE(c->canUpgrade());
    // Only a command centre keeps a table.
    auto* other = make(kPlainType, objpos(40, 0, 40), human);
    // No expectation follows these calls: a building that is no centre, an entry numbered 9 and a
    // null building only have to be put up with.
    setCentreTableEntry(other, 1);
    setCentreTableEntry(c, 9);
    setCentreTableEntry(nullptr, 1);
}

TEST_F(centres, TheRequiredBuildingTableGivesTheComputerPlayersNextBuilding) {
    // The index is the level, so level 1 asks for type 35 and level 6 for type 38. Level 0, the
    // levels from 7 up and a negative level ask for nothing, which is 0.
    const int32_t expected[] = {0, 35, 33, 34, 47, 48, 38, 0, 0};
    for (int level = 0; level < 9; ++level)
        EXPECT_EQ(getCentreRequiredBuilding(level), expected[level]) << level;
    EXPECT_EQ(getCentreRequiredBuilding(-1), 0);
}

TEST_F(centres, ACapturedCentresGunsGoWithItWithoutTouchingEitherPlayersCounts) {
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    c->setLevel(7, false);
    const int types[] = {antiairgun::kType, antitankgun::kType};
    // The figures are taken for both players before the capture and compared after it, since a gun
    // changing sides must neither be counted off for one nor added for the other.
    int32_t allowance[2][2];
    int32_t counts[2][2];
    player* sides[2] = {human, computer};
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 2; ++t) {
            allowance[s][t] = sides[s]->getAllowance(types[t]);
            counts[s][t] = sides[s]->getTypeCount(types[t]);
        }
    c->switchOwner(computer, 1);
    EXPECT_EQ(c->owner, computer);
    for (int slot = 0; slot < commandCentre::kGuns; ++slot) {
        commandObj* gun = obj_index_list::getObject(c->gunHandles[slot]);
        // The slot handles still resolve after the change of owner, so the guns are handed over
        // and not left out of the centre's slots.
        ASSERT_NE(gun, nullptr) << slot;
        EXPECT_EQ(gun->owner, computer) << slot;
    }
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(sides[s]->getAllowance(types[t]), allowance[s][t]) << s << t;
            EXPECT_EQ(sides[s]->getTypeCount(types[t]), counts[s][t]) << s << t;
        }

    // Infection and cure reach every gun.
    c->infect(20);
    for (int slot = 0; slot < commandCentre::kGuns; ++slot)
        EXPECT_TRUE(obj_index_list::getObject(c->gunHandles[slot])->isInfected()) << slot;
    c->cure();
    for (int slot = 0; slot < commandCentre::kGuns; ++slot)
        EXPECT_FALSE(obj_index_list::getObject(c->gunHandles[slot])->isInfected()) << slot;
}

TEST_F(centres, ASavedCentreComesBackWithItsTableAndLevel) {
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    human->setTechLevel(3);
    c->setLevel(3, false);
    // Entries 3 and 6 are set apart from each other, so a table loaded shifted or cut short does
    // not match the expected row below.
    setCentreTableEntry(c, 3);
    setCentreTableEntry(c, 6);
    commandCentre* loaded = reload<commandCentre>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->upgradeLevel, 3);
    const int32_t table[] = {0, 0, 0, 1, 0, 0, 1};
    for (int i = 0; i < commandCentre::kSavedEntries; ++i)
        EXPECT_EQ(loaded->buildingTable[i], table[i]) << i;
    EXPECT_TRUE(shown(loaded->upgradeC));
    EXPECT_FALSE(shown(loaded->turretA));
    // Level 3 is below the first gun's level, 4, so the load must leave the slots at 0.
    for (int slot = 0; slot < commandCentre::kGuns; ++slot)
        EXPECT_EQ(loaded->gunHandles[slot], 0) << slot;
    // The node a centre publishes for its guns is a global, so one left set after a load could be
    // picked up by a gun read later.
    EXPECT_EQ(commandCentreGunNode, nullptr) << "no published node is left over";
}

// A centre whose model has a door: two leaves and a shutter over the opening.
class centresWithDoors : public centres {
  protected:
    void SetUp() override {
        centres::SetUp();
        const std::string door =
            "spinner ( node ( name(\"s_door01\") parent(\"centre\") translation(-1,0,2) ) "
            "axis(y) )\n"
            "group ( node ( name(\"leafa\") parent(\"s_door01\") ) )\n"
            "spinner ( node ( name(\"s_door02\") parent(\"centre\") translation(1,0,2) ) "
            "axis(y) )\n"
            "group ( node ( name(\"leafb\") parent(\"s_door02\") ) )\n"
            "slider ( node ( name(\"shutter\") parent(\"centre\") translation(0,2,2) ) "
            "startscale(0.0,0.0,0.0) maxposition(0.0,2.5,0.0) )\n"
            "group ( node ( name(\"shutterpanel\") parent(\"shutter\") ) )\n";
        // The model is written again for the same type, after the base set-up wrote the one
        // without a door and before a test builds a centre.
        writeModel(commandCentre::kType, "mcommandd.oxs", "centre", centreNodes() + door);
    }
    // The door's leaves and shutter brought to the animator clock's time; their parts' turns
    // and the shutter's place.
    static std::vector<oxCVector3d> doorPose(commandCentre* c, float now) {
        // The leaves and the shutter take their place from the clock when they are updated, so the
        // time is set first and each of them is updated before it is read.
        oxCAnimator::setTime(now, false);
        std::vector<oxCVector3d> pose;
        door* d = c->doors;
        // A door without two leaves and a slider gives an empty pose, which the test catches by
        // asserting three entries: two turns and one shutter place.
        if (!d || d->leaves.count != 2 || !d->slider)
            return pose;
        for (int i = 0; i < d->leaves.count; ++i) {
            d->leaves[i]->update();
            // The turn is read from the leaf's first child, the panel the spinner carries, and the
            // shutter's place below from its child in the same way.
            pose.push_back(d->leaves[i]->getFirstChild()->getRotation());
        }
        d->slider->update();
        pose.push_back(d->slider->getFirstChild()->getTranslation());
        return pose;
    }
};

// The centre opens its door as it is set up, its leaves turning about z; saved while the door
// still swings and loaded, the door goes on as the unbroken one does: the same turns and
// shutter place in the frame after the load and later in the swing, and the swing it was saved
// with.
TEST_F(centresWithDoors, ACentreLoadedWhileItsDoorSwingsSwingsOnAsTheUnbrokenOne) {
    // The clock is set before the centre is built, so the swing of 0.5 s that starts with the
    // set-up runs from 10.0 to 10.5 s.
    oxCAnimator::setTime(10.0f, true);
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    ASSERT_NE(c->doors, nullptr);
    ASSERT_TRUE(c->doors->isOpen());
    EXPECT_FLOAT_EQ(c->doors->openAngle, 90.0f) << "the centre's own swing after its set-up";
    // A swing another than the set-up's: the loaded door keeps what it was saved with.
    c->doors->openAngle = 60.0f;
    // The swing takes 0.5 s: saved at 10.2 s, the frames after it are still in it (an update
    // past its end would end the run, which the save must not see).
    const std::vector<oxCVector3d> halfway = doorPose(c, 10.2f);
    ASSERT_EQ(halfway.size(), 3u);
    // The unbroken door supplies the reference poses, 0.066 s and 0.25 s after the moment of the
    // save, both before the swing ends at 10.5 s.
    const std::vector<oxCVector3d> next = doorPose(c, 10.266f);
    const std::vector<oxCVector3d> later = doorPose(c, 10.45f);
    // Without movement between the frames the comparisons after the load would also pass for a
    // door that stands still.
    EXPECT_FALSE(next == halfway) << "the door moves between the two frames";
    // The reference poses moved the clock on to 10.45 s; it goes back so that the save is taken at
    // 10.2 s.
    oxCAnimator::setTime(10.2f, false);

    commandCentre* loaded = reload<commandCentre>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->doors, nullptr);
    EXPECT_TRUE(loaded->doors->isOpen());
    EXPECT_FLOAT_EQ(loaded->doors->openAngle, 60.0f);
    // The model gives the leaves the axis y and the centre's set-up turns them to z, so the loaded
    // leaves must not fall back to what the model says.
    for (int i = 0; i < loaded->doors->leaves.count; ++i)
        EXPECT_EQ(loaded->doors->leaves[i]->getAxis(), OX_AXIS_Z) << i;
    EXPECT_EQ(doorPose(loaded, 10.266f), next) << "the frame after the load";
    EXPECT_EQ(doorPose(loaded, 10.45f), later) << "later in the swing";
}

TEST_F(centres, ALoadedCentreStandsWhereItWasSaved) {
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    c->setLevel(3, false);
    ASSERT_NE(c->node, nullptr);
    ASSERT_NE(c->node->getScene(), nullptr);
    // Where the scene's last update seated it; the level's set-up would seat it elsewhere.
    c->node->setOption(OX_NODE_ON_GROUND);
    // Only the height differs from where the centre was built, so a load that seats it anew shows
    // up in y.
    const oxCVector3d at(20.5f, 7.5f, 20.5f);
    c->node->setTranslation(at, OX_TRANSFORM_SET);
    c->updatePosition();
    commandCentre* loaded = reload<commandCentre>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->node, nullptr);
    EXPECT_EQ(loaded->node->getTranslation(), at);
    EXPECT_EQ(loaded->upgradeLevel, 3);
}

// The gun's saved form reads the same whether or not its centre published its node yet (the
// parameter: the guns are met before the centre).
class savedCentres : public centres, public ::testing::WithParamInterface<bool> {};

TEST_P(savedCentres, AtLevelSevenComesBackWithItsGunsOnItsNodes) {
    commandCentre* loaded = reloadCentreAtSeven(GetParam());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(commandCentreGunNode, nullptr) << "no published node is left over";
    EXPECT_EQ(loaded->upgradeLevel, 7);
    // The seats are indexed by slot: turret A, turret D, base A, base B. This is not the order in
    // which the levels mount the guns.
    oxCNode* seats[commandCentre::kGuns] = {loaded->turretA->getFirstChild(),
                                            loaded->turretD->getFirstChild(), loaded->baseA,
                                            loaded->baseB};
    for (int slot = 0; slot < commandCentre::kGuns; ++slot) {
        commandObj* g = obj_index_list::getObject(loaded->gunHandles[slot]);
        ASSERT_NE(g, nullptr) << slot;
        EXPECT_EQ(g->node, seats[slot]) << "the gun stands on its centre's node " << slot;
        EXPECT_TRUE(seats[slot]->getOption(kBoundToGun)) << slot;
        turret* t = turretOf(loaded, slot);
        ASSERT_NE(t, nullptr) << slot;
        auto* spin = dynamic_cast<oxCSpinner*>(t->getTurretNode());
        ASSERT_NE(spin, nullptr) << slot;
        // The spinner must hang on the seat in the loaded centre's model, which shows that the gun
        // took up the centre's nodes again and not some of its own.
        EXPECT_EQ(spin->getParent(), seats[slot]) << slot;
        // The phases given before the save come back by slot, for example 0.375 for slot 2.
        EXPECT_FLOAT_EQ(spin->getPhase(), 0.125f * float(slot + 1)) << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(centres, savedCentres, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The names replace the bare parameter index at the end of the test's
                             // name, so a failure says which order of reading broke.
                             return info.param ? "GunsFirst" : "CentreFirst";
                         });

// A centre's gun's spinner records are counted: a count, a mode or an axis out of range fails the
// load.
TEST_F(centres, AGunsSavedSpinnersOutOfRangeFailTheLoadClearly) {
    commandCentre* c = centreAt(human, objpos(20.5f, 0, 20.5f));
    // Level 5 is the lowest that mounts the gun on base A, which serves here as the gun to load
    // into.
    c->setLevel(5, false);
    auto* gun = gunOf<antitankgun>(c, commandCentre::kBaseA);
    ASSERT_NE(gun, nullptr);
    // The last row, with a null error, is the control: the same record with values in range must
    // load, so the refusals come from the one value changed in each row above it.
    const struct {
        int32_t count;
        int32_t mode;
        int32_t axis;
        const char* error;
    } cases[] = {{3, 0, 1, "3 spinner records"},
                 {-1, 0, 1, "-1 spinner records"},
                 {1, 99, 1, "spinner mode 99"},
                 {1, 0, 7, "spinner axis 7"},
                 {1, 0, 1, nullptr}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.count);
        poCArchive out;
        out.openMemory();
        int32_t count = k.count;
        out.serialize(count, false);
        // One record is written whatever the count says, so for 3 and -1 the expected text names
        // the count itself and not a stream that ended too soon.
        for (int i = 0; i < 1; ++i) {
            float value = 0.5f;
            int32_t mode = k.mode;
            out.serialize(value, false);
            out.serialize(value, false);
            out.serialize(&mode, sizeof mode, 1, false);
            out.serialize(value, false);
            out.serialize(value, false);
            out.serialize(value, false);
            int32_t axis = k.axis;
            oxCVector3d pose(1.0f, 2.0f, 3.0f);
            out.serialize(axis, false);
            out.serialize(pose, false);
            out.serialize(pose, false);
        }
        // The archive closes without error even with a bad value in it, so the failure can only
        // come from the reader's own range checks.
        ASSERT_TRUE(out.close());
        const std::vector<unsigned char> bytes = out.getBytes();
        poCArchive in;
        ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        gunFamily::heldSpinners held;
        gunFamily::serializeNodes(in, *gun, gun->gunTurret, c->handleRecord.handle, held, true);
        // A refused record must leave held empty, so nothing half read is applied later; an
        // accepted one is held until the centre publishes its node.
        if (k.error) {
            EXPECT_TRUE(in.isFailed());
            EXPECT_NE(std::string(in.getError()).find(k.error), std::string::npos) << in.getError();
            EXPECT_EQ(held.count, 0);
        } else {
            EXPECT_FALSE(in.isFailed()) << in.getError();
            EXPECT_EQ(held.count, 1) << "no node published: the record waits";
        }
        in.close();
    }
}

TEST_F(centres, TheFirstCentreInATerritoryClaimsItsFlagAndADestroyedOneFreesIt) {
    // The two territories split the map at x = 32. Both centres stand in the western one, at x
    // 10.3 and 20.5, and compete for its flag.
    auto* west = new territory(objpos(0, 0, 0), objpos(32, 0, 64));
    auto* east = new territory(objpos(32, 0, 0), objpos(64, 0, 64));
    ASSERT_NE(west->currentFlag, nullptr);
    ASSERT_NE(east->currentFlag, nullptr);
    commandCentre* first = centreAt(human, objpos(10.3f, 0, 20.8f));
    commandCentre* second = centreAt(computer, objpos(20.5f, 0, 40.5f));
    // The order of the two calls decides who claims: the human's centre finds the flag free, the
    // computer's finds it taken.
    human->runBuildingTerritoryHooks();
    computer->runBuildingTerritoryHooks();
    terrFlag* flag = west->currentFlag;
    EXPECT_EQ(flag->hideModel, first->handleRecord.handle) << "the second centre leaves it";
    // The flag moves to the middle of the cell its centre stands in: 10.3 becomes 10.5 and 20.8
    // becomes 20.5.
    EXPECT_FLOAT_EQ(flag->position.x, 10.5f);
    EXPECT_FLOAT_EQ(flag->position.z, 20.5f);
    EXPECT_EQ(east->currentFlag->hideModel, 0) << "no centre stands in it";

    // Hidden by hand, so that the last check shows the flag's node brought back into view by the
    // centre's end and not merely never hidden.
    if (flag->node)
        flag->node->setOption(OX_NODE_HIDDEN);
    // The centre without the flag dies first, while the other one still holds it: a dying centre
    // may release only a flag that carries its own handle.
    second->die(0);
    EXPECT_EQ(flag->hideModel, first->handleRecord.handle) << "not its flag";
    first->die(0);
    EXPECT_EQ(flag->hideModel, 0);
    if (flag->node)
        EXPECT_FALSE(flag->node->getOption(OX_NODE_HIDDEN));
}

TEST_F(centres, ALevelsCentreShowsItsPartsAndMountsItsGunsAsTheLoadPlacesIt) {
    // The record's level is its "unitlevel" plus one; none gives level 1.
    struct Case {
        const char* level;
        int32_t centreLevel;
        int partsShown;
        // For "unitlevel(4)" the level is 5, which shows upgradeB, upgradeC, turretA and baseA, so
        // 4 parts, and mounts the guns of levels 4 and 5, so 2 guns.
        int guns;
    } cases[] = {{"", 1, 0, 0},
                 {"unitlevel(1)", 2, 1, 0},
                 {"unitlevel(4)", 5, 4, 2},
                 {"unitlevel(6)", 7, 6, 4}};
    gameType = 1;
    float x = 10.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centreLevel);
        char text[256];
        std::snprintf(text, sizeof text,
                      "( level ( objects ( object ( objecttype(\"Command Centre\", %g, 0, 20.5) "
                      "player(1) %s ) ) ) )\n",
                      double(x), c.level);
        // Each round places its centre 12 further along x, at 10.5, 22.5, 34.5 and 46.5, so no two
        // share a place and the last still lies on the 64 wide map.
        x += 12.0f;
        // The stream is a temporary, closed at the end of this statement, so the text is fully
        // written before the script opens the file.
        std::ofstream("centre.qlv") << text;
        oxCScript script;
        ASSERT_TRUE(script.openRead("centre.qlv", true));
        ASSERT_TRUE(levelLoader::readLevel(&script));
        // findLive keeps the last match in the list, so with centres of earlier rounds still
        // listed the lookup relies on the newest one standing last.
        commandCentre* centre = findLive<commandCentre>();
        ASSERT_NE(centre, nullptr);
        ASSERT_NE(centre->upgradeB, nullptr) << "the centre has its model";
        EXPECT_EQ(centre->upgradeLevel, c.centreLevel);
        EXPECT_EQ(centre->getLevel(), 1) << "the veteran level is not the tech level";
        // The owner's tech level may be higher than the centre's, but it must not lag behind the
        // level the record placed.
        EXPECT_GE(human->getTechLevel(), c.centreLevel);
        const oxCNode* parts[] = {centre->upgradeB, centre->upgradeC, centre->turretA,
                                  centre->baseA,    centre->turretD,  centre->baseB};
        for (int part = 0; part < 6; ++part)
            EXPECT_EQ(shown(parts[part]), part < c.partsShown) << part;
        // The slots are in mounting order, so the first c.guns entries are filled and the rest are
        // empty; in slot order level 5 would wrongly expect turret D.
        const int slots[] = {commandCentre::kTurretA, commandCentre::kBaseA,
                             commandCentre::kTurretD, commandCentre::kBaseB};
        for (int g = 0; g < commandCentre::kGuns; ++g) {
            commandObj* gun = obj_index_list::getObject(centre->gunHandles[slots[g]]);
            EXPECT_EQ(gun != nullptr, g < c.guns) << g;
            if (gun)
                EXPECT_EQ(gun->owner, human);
        }
    }
}

} // namespace
