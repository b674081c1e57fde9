// The combat component: its operations as one table of cases (a new component, aggression,
// mounts, reloads, ammunition, guard and aim points, stopping, guarding and attacking, the target
// position, the last target's statistics), the shared weaponless component, and both classes
// through an archive and back.
#include "players/battlestats.h"
#include "shell/gametime.h"
#include "tests/support/journal.h"
#include "tests/support/worldarchive.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/tests/combattestworld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace combattest;

// Built during static initialisation, so it is in place before the first test body runs, including
// the archive test that writes units and reads them back.
poNDynCreate::factory<unit> unitFactory("combatTestUnit");

// Adds nothing to world. Unlike combatArchive below, it does not create an object handler, so its
// units are kept by the fixture's own units list.
class combatComponent : public world {};

// Runs the cases in order from the loop at the end, which gives a case a fresh armed unit at (100,
// 0, 100) and clears the units afterwards. The loop does not put back type data such as weapon
// ranges or fire rates, so a case that depends on these sets them itself before using them.
TEST_F(combatComponent, OperationsAsATable) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so the fixture comes in as an argument; that is how a case
        // reaches make, tuneWeapons and the units list.
        std::function<void(world&, unit&, combat&)> run;
    };
    const Case cases[] = {
        {"a new component starts from its owner's type",
         [](world&, unit& u, combat& c) {
             // c is already this unit's component, since the loop passes *u->combat. Attaching
             // again makes the checks below read what attachTo itself leaves behind.
             c.attachTo(&u);
             const uint16_t bits = u.info->getAggressionLevelBits();
             EXPECT_EQ(u.combat, &c);
             EXPECT_EQ(c.owner, &u);
             EXPECT_EQ(c.weaponType, u.info->getDefaultWeapon());
             EXPECT_EQ(c.targetWeapon, -1);
             EXPECT_EQ(c.aggression, bits);
             EXPECT_EQ(c.defaultAggression, bits);
             for (int m = 0; m < combat::kWeapons; ++m)
                 EXPECT_EQ(c.getWeaponMount(m), 0);
             EXPECT_EQ(c.reserveA, combat::kReserve);
             // The handles are joined with OR, so the result is 0 just when all four are 0. A
             // handle of 0 means no target.
             EXPECT_EQ(c.getTargetHandle() | c.getOrderedTargetHandle() | c.getLastTargetHandle() |
                           c.cachedTargetHandle,
                       0);
         }},
        {"initAggressionFromInfo keeps the current word's high bits",
         [](world&, unit& u, combat& c) {
             // The type's 0x0002 lands beside the 0x01F0 already in the current word, giving
             // 0x01F2. The default word takes the type's bits alone, so the two words differ
             // afterwards.
             u.info->setAggressionLevelBits(0x0002);
             c.aggression = 0x01F0;
             c.initAggressionFromInfo();
             EXPECT_EQ(c.aggression, 0x01F2);
             EXPECT_EQ(c.defaultAggression, 0x0002);
         }},
        {"the aggression words",
         [](world&, unit&, combat& c) {
             // Current word step by step: add 0x41 gives 0x41, toggle 0x03 flips bit 0 off and bit
             // 1 on for 0x42, remove 0x40 leaves 0x02.
             c.aggression = 0;
             c.defaultAggression = 0;
             c.addAggression(0x41);
             c.toggleAggression(0x03);
             c.removeAggression(0x40);
             EXPECT_EQ(c.getAggression(), 0x02);
             // Default word: 0x10, then toggling 0x11 clears 0x10 and sets 0x01, and removing
             // 0x02, which is not set, changes nothing. The reset then copies this 0x01 over the
             // current word's 0x02.
             c.addDefaultAggression(0x10);
             c.toggleDefaultAggression(0x11);
             c.removeDefaultAggression(0x02);
             EXPECT_EQ(c.defaultAggression, 0x01);
             c.resetAggression();
             EXPECT_EQ(c.getAggression(), 0x01);
             // Replaces the whole default word, unlike the add, toggle and remove calls above: the
             // earlier 0x01 is gone.
             c.setDefaultAggression(0x80);
             EXPECT_EQ(c.defaultAggression, 0x80);
         }},
        {"setWeaponMount (3, 0) makes index 3 the current weapon of ranges and ammunition",
         [](world& w, unit& u, combat& c) {
             // The second number of a pair acts as the weapon's reach. Index 3 alone gets 20, the
             // others 5, so a target 10 away is in range for index 3 and out of range for the
             // rest.
             w.tuneWeapons(kTank, {{0, 5}, {0, 5}, {0, 5}, {0, 20}, {0, 5}, {0, 5}});
             unit* far = w.make(w.blue, kTank, objpos(110, 0, 100));
             EXPECT_FALSE(distanceToTarget(&u, far->centre, nullptr));
             // The weapon index comes first and the mount second. Mount 0 is the one that range
             // checks and ammunition go by, so this call switches both to weapon 3.
             c.setWeaponMount(3, 0);
             EXPECT_EQ(c.getWeaponMount(0), 3);
             float d2 = 0;
             EXPECT_TRUE(distanceToTarget(&u, far->centre, &d2));
             // The distance is handed back squared: 110 - 100 = 10, hence 100.
             EXPECT_FLOAT_EQ(d2, 100.0f);
             // The shot must come out of slot 3. Slot 0 stays at -1, the value for unlimited
             // ammunition.
             u.ammo[3] = 2;
             EXPECT_TRUE(c.useAmmo(1));
             EXPECT_EQ(u.ammo[3], 1);
             EXPECT_EQ(u.ammo[0], -1);
         }},
        {"setWeaponMount ignores weapons the type lacks and mounts beyond six",
         [](world& w, unit&, combat& c) {
             // With three weapons the valid indices are 0 to 2, so of the five calls below just
             // the first takes effect.
             w.tuneWeapons(kTank, {{0, 5}, {0, 5}, {0, 5}});
             c.setWeaponMount(2, 1);
             c.setWeaponMount(3, 0); // the type has three weapons
             c.setWeaponMount(-1, 0);
             c.setWeaponMount(1, 6);
             c.setWeaponMount(1, -1);
             EXPECT_EQ(c.getWeaponMount(0), 0);
             EXPECT_EQ(c.getWeaponMount(1), 2);
             // Reading a mount past the last one, 5, answers 0 instead of a value from beyond the
             // array.
             EXPECT_EQ(c.getWeaponMount(6), 0);
         }},
        {"each mount takes a weapon another mount already holds, and a new one after it",
         [](world& w, unit&, combat& c) {
             // Mounts are independent of each other: weapon 2 may sit on mounts 0 and 1 together,
             // setting it twice on one mount is harmless, and moving mount 0 to weapon 1 leaves
             // mount 1 at 2.
             w.tuneWeapons(kTank, {{0, 5}, {0, 5}, {0, 5}});
             c.setWeaponMount(2, 0);
             c.setWeaponMount(2, 0);
             c.setWeaponMount(2, 1);
             EXPECT_EQ(c.getWeaponMount(0), 2);
             EXPECT_EQ(c.getWeaponMount(1), 2);
             c.setWeaponMount(1, 0);
             EXPECT_EQ(c.getWeaponMount(0), 1);
             EXPECT_EQ(c.getWeaponMount(1), 2);
         }},
        {"reloads scale with the veteran level; a second start while reloading is refused",
         [](world&, unit& u, combat& c) {
             objectInfoTable[kShot]->setFireRate(1000.0f, 2);
             // The durations fit a straight line on the base of 1000: one and a half times at
             // level 1, the plain base at level 6 and half at level 11, a tenth of the base less
             // per level.
             const struct {
                 int level;
                 int64_t duration;
             } levels[] = {{1, 1500}, {6, 1000}, {11, 500}};
             for (const auto& l : levels) {
                 u.level = l.level;
                 // The countdown of the previous level is still running, and a start during a
                 // reload is refused, so it has to be cleared before the next level is tried.
                 c.clearReload(2);
                 EXPECT_TRUE(c.startReload(2, 99)) << l.level;
                 EXPECT_EQ(c.reloadTimers[2].getDuration(), l.duration) << l.level;
             }
             // Marks both reserves, so that the refused start can be seen to leave them alone and
             // the accepted one further down to set them back to kReserve.
             c.reserveA = c.reserveB = 1.0f;
             EXPECT_FALSE(c.startReloadDefault(2));
             EXPECT_EQ(c.reserveA, 1.0f); // nothing changed
             // This is the countdown left from level 11, still running, and the reason for the
             // refusal above.
             EXPECT_GT(c.getReloadRemaining(2), 0);
             c.clearReload(2);
             EXPECT_EQ(c.getReloadRemaining(2), 0);
             // Clearing wipes the stored duration too, not just the time that remains.
             EXPECT_EQ(c.reloadTimers[2].getDuration(), 0);
             EXPECT_TRUE(c.startReload(2, 0));
             EXPECT_EQ(c.reserveA, combat::kReserve);
             EXPECT_EQ(c.reserveB, combat::kReserve);
             // Weapon indices outside the six countdowns are refused, not read.
             EXPECT_FALSE(c.startReload(6, 0));
             EXPECT_EQ(c.getReloadTime(-1), 0);
         }},
        {"ammunition: a last shot leaves none, unlimited stays unlimited",
         [](world&, unit& u, combat& c) {
             // The result tells whether ammunition is left after the shot, not whether the shot
             // was paid for: going from 1 to 0 answers false although the round was used. A count
             // of -1 is never lowered and answers true.
             u.ammo[0] = 1;
             EXPECT_FALSE(c.useAmmo(1));
             EXPECT_EQ(u.ammo[0], 0);
             u.ammo[0] = -1;
             EXPECT_TRUE(c.useAmmo(1));
             EXPECT_EQ(u.ammo[0], -1);
         }},
        {"the guard point counts as set only with x and z",
         [](world&, unit&, combat& c) {
             // The nines are a marker: with z at 0 the point does not count as set, and out must
             // come back untouched. A guard point with a zero x or z therefore reads as unset.
             objpos out(9, 9, 9);
             c.setGuardPoint(5, 0, 0);
             EXPECT_FALSE(c.getGuardPointIfSet(out));
             EXPECT_EQ(out.x, 9.0f);
             c.setGuardPointFrom(objpos(5, 1, 7));
             EXPECT_TRUE(c.getGuardPointIfSet(out));
             EXPECT_EQ(out.z, 7.0f);
             // getGuardPoint answers only while guarding.
             EXPECT_FALSE(c.getGuardPoint(out));
             // getGuardPoint depends on this bit, while getGuardPointIfSet looks at the
             // coordinates and answered before the bit was there.
             c.addAggression(AGGRESSION_GUARD);
             // out already holds the guard point from the earlier call, so it is emptied to make
             // sure the 5 below comes from this one.
             out = objpos();
             EXPECT_TRUE(c.getGuardPoint(out));
             EXPECT_EQ(out.x, 5.0f);
             EXPECT_EQ(c.getGuardRecord(), &c.guardPoint);
         }},
        {"the aim setters change one coordinate each",
         [](world&, unit&, combat& c) {
             // Three different values, so a setter that wrote the wrong coordinate would show up
             // in one of the checks below.
             c.setAimPoint(objpos(1, 2, 3));
             const float z = 9.0f;
             c.setAimZ(&z);
             EXPECT_EQ(c.getAimX(), 1.0f);
             EXPECT_EQ(c.getAimY(), 2.0f);
             EXPECT_EQ(c.getAimZ(), 9.0f);
             EXPECT_EQ(c.getAimPointRef(), &c.aimPoint);
         }},
        {"targets by object and by handle",
         [](world& w, unit&, combat& c) {
             unit* e = w.make(w.blue, kTank, objpos(120, 0, 100));
             // Kept as a number because e itself is destroyed at the end of the case, while the
             // component stores handles and not pointers.
             const int h = e->handleRecord.handle;
             c.setBothTargets(e);
             EXPECT_EQ(c.getTarget(), e);
             EXPECT_EQ(c.getOrderedTarget(), e);
             c.setTargetWithWeapon(e, 4);
             EXPECT_EQ(c.targetWeapon, 4);
             // Passing null drops both targets and also puts the target weapon back to -1, its
             // value for none.
             c.setBothTargets(nullptr);
             EXPECT_EQ(c.getTargetHandle() | c.getOrderedTargetHandle(), 0);
             EXPECT_EQ(c.targetWeapon, -1);
             c.setTargetHandleWithWeapon(h, 2);
             c.setOrderedTarget(e);
             // Drops the current target and its weapon but keeps the ordered target;
             // clearAllTargets below drops both.
             c.clearTarget();
             EXPECT_EQ(c.targetWeapon, -1);
             EXPECT_EQ(c.getOrderedTargetHandle(), h);
             c.setTargetObject(e);
             c.clearAllTargets();
             EXPECT_EQ(c.getTargetHandle() | c.getOrderedTargetHandle(), 0);
             // A stale handle is no target.
             c.setTargetHandle(h);
             // Removes e, the unit made last. The component still holds its handle, and getTarget
             // must find that nothing answers to it any more.
             w.units.pop_back();
             EXPECT_EQ(c.getTarget(), nullptr);
         }},
        {"stopping while engaged makes the unit hold its ground",
         [](world& w, unit&, combat& c) {
             // Weapon 0 reaches 30, so near at distance 20 is in range and far at distance 100 is
             // not.
             w.tuneWeapons(kTank, {{0, 30}});
             unit* near = w.make(w.blue, kTank, objpos(120, 0, 100));
             unit* far = w.make(w.blue, kTank, objpos(200, 0, 100));
             c.attackObject(far); // out of range: no stand
             EXPECT_EQ(c.getOrderedTargetHandle(), far->handleRecord.handle);
             // An attack order also moves the guard point to the target's position.
             EXPECT_EQ(c.guardPoint.x, 200.0f);
             // Sets both bits first so that stopping has something to clear. The ordered target is
             // out of range, so no stand-ground bit is added and the word ends at 0.
             c.aggression = AGGRESSION_GUARD | AGGRESSION_NO_PURSUIT;
             c.stopAttack();
             EXPECT_EQ(c.aggression, 0);
             EXPECT_EQ(c.guardPoint.x, 0.0f);
             c.attackObject(near);
             // The unit is now engaged with near, so the new order leaves it with the stand-ground
             // bit next to the guard bit, drops the ordered target and takes the new guard point.
             c.guardPosition(objpos(3, 0, 4));
             EXPECT_EQ(c.aggression, AGGRESSION_STAND_GROUND | AGGRESSION_GUARD);
             EXPECT_EQ(c.getOrderedTargetHandle(), 0);
             EXPECT_EQ(c.guardPoint.z, 4.0f);
             // Here the current target alone brings the stand, although far is still out of range.
             // The attack order also takes the guard bit away.
             c.aggression = AGGRESSION_GUARD;
             c.setTargetHandle(far->handleRecord.handle); // a current target: stand
             c.attackObject(near);
             EXPECT_EQ(c.aggression, AGGRESSION_STAND_GROUND);
         }},
        {"the target position: current, ordered, last, guard",
         [](world& w, unit& u, combat& c) {
             // The steps go from the lowest priority to the highest. Each source has its own x, 7
             // for the guard point, 120 for a and 130 for b, so out shows which one answered.
             unit* a = w.make(w.blue, kTank, objpos(120, 0, 101));
             unit* b = w.make(w.blue, kTank, objpos(130, 0, 102));
             objpos out(-1, -1, -1);
             c.setGuardPoint(7, 0, 8);
             c.getTargetPosition(out);
             EXPECT_EQ(out.x, -1.0f); // not guarding
             c.addAggression(AGGRESSION_GUARD);
             c.getTargetPosition(out);
             EXPECT_EQ(out.x, 7.0f);
             c.lastTargetHandle = u.handleRecord.handle; // its own handle is no last target
             c.getTargetPosition(out);
             EXPECT_EQ(out.x, 7.0f);
             // A last target that still exists goes before the guard point, even while guarding.
             c.lastTargetHandle = b->handleRecord.handle;
             c.getTargetPosition(out);
             EXPECT_EQ(out.x, 130.0f);
             c.setOrderedTargetHandle(a->handleRecord.handle);
             c.getTargetPosition(out);
             EXPECT_EQ(out.x, 120.0f);
             // The current target b now wins over the ordered target a.
             c.setTargetHandle(b->handleRecord.handle);
             c.getTargetPosition(out);
             EXPECT_EQ(out.x, 130.0f);
             // A stale current target is cleared and leaves out alone.
             const int stale = b->handleRecord.handle;
             w.units.pop_back();
             // The ordered target a is still alive and set, yet this call does not fall back to
             // it: it clears the stale handle and leaves the marker as it was.
             out = objpos(-1, -1, -1);
             c.setTargetHandle(stale);
             c.getTargetPosition(out);
             EXPECT_EQ(c.getTargetHandle(), 0);
             EXPECT_EQ(out.x, -1.0f);
         }},
        {"the last target is counted once per frame in the owner's battle statistics",
         [](world& w, unit& u, combat& c) {
             unit* e = w.make(w.blue, kTank, objpos(120, 0, 100));
             cBattleStats* stats = u.owner->getBattleStats();
             ASSERT_NE(stats, nullptr);
             // The statistics belong to the player and not to the unit, so the count is compared
             // with its value before and not with zero.
             const int32_t before = stats->attacksMade;
             c.setLastTarget(e);
             // No frame passes between the two calls, so the second one keeps the target but must
             // not count another attack.
             c.setLastTarget(e);
             EXPECT_EQ(c.getLastTarget(), e);
             EXPECT_EQ(stats->attacksMade, before + 1);
             c.setLastTarget(nullptr);
             EXPECT_EQ(c.getLastTargetHandle(), 0);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases place their targets relative to this spot, so a target's x minus 100 is its
        // distance when z is 100.
        unit* u = armed(red, kTank, objpos(100, 0, 100));
        k.run(*this, *u, *u->combat);
        // Destroys the case's targets along with its unit, so the next case does not start with
        // leftover enemies.
        units.clear();
    }
}

// One object serves all the units without a component of their own, so a target or order stored in
// it would show up in every one of them. The test calls the setters with real values and then
// checks that the getters and the fields behind them still hold nothing.
TEST_F(combatComponent, TheSharedComponentDoesNothing) {
    combat* shared = getDummyCombat();
    ASSERT_NE(dynamic_cast<CdummyCombatObj*>(shared), nullptr);
    unit* u = make(red, kTank, objpos(100, 0, 100));
    unit* e = make(blue, kTank, objpos(110, 0, 100));
    EXPECT_EQ(u->combat, shared); // every command object starts with it
    const objpos zero(0, 0, 0);
    objpos out(1, 2, 3);
    commandObj* target = e;
    shared->setBothTargets(e);
    shared->setTargetHandleWithWeapon(e->handleRecord.handle, 2);
    shared->setOrderedTarget(e);
    shared->addAggression(0xFFFF);
    shared->setDefaultAggression(0xFFFF);
    shared->setGuardPoint(1, 2, 3);
    shared->setWeaponMount(1, 0);
    shared->setWeaponType(kShot);
    shared->attackObject(e);
    shared->guardPosition(objpos(4, 5, 6));
    shared->setLastTarget(e);
    EXPECT_FALSE(shared->startReload(0, 0));
    EXPECT_FALSE(shared->useAmmo(1));
    EXPECT_FALSE(shared->resolveTarget(e->handleRecord.handle, target));
    EXPECT_EQ(shared->chooseTarget(out), nullptr);
    EXPECT_EQ(shared->searchTarget(out, nullptr), nullptr);
    EXPECT_FALSE(shared->pickTarget(out));
    EXPECT_EQ(shared->getTarget(), nullptr);
    EXPECT_EQ(shared->getAggression(), 0);
    EXPECT_EQ(shared->getWeaponType(), 0);
    // The fields are read directly because a getter that answers a constant would hide a value
    // stored by one of the calls above.
    EXPECT_EQ(shared->targetHandle | shared->orderedTargetHandle | shared->lastTargetHandle, 0);
    EXPECT_EQ(shared->aggression | shared->defaultAggression, 0);
    EXPECT_EQ(shared->guardPoint.x, 0.0f);
    EXPECT_EQ(shared->reloadTimers[0].getDuration(), 0);
    // Its guard record is a separate one at the origin.
    EXPECT_NE(shared->getGuardRecord(), &shared->guardPoint);
    EXPECT_EQ(shared->getGuardRecord()->x, zero.x);
    // The aim setters work on its own point, while the getters answer the origin.
    const float x = 5.0f;
    // The aim point is state the shared component does keep, so it lasts beyond the unit that set
    // it; the archive test below makes use of this.
    shared->setAimX(&x);
    EXPECT_EQ(shared->getAimPointRef()->x, 5.0f);
    EXPECT_EQ(shared->getAimX(), 0.0f);
    shared->getAimPoint(out);
    EXPECT_EQ(out.x, 0.0f);
    // Attaching links the owner both ways and changes nothing else.
    e->combat = nullptr;
    shared->attachTo(e);
    EXPECT_EQ(e->combat, shared);
    EXPECT_EQ(shared->owner, nullptr);
    EXPECT_EQ(shared->weaponType, 0);
}

// Writes the roots into an archive and reads them back.
template <class T> std::vector<T*> roundTrip(std::vector<T*> roots, std::string* error = nullptr) {
    // The writing archive stays alive until the function returns, as the reading one is opened on
    // its bytes.
    poCArchive out;
    out.openMemory();
    for (T*& root : roots)
        out.serialize(root, false);
    EXPECT_TRUE(out.close());
    poCArchive in;
    EXPECT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    std::vector<T*> loaded(roots.size(), nullptr);
    for (T*& root : loaded) {
        in.serialize(root, true);
        // Takes the object over from the archive, so the caller becomes responsible for freeing
        // it.
        in.claim(root);
    }
    // A failed read is passed back as text and does not fail the test here, because a caller
    // forges bad data on purpose. An empty string means the read was sound.
    const bool sound = in.close();
    if (error)
        *error = sound ? "" : in.getError();
    return loaded;
}

// The players and the live objects through an archive, as a saved game holds them.
class combatArchive : public world {
  protected:
    void SetUp() override {
        world::SetUp();
        // Created after the world is set up and deleted before it is torn down, so the handler
        // never outlives the fixture it belongs to.
        theObjectHandler = new jxCObjectHandler();
    }
    void TearDown() override {
        delete theObjectHandler;
        theObjectHandler = nullptr;
        world::TearDown();
    }
    // Units made with plain new are not in the fixture's units list; the handler's list is where
    // saving finds them.
    unit* add(unit* u) {
        theObjectHandler->addFirst(u);
        return u;
    }
    std::vector<unsigned char> save() { return jxtest::saveWorld(); }
    // Reports the archive's error text first and still returns the result, so a test can stop
    // before it looks at objects that were not loaded.
    bool load(const std::vector<unsigned char>& bytes) {
        std::string error;
        const bool ok = jxtest::reloadWorld(bytes, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
};

// Gives the fields of one component values that can be told apart, so that a skipped field or two
// swapped ones show after loading, and sends a second unit along that still uses the shared
// component.
TEST_F(combatArchive, BothClassesThroughAnArchiveAndBack) {
    unit* a = add(new unit(red, kTank, objpos(100, 0, 100)));
    unit* b = add(new unit(red, kTank, objpos(110, 0, 100))); // the shared component
    auto* own = new combat;
    own->attachTo(a);
    // Has to come after attachTo, which sets the weapon type to the default of the owner's type.
    own->weaponType = kShot;
    combat& c = *a->combat;
    c.spareWord = 77;
    c.aggression = 0x0143;
    c.defaultAggression = 0x0002;
    // These handles are plain numbers: the test compares them as stored and does not resolve them.
    c.orderedTargetHandle = 11;
    c.targetHandle = 12;
    c.lastTargetHandle = 13;
    c.spareHandle = 14;
    c.guardPoint = objpos(1, 2, 3);
    c.aimPoint = objpos(4, 5, 6);
    c.cachedTargetHandle = 15;
    c.cachedTargetPosition = objpos(7, 8, 9);
    c.cachedWeapon = 2;
    c.targetWeapon = 3;
    // Gives the mounts 5, 4, 3, 2, 1, 0: all different, so a shifted array would show, and all
    // within the six indices that loading accepts.
    for (int m = 0; m < combat::kWeapons; ++m)
        c.weaponMount[m] = 5 - m;
    objectInfoTable[kShot]->setFireRate(1000.0f, 1);
    c.startReload(1, 0);
    // Set after startReload, which puts the reserves back to kReserve and would overwrite this
    // value.
    c.reserveA = 1.5f;
    c.lineOfSightConfirmed = true;
    combat::classHandle = 321;
    combat::toggleAutoTarget = true;
    // Loading brings back new objects, so the old pointers are of no use afterwards; the handles
    // survive and lead to the new units.
    const int32_t ha = a->handleRecord.handle, hb = b->handleRecord.handle;
    ASSERT_TRUE(load(save()));
    commandObj* la = obj_index_list::getObject(ha);
    commandObj* lb = obj_index_list::getObject(hb);
    ASSERT_NE(la, nullptr);
    ASSERT_NE(lb, nullptr);
    // Checks identity and not just the class: the loaded unit must point at the one shared
    // component, not at a copy of it.
    EXPECT_EQ(lb->combat, getDummyCombat());
    ASSERT_NE(la->combat, nullptr);
    ASSERT_NE(la->combat, getDummyCombat());
    const combat& l = *la->combat;
    // The owner must be the loaded unit, not the one that was saved.
    EXPECT_EQ(l.owner, la);
    EXPECT_EQ(l.weaponType, kShot);
    EXPECT_EQ(l.spareWord, 77);
    EXPECT_EQ(l.aggression, 0x0143);
    EXPECT_EQ(l.defaultAggression, 0x0002);
    EXPECT_EQ(l.orderedTargetHandle, 11);
    EXPECT_EQ(l.targetHandle, 12);
    EXPECT_EQ(l.lastTargetHandle, 13);
    EXPECT_EQ(l.spareHandle, 14);
    EXPECT_EQ(l.guardPoint.z, 3.0f);
    EXPECT_EQ(l.aimPoint.y, 5.0f);
    EXPECT_EQ(l.cachedTargetHandle, 15);
    EXPECT_EQ(l.cachedTargetPosition.x, 7.0f);
    EXPECT_EQ(l.cachedTargetPosition.z, 9.0f);
    EXPECT_EQ(l.cachedWeapon, 2);
    EXPECT_EQ(l.targetWeapon, 3);
    for (int m = 0; m < combat::kWeapons; ++m)
        EXPECT_EQ(l.weaponMount[m], 5 - m);
    EXPECT_EQ(l.reserveA, 1.5f);
    EXPECT_TRUE(l.lineOfSightConfirmed);
    // The base of 1000 times one and a half, the same factor as the level 1 row in the reload
    // case.
    EXPECT_EQ(la->combat->reloadTimers[1].getDuration(), 1500);
    EXPECT_EQ(combat::classHandle, 321);
    EXPECT_TRUE(combat::toggleAutoTarget);

    // The shared component written by itself comes back as an inert copy; its aim point goes
    // to the shared one.
    getDummyCombat()->setAimPoint(objpos(9, 8, 7));
    poCArchive out;
    out.openMemory();
    combat* written = getDummyCombat();
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    // Empties the shared aim point after writing, so the 9 found at the end can only have come
    // from reading the archive.
    getDummyCombat()->setAimPoint(objpos());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    combat* read = nullptr;
    in.serialize(read, true);
    in.claim(read);
    // The copy is an object of its own, separate from the shared component, so the test has to
    // free it.
    std::unique_ptr<combat> copy(read);
    ASSERT_TRUE(in.close()) << in.getError();
    ASSERT_NE(dynamic_cast<CdummyCombatObj*>(copy.get()), nullptr);
    EXPECT_NE(copy.get(), getDummyCombat());
    EXPECT_EQ(copy->owner, nullptr);
    EXPECT_EQ(getDummyCombat()->getAimPointRef()->x, 9.0f);
}

// Loading treats bad values in two ways: a weapon or mount index outside the six is replaced and
// the load goes on, while an unknown weapon type makes the whole read fail.
TEST_F(combatComponent, LoadedIndicesAreMendedAndAForeignWeaponTypeFails) {
    struct Case {
        const char* what;
        std::function<void(combat&)> forge;
        bool sound;
        // Expected values after loading. The failing row's zeros are not looked at, since the loop
        // leaves before the comparisons.
        int mount, targetWeapon, cachedWeapon;
    } cases[] = {
        {"mounts and weapon indices outside the six",
         [](combat& c) {
             // A bad mount falls back to weapon 0, so 9 and -1 both become 0, whereas the target
             // and cached weapon fall back to -1, so 12 and -5 both become -1.
             c.weaponMount[0] = 9;
             c.weaponMount[1] = -1;
             c.targetWeapon = 12;
             c.cachedWeapon = -5;
         },
         true, 0, -1, -1},
        {"sound values stay", [](combat& c) { c.weaponMount[0] = 4; }, true, 4, -1, 0},
        {"a weapon type beyond the catalogue", [](combat& c) { c.weaponType = 500; }, false, 0, 0,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        combat forged;
        // Starts from a valid type and lets the case change it afterwards, so a failed read can be
        // traced to the forged value.
        forged.weaponType = kShot;
        k.forge(forged);
        std::string error;
        std::vector<combat*> loaded = roundTrip<combat>({&forged}, &error);
        // Takes hold of the result before the soundness check, so whatever a failed read returned
        // is freed as well.
        std::unique_ptr<combat> l(loaded[0]);
        EXPECT_EQ(error.empty(), k.sound) << error;
        if (!k.sound)
            continue;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->weaponMount[0], k.mount);
        // Holds for both sound rows: the first forges -1 here and has it mended, the second leaves
        // the mount at its initial 0.
        EXPECT_EQ(l->weaponMount[1], 0);
        EXPECT_EQ(l->targetWeapon, k.targetWeapon);
        EXPECT_EQ(l->cachedWeapon, k.cachedWeapon);
    }
}

} // namespace
