// The gun emplacements: their turret set-up, firing (one reload for the anti-air gun's volley,
// one a shot for the others), the dying turn to rest, blind fire while infected, the anti-missile
// gun's beam and missile choice, neutral guns, command-centre guns and the saved forms.
#include "buildings/antiairgun.h"
#include "buildings/antimissilegun.h"
#include "buildings/antitankgun.h"
#include "buildings/commandcent.h"
#include "buildings/gunTower.h"
#include "buildings/gunfamily.h"
#include "buildings/heavygun.h"
#include "buildings/tests/classworld.h"
#include "tests/support/gameclock.h"
#include "world/combat.h"
#include "world/shot.h"
#include "world/turret.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxscene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kAntiTank = antitankgun::kType;
constexpr int kAntiAir = antiairgun::kType;

// A gun's model as the shipped ones are laid out: a turret spinner turning its body, a barrel
// spinner on that body turning the barrel's body, and the given number of fire nodes at the
// barrel's mouth, on the barrel's body.
std::string gunNodes(const char* root, int fireNodes) {
    std::string s = std::string("spinner ( node ( name(\"s_turret01\") parent(\"") + root +
                    "\") ) axis(y) )\n"
                    "group ( node ( name(\"turretbody\") parent(\"s_turret01\") ) )\n"
                    "spinner ( node ( name(\"s_barrel01\") parent(\"turretbody\") "
                    "translation(0,1,0) ) axis(x) )\n"
                    "group ( node ( name(\"barrelbody\") parent(\"s_barrel01\") ) )\n";
    for (int i = 1; i <= fireNodes; ++i)
        s += "group ( node ( name(\"d_FireNode0" + std::to_string(i) +
             "\") parent(\"barrelbody\") translation(" + std::to_string(i - 2) + ",0,1) ) )\n";
    return s;
}

// The angle in degrees between two directions.
float degreesApart(const oxCVector3d& a, const oxCVector3d& b) {
    const float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (a.length() * b.length());
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
}

class guns : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        writeModel(kAntiTank, "atg.oxs", "atg", gunNodes("atg", 1));
        writeModel(heavygun::kType, "hg.oxs", "hg", gunNodes("hg", 1));
        writeModel(kAntiAir, "aag.oxs", "aag", gunNodes("aag", 3));
        writeModel(gunTower::kType, "gt.oxs", "gt", gunNodes("gt", 1));
        writeModel(antimissilegun::kType, "amg.oxs", "amg", gunNodes("amg", 1));
        writeModel(antimissilegun::kBeamModel, "beam.oxs", "beam", "");
    }
    // The gun guards the point straight ahead of its turret, level with it.
    static void guardAhead(building* gun, turret* t, float distance = 6.0f) {
        const oxCVector3d o = t->getTurretNode()->getFirstChild()->getGlobalCentre(false);
        gun->combat->setGuardPointFrom(objpos(o.x, o.y, o.z + distance));
        gun->combat->addAggression(AGGRESSION_GUARD);
    }
    // The game clock a frame on, the spinners animated to it.
    void advanceClock() {
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
        engine->scene->update();
    }
    static std::vector<shot*> shotsFired() {
        std::vector<shot*> all;
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (auto* s = dynamic_cast<shot*>(e->object))
                all.push_back(s);
        return all;
    }
    static int shotsInPlay() {
        int n = 0;
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (dynamic_cast<shot*>(e->object))
                ++n;
        return n;
    }
};

TEST_F(guns, EachGunSetsUpItsTurretFromItsDefaultWeapon) {
    const struct {
        const char* what;
        building* gun;
        turret* t;
        bool ownLimitB;
    } cases[] = {
        {"anti-tank", nullptr, nullptr, false},   {"heavy", nullptr, nullptr, false},
        {"anti-air", nullptr, nullptr, false},    {"tower", nullptr, nullptr, false},
        {"anti-missile", nullptr, nullptr, true},
    };
    auto* a = build<antitankgun>(human, objpos(10.5f, 0, 10.5f));
    auto* h = build<heavygun>(human, objpos(14.5f, 0, 10.5f));
    auto* aa = build<antiairgun>(human, objpos(18.5f, 0, 10.5f));
    auto* g = build<gunTower>(human, objpos(22.5f, 0, 10.5f));
    auto* m = build<antimissilegun>(human, objpos(26.5f, 0, 10.5f));
    building* built[] = {a, h, aa, g, m};
    turret* turrets[] = {a->gunTurret, h->gunTurret, aa->gunTurret, g->gunTurret, m->gunTurret};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].what);
        objectInfo* w = objectInfoTable[built[i]->info->getDefaultWeapon()];
        ASSERT_NE(w, nullptr);
        turret* t = turrets[i];
        EXPECT_FLOAT_EQ(t->turnFactor, float(w->getTurretturningspeed(0)) * 4.0f / 3600.0f);
        EXPECT_EQ(t->elevationFactor, t->turnFactor);
        EXPECT_EQ(t->barrelMin, -float(w->getBarrelmaxelevation(0)));
        EXPECT_EQ(t->barrelMax, cases[i].ownLimitB ? 45.0f : -float(w->getBarrelminelevation(0)));
        EXPECT_EQ(nameOf(t->getTurretNode()), "s_turret");
    }
    // Every gun but the heavy gun finds its fire node under the barrel.
    EXPECT_EQ(nameOf(a->fireNode), "d_firenode");
    EXPECT_EQ(h->fireNode, nullptr);
    EXPECT_EQ(aa->gunTurret->getFireNodeCount(), 3);
    ASSERT_NE(m->getBeamNode(), nullptr);
    EXPECT_EQ(m->getBeamNode()->getParent(), m->gunTurret->getFireNode(0));
    EXPECT_TRUE(m->getBeamNode()->getOption(OX_NODE_HIDDEN));
}

TEST_F(guns, TheAntiAirGunFiresAVolleyForOneReloadTheAntiTankGunReloadsEveryShot) {
    auto* aa = build<antiairgun>(human, objpos(20.5f, 0, 20.5f));
    auto* at = build<antitankgun>(human, objpos(40.5f, 0, 20.5f));
    aa->update();
    at->update();
    guardAhead(aa, aa->gunTurret);
    run(aa, 3);
    EXPECT_EQ(shotsInPlay(), 3);
    EXPECT_EQ(aa->gunTurret->fireIndex, 0);
    // The next volley waits for the reload.
    run(aa, 1);
    EXPECT_EQ(shotsInPlay(), 3);

    guardAhead(at, at->gunTurret);
    run(at, 3);
    EXPECT_EQ(shotsInPlay(), 4);
    // The firing gun shows itself to its owner.
    EXPECT_EQ(at->perPlayer[human->getPlayerNumber()], 6);
}

// An aircraft to the gun's side and well above it (a helicopter at cruise height): the turret
// turns, the barrel tilts up, and the volley leaves toward the aircraft, spread only by the
// weapon's accuracy (a barrel that stays put as the turret turns sends it along the model's z).
// An aircraft to the gun's side and well above it (a helicopter at cruise height): the turret
// turns, the barrel tilts up, and the volleys leave toward the aircraft (a barrel that stays put
// as the turret turns sends them along the model's z). The second volley is checked: the first
// may leave while the barrel still tilts (the turret counts the tilt it asked for as done).
TEST_F(guns, TheAntiAirGunsVolleysLeaveTowardAnAircraftBesideAndAboveIt) {
    auto* aa = build<antiairgun>(human, objpos(20.5f, 0, 20.5f));
    aa->update();
    const oxCVector3d o = aa->gunTurret->getTurretNode()->getFirstChild()->getGlobalCentre(false);
    const objpos aircraft(o.x - 6.0f, o.y + 5.0f, o.z - 1.0f);
    aa->combat->setGuardPointFrom(aircraft);
    aa->combat->addAggression(AGGRESSION_GUARD);
    jxtest::fixedStepGameClock();
    int frames = 0;
    for (; shotsInPlay() < 6 && frames < 600; ++frames) {
        advanceClock();
        aa->update();
    }
    const std::vector<shot*> fired = shotsFired();
    ASSERT_EQ(fired.size(), 6u) << "no second volley in " << frames << " frames";
    // The turret aims from its body's middle, which turns with it.
    const oxCVector3d aimFrom =
        aa->gunTurret->getTurretNode()->getFirstChild()->getGlobalCentre(false);
    for (size_t i = 3; i < fired.size(); ++i) {
        auto* b = dynamic_cast<genericBullet*>(fired[i]);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->info, nullptr);
        const oxCVector3d from(b->flightLine.origin[0], b->flightLine.origin[1],
                               b->flightLine.origin[2]);
        const oxCVector3d flight =
            oxCVector3d(b->flightLine.end.x, b->flightLine.end.y, b->flightLine.end.z) - from;
        // The barrel lies along the line from the turret's middle to the aircraft (within the
        // turret's 2 degrees on target), the shot along the barrel, its pitch and heading each
        // spread by up to half its record's spread.
        const oxCVector3d toAircraft = oxCVector3d(aircraft.x, aircraft.y, aircraft.z) - aimFrom;
        const float half = b->info->getShotAccuracy(b->weaponIndex) * 10.0f * 0.5f * 0.5f;
        EXPECT_LT(degreesApart(flight, toAircraft), half * 1.5f + 3.0f) << "shot " << i;
        EXPECT_GT(flight.y, 0.0f) << "shot " << i << " climbs";
    }
}

TEST_F(guns, ADyingGunTurnsToRestBeforeItIsDestroyed) {
    auto* g = build<gunTower>(human, objpos(20.5f, 0, 20.5f));
    g->update();
    g->state = GS_DYING;
    // Already in sector 3: destroyed at once.
    g->gunTurret->heading.heading = 135.0f;
    g->gunTurret->turretNode = nullptr;
    g->update();
    EXPECT_EQ(g->pendingState, GS_DESTROYED);
    // Elsewhere it turns 45 degrees at a time until it gets there.
    auto* other = build<gunTower>(human, objpos(30.5f, 0, 20.5f));
    other->update();
    other->state = GS_DYING;
    other->gunTurret->turretNode = nullptr;
    other->gunTurret->heading.heading = 300.0f;
    int updates = 0;
    while (other->pendingState != GS_DESTROYED && updates < 100) {
        other->update();
        ++updates;
    }
    EXPECT_EQ(other->pendingState, GS_DESTROYED);
    EXPECT_EQ(other->gunTurret->getDirectionIndex(), 3);
    EXPECT_GT(updates, 1);
}

TEST_F(guns, AnInfectedHeavyGunFiresBlindAlongItsTurretAndAnInfectedAntiAirGunHoldsFire) {
    auto* h = build<heavygun>(human, objpos(20.5f, 0, 20.5f));
    auto* aa = build<antiairgun>(human, objpos(40.5f, 0, 20.5f));
    h->update();
    aa->update();
    h->infect(60);
    aa->infect(60);
    EXPECT_FLOAT_EQ(h->gunTurret->turnFactor, 2.0f / 900.0f);
    EXPECT_FLOAT_EQ(aa->gunTurret->elevationFactor, 4.0f / 900.0f);
    const float heading = h->gunTurret->getTurretHeading() * 0.017453292f;
    h->update();
    aa->update();
    ASSERT_EQ(shotsInPlay(), 1);
    objpos guard;
    ASSERT_TRUE(h->combat->getGuardPointIfSet(guard));
    const float half = gunFamily::weaponRange(*h) * 0.5f;
    EXPECT_NEAR(guard.x, 20.5f + std::cos(heading) * half, 1e-3f);
    EXPECT_NEAR(guard.z, 20.5f + std::sin(heading) * half, 1e-3f);
    // Cured, the rates are the weapon's again.
    h->cure();
    EXPECT_FLOAT_EQ(h->gunTurret->turnFactor,
                    float(objectInfoTable[h->info->getDefaultWeapon()]->getTurretturningspeed(0)) *
                        4.0f / 3600.0f);
}

TEST_F(guns, ANeutralGunKeepsItsTurretAtRestWithoutACombatOfItsOwn) {
    auto* g = build<antitankgun>(neutral, objpos(20.5f, 0, 20.5f));
    EXPECT_EQ(g->combat, getDummyCombat());
    EXPECT_TRUE(g->gunTurret->idle);
    g->update();
    EXPECT_TRUE(g->gunTurret->idle);
    // A new owner gives it a combat component and work.
    g->owner = human;
    g->createCombat();
    EXPECT_NE(g->combat, getDummyCombat());
    EXPECT_FALSE(g->gunTurret->idle);
    EXPECT_EQ(g->pendingState, GS_WORK);
}

TEST_F(guns, TheAntiMissileGunBeamsTheNearestMissileFirstAndHidesItsBeamWithoutAnyTarget) {
    // A beam that reaches 10 (the shipped beam reaches nothing).
    tuning.weapon(antimissilegun::kType, 0.0f, 10.0f, UNIT_TYPE(0xFFFF));
    auto* m = build<antimissilegun>(human, objpos(20.5f, 0, 20.5f));
    m->update();
    ASSERT_NE(m->getBeamNode(), nullptr);
    // Nothing to shoot: the beam stays hidden.
    m->update();
    EXPECT_TRUE(m->getBeamNode()->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(m->findMissile(), nullptr);
    // Enemy missiles of the three kinds and a shell: the nearest missile is chosen.
    const struct {
        int type;
        float distance;
    } shots[] = {{132, 5.0f}, {127, 3.0f}, {125, 4.0f}, {92, 1.0f}};
    std::vector<std::unique_ptr<genericBullet>> flying;
    for (const auto& s : shots) {
        flying.push_back(std::make_unique<genericBullet>(nullptr, s.type, 0));
        genericBullet* b = flying.back().get();
        b->owner = computer;
        b->setPositionFrom(objpos(20.5f, 0, 20.5f + s.distance));
        b->mapEntry.category = OBJMAP_SHOT;
        theObjectMap->move(b);
    }
    EXPECT_EQ(m->findMissile(), flying[1].get());
    EXPECT_FLOAT_EQ(m->gunTurret->turnFactor, 1.0f / 900.0f);
    // One of the owner's own is never a target.
    flying[1]->owner = human;
    EXPECT_EQ(m->findMissile(), flying[2].get());
    for (auto& b : flying)
        theObjectMap->remove(b.get());
}

TEST_F(guns, LoadedGunsFindTheirNodesAndTheAntiMissileGunItsBeamAgain) {
    auto* a = build<antitankgun>(human, objpos(20.5f, 0, 20.5f));
    a->update();
    antitankgun* loaded = reload<antitankgun>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(nameOf(loaded->fireNode), "d_firenode");
    EXPECT_EQ(loaded->fireNode->getParent(), loaded->gunTurret->getBarrelNode()->getFirstChild());

    auto* m = build<antimissilegun>(cJxGamePlayers::getPlayer(1), objpos(30.5f, 0, 20.5f));
    m->update();
    antimissilegun* again = reload<antimissilegun>();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->getBeamNode(), nullptr);
    EXPECT_EQ(again->getBeamNode()->getParent(), again->gunTurret->getFireNode(0));
}

TEST_F(guns, ACommandCentresGunGivesItsPlaceInTheCountsBackAndBindsToThePublishedNode) {
    // A gun that stands alone gives its place back when it goes; a command centre's (a
    // test-only parent: its handle recorded) keeps it taken.
    const auto countsAfterLosing = [&](int32_t parent) {
        auto* g = build<antiairgun>(human, objpos(20.5f, 0, 20.5f));
        g->parentHandle = parent;
        const int32_t allowance = human->getAllowance(kAntiAir);
        const int32_t pending = human->getPendingObjects();
        oxCNode* node = g->node;
        if (parent != 0)
            g->node = nullptr;
        EXPECT_FALSE(theObjectHandler->deleteObject(g));
        if (parent != 0)
            engine->freeModel(node, 0);
        return std::pair{human->getAllowance(kAntiAir) - allowance,
                         human->getPendingObjects() - pending};
    };
    const auto alone = countsAfterLosing(0);
    const auto mountedOnCentre = countsAfterLosing(4000);
    EXPECT_EQ(mountedOnCentre.first, alone.first - 1);
    EXPECT_EQ(mountedOnCentre.second, alone.second + 1);

    // Loading: the gun binds to the node the centre published for it.
    auto* mounted = build<antitankgun>(human, objpos(30.5f, 0, 20.5f));
    mounted->parentHandle = 4000;
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    const std::vector<unsigned char> bytes = jxtest::saveWorld();
    oxCNode* published =
        engine->createModel(30.5f, 0, 20.5f, kAntiTank, oxCColour(255, 255, 255, 255));
    commandCentreGunNode = published;
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(bytes, &error)) << error;
    auto* loaded = findLive<antitankgun>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->node, published);
    EXPECT_EQ(commandCentreGunNode, nullptr);
    EXPECT_EQ(loaded->gunTurret->getTurretNode()->getParent(), published);
}

} // namespace
