// The warships on a map with a sea: the frame (water height, slider, wake, shipyard, turrets on
// their own nodes with their arcs and weapon slots), the battlecruiser's and destroyer's turrets
// firing on their own reloads within their arcs, the idle sweeps, the gunboat's unsmoothed routes,
// the cruiser's mines (laid, swept, detected, queued) and modes, the sinking shell, and the missile
// ship's launchers in turn, its magazine and its trips to reload; each through a save and reload.
#include "units/cruiser.h"
#include "units/gunships.h"
#include "units/missship.h"
#include "units/tests/unitworld.h"

#include "players/orders.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/shot.h"
#include "world/turret.h"

#include "oxnode.h"
#include "oxslider.h"
#include "oxspinner.h"
#include "oxtrailgenerator.h"

#include <cmath>
#include <memory>

#include "oxlockstep.h"

namespace {

using namespace unittest;

constexpr int kSeaMine = cruiser::kMineShot;

class ships : public unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        water.flood(engine, cells);
        level = engine->getWaterHeight(20.0f, 20.0f);
    }
    void TearDown() override {
        water.drain(engine);
        unitWorld::TearDown();
    }
    template <class T> T* ship(int type, objpos at, player* owner) {
        auto* s = make<T>(owner, type, at);
        EXPECT_NE(s, nullptr);
        if (s)
            s->update();
        return s;
    }
    // Time passes for the clock and the animations alone.
    void advanceClock() {
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
        engine->scene->update();
    }
    // Whether the turret comes onto the target within the frames (its turns animated, the ship
    // itself not updated, so that nothing else moves the turret).
    bool aimOnto(commandObj* owner, turret* t, int slot, const objpos& target, int frames = 150) {
        for (int i = 0; i < frames; ++i) {
            t->update();
            if (t->aim(owner, target, slot, false))
                return true;
            advanceClock();
        }
        return false;
    }
    // Every shot in the world (the missile ship's missiles are of a class of their own).
    static int allShots() {
        int n = 0;
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next)
            n += dynamic_cast<shot*>(e->object) && !(e->object->flags & game_object::kDeadFlag);
        return n;
    }
    static int shotsOfType(OBJ_TYPE type, int weapon = -1) {
        int n = 0;
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next) {
            auto* s = dynamic_cast<shot*>(e->object);
            n += s && s->objType == type && !(s->flags & game_object::kDeadFlag) &&
                 (weapon < 0 || s->weaponIndex == weapon);
        }
        return n;
    }
    // A point at half the reach of the ship's weapon from the ship, in the direction (dx, dz).
    objpos inReach(commandObj* s, float dx, float dz) {
        objectInfo* weapon = objectInfoTable[s->combat->getWeaponType()];
        const float reach =
            std::max(weapon->getTargetMinRange(0) + 1.0f, 0.5f * weapon->getTargetMaxRange(0));
        return objpos(s->position.x + dx * reach, s->position.y, s->position.z + dz * reach);
    }
    // A sea mine of the owner's cruiser at the point.
    mineBullet* mineAt(cruiser* layer, const objpos& at) {
        const int mount = layer->combat->getWeaponMount(0);
        layer->combat->setWeaponMount(cruiser::kMines, 0);
        auto* m = dynamic_cast<mineBullet*>(fireShot(layer, at, at, nullptr, cruiser::kMines));
        layer->combat->setWeaponMount(mount, 0);
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        // Exactly there, however the weapon scatters its mines.
        m->setPositionFrom(at);
        m->position = at;
        // In the object map as the game files a shot that lands there.
        if (theObjectMap && !m->mapEntry.cell)
            theObjectMap->add(m);
        else if (theObjectMap)
            theObjectMap->move(m);
        return m;
    }

    // Every sea mine leaves the world.
    void clearMines() {
        std::vector<game_object*> mines;
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next)
            if (e->object->objType == kSeaMine)
                mines.push_back(e->object);
        for (game_object* m : mines)
            theObjectHandler->deleteObject(m);
        frame();
    }

    seaMap water;
    float level = 0.0f;
};

// ---- the frame -----------------------------------------------------------------------------------

struct shipCase {
    int type;
    float gradient;
    // Turret patterns and their arcs; the gunboat's and missile ship's one turret has the full
    // circle.
    std::vector<std::pair<const char*, std::pair<float, float>>> turrets;
};

const std::vector<shipCase>& shipCases() {
    static const std::vector<shipCase> all = {
        {battlecruiser::kType,
         20.0f,
         {{"s_turreta*", {-120, 120}},
          {"s_turretb*", {30, 330}},
          {"s_turretc*", {-180, 0}},
          {"s_turretd*", {0, 180}}}},
        {destroyer::kType, 20.0f, {{"s_turreta*", {0, 150}}, {"s_turretb*", {30, 330}}}},
        {gunboat::kType, 20.0f, {{"s_turret*", {-360, 360}}}},
        {cruiser::kType, 20.0f, {{"s_turreta*", {-360, 360}}, {"s_turretb*", {-360, 360}}}},
        {missShip::kType, 1.0f, {{"s_turret*", {-360, 360}}}},
    };
    return all;
}

// The ship's turrets in their class's order.
std::vector<turret*> turretsOf(commandObj* s) {
    if (auto* g = dynamic_cast<gunShip*>(s))
        return std::vector<turret*>(g->turrets, g->turrets + g->turretCount);
    if (auto* c = dynamic_cast<cruiser*>(s))
        return {c->turretA, c->turretB};
    if (auto* m = dynamic_cast<missShip*>(s))
        return {m->aimTurret};
    return {};
}

TEST_F(ships, EveryShipFloatsOnItsSliderAtTheWaterHeightWithItsTurretsOnTheirOwnNodes) {
    ASSERT_GT(level, 0.0f);
    for (const shipCase& c : shipCases()) {
        SCOPED_TRACE(c.type);
        // Placed with any height: it stands at the water height.
        auto* s = make<::ship>(red, c.type, objpos(20, 7.5f, 20));
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->position.y, level);
        EXPECT_EQ(s->homeBaseType, ::ship::kShipyard);
        EXPECT_FLOAT_EQ(s->routeVehicle.getGradientMult(), c.gradient);
        // The unit's node is the slider, the model under it at its origin.
        oxCNode* slider = s->getNode();
        ASSERT_NE(slider, nullptr);
        ASSERT_EQ(slider->getNodeType(), OX_NODE_TYPE_SLIDER);
        auto* bob = static_cast<oxCSlider*>(slider);
        EXPECT_FLOAT_EQ(bob->getMinPos().y, ::ship::kBobLow);
        EXPECT_FLOAT_EQ(bob->getMaxPos().y, ::ship::kBobHigh);
        EXPECT_FLOAT_EQ(bob->getDuration(), ::ship::kBobSeconds);
        EXPECT_TRUE(slider->getOption(OX_NODE_RENDER_INFO));
        EXPECT_TRUE(slider->getOption(OX_NODE_PICKABLE));
        oxCNode* model = slider->getFirstChild();
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->getOption(OX_NODE_ON_GROUND));
        EXPECT_TRUE(model->getOption(OX_NODE_REFLECTED));
        // The wake runs under the model.
        ASSERT_EQ(s->trails.count, 1);
        EXPECT_EQ(s->trails[0]->getParent(), slider);
        const std::vector<turret*> turrets = turretsOf(s);
        ASSERT_EQ(turrets.size(), c.turrets.size());
        for (size_t i = 0; i < turrets.size(); ++i) {
            SCOPED_TRACE(c.turrets[i].first);
            ASSERT_NE(turrets[i]->getTurretNode(), nullptr);
            EXPECT_EQ(turrets[i]->getTurretNode(), s->findUnder(c.turrets[i].first));
            EXPECT_FLOAT_EQ(turrets[i]->turretMin, c.turrets[i].second.first);
            EXPECT_FLOAT_EQ(turrets[i]->turretMax, c.turrets[i].second.second);
        }
        theObjectHandler->deleteObject(s);
    }
}

TEST_F(ships, EachTurretTakesTheRatesAndLimitsOfItsOwnWeaponSlot) {
    struct Case {
        int type;
        std::vector<int> slots; // per turret in order; -1 not set up
    } cases[] = {{battlecruiser::kType, {0, 1, 2, 3}},
                 {destroyer::kType, {0, 1}},
                 {gunboat::kType, {0}},
                 {cruiser::kType, {0, -1}},
                 {missShip::kType, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* s = make<::ship>(red, c.type, objpos(20, 0, 20));
        ASSERT_NE(s, nullptr);
        objectInfo* weapon = objectInfoTable[objectInfoTable[c.type]->getDefaultWeapon()];
        ASSERT_NE(weapon, nullptr);
        const std::vector<turret*> turrets = turretsOf(s);
        for (size_t i = 0; i < turrets.size(); ++i) {
            SCOPED_TRACE(i);
            if (c.slots[i] < 0) {
                EXPECT_EQ(turrets[i]->turnFactor, 0.0f) << "turret B is never set up";
                continue;
            }
            // Each slot its own speed, so that a slot mixed up shows.
            const int w = c.slots[i];
            const int speed = weapon->getTurretturningspeed(w);
            weapon->setTurretturningspeed(speed + 30 * (w + 1), w);
            s->setupTurret();
            weapon->setTurretturningspeed(speed, w);
            EXPECT_FLOAT_EQ(turrets[i]->turnFactor,
                            float(speed + 30 * (w + 1)) * (1.0f / 3600.0f) * 4.0f);
            EXPECT_FLOAT_EQ(turrets[i]->elevationFactor, turrets[i]->turnFactor);
            EXPECT_FLOAT_EQ(turrets[i]->barrelMin, -float(weapon->getBarrelmaxelevation(w)));
            EXPECT_FLOAT_EQ(turrets[i]->barrelMax, -float(weapon->getBarrelminelevation(w)));
        }
        theObjectHandler->deleteObject(s);
    }
}

// ---- the gun ships' turrets ----------------------------------------------------------------------

TEST_F(ships, TurretBOfTheBattlecruiserStaysSilentStraightAheadAndTurretAStaysSilentAstern) {
    struct Case {
        float dz;
        bool aFires;
        bool bFires;
    } cases[] = {{1.0f, true, false}, {-1.0f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dz);
        auto* s = ship<battlecruiser>(battlecruiser::kType, objpos(20, 0, 20), red);
        ASSERT_NE(s, nullptr);
        const objpos target = inReach(s, 0.0f, c.dz);
        const OBJ_TYPE shell = s->combat->getWeaponType();
        // Turrets C and D stand at their arcs' limits here: whichever comes on target fires too.
        int onTarget = 0;
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(s->turrets[i]->getFireNodeCount(), 2);
            const bool on = aimOnto(s, s->turrets[i], i, target);
            if (i == 0)
                EXPECT_EQ(on, c.aFires);
            if (i == 1)
                EXPECT_EQ(on, c.bFires);
            onTarget += on;
        }
        // Only the turrets on target fire, each a shell from both its fire nodes.
        const int before = shotsOfType(shell);
        s->aimAndFire(target);
        EXPECT_EQ(shotsOfType(shell) - before, 2 * onTarget);
        theObjectHandler->deleteObject(s);
    }
}

TEST_F(ships, TheBattlecruisersTurretsReloadEachOnItsOwnSlotAndSpendNoAmmunition) {
    auto* s = ship<battlecruiser>(battlecruiser::kType, objpos(20, 0, 20), red);
    ASSERT_NE(s, nullptr);
    // Ahead and to one side: turret A and at least one other come on target.
    const OBJ_TYPE shell = s->combat->getWeaponType();
    const objpos target = inReach(s, 0.45f, 0.9f);
    std::vector<int> on;
    for (int i = 0; i < 4; ++i)
        if (aimOnto(s, s->turrets[i], i, target))
            on.push_back(i);
    ASSERT_GE(on.size(), 2u);
    ASSERT_EQ(on[0], 0);
    const int side = on[1];
    const int32_t ammo = s->ammo[0];
    int before = shotsOfType(shell);
    s->aimAndFire(target);
    EXPECT_EQ(shotsOfType(shell) - before, 2 * int(on.size()));
    EXPECT_EQ(s->ammo[0], ammo);
    // Every slot on target reloading: nothing more.
    before = shotsOfType(shell);
    s->aimAndFire(target);
    EXPECT_EQ(shotsOfType(shell) - before, 0);
    // One turret's slot reloaded alone: only that turret fires; then turret A's alone.
    for (int w : {side, 0}) {
        SCOPED_TRACE(w);
        s->combat->clearReload(w);
        EXPECT_GT(s->combat->getReloadRemaining(w == 0 ? side : 0), 0);
        before = shotsOfType(shell);
        s->aimAndFire(target);
        EXPECT_EQ(shotsOfType(shell) - before, 2);
    }
    EXPECT_EQ(s->ammo[0], ammo);
}

TEST_F(ships, IdleTurretsSweepTheirArcsOrTurnRoundOrStayStill) {
    struct Case {
        int type;
        player* owner;
        // The spinner mode of every turret after an idle update; 0: not moved by the idle step.
        std::vector<int> modes;
    } cases[] = {
        {battlecruiser::kType,
         red,
         {turret::kPingPong, turret::kPingPong, turret::kPingPong, turret::kPingPong}},
        {destroyer::kType, red, {0, 0}},
        {gunboat::kType, red, {-1}}, // forward or backward, drawn
        {gunboat::kType, neutral, {0}},
        {cruiser::kType, red, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.owner == neutral ? " neutral" : ""));
        auto* s = make<::ship>(c.owner, c.type, objpos(20, 0, 20));
        ASSERT_NE(s, nullptr);
        s->update();
        const std::vector<turret*> turrets = turretsOf(s);
        for (turret* t : turrets) {
            t->idle = false;
            if (auto* spin = dynamic_cast<oxCSpinner*>(t->getTurretNode()))
                spin->setMode(oxANIMATOR_OFF);
        }
        s->update();
        for (size_t i = 0; i < turrets.size(); ++i) {
            SCOPED_TRACE(i);
            auto* spin = dynamic_cast<oxCSpinner*>(turrets[i]->getTurretNode());
            ASSERT_NE(spin, nullptr);
            const int mode = int(spin->getMode());
            if (c.modes[i] == 0) {
                EXPECT_EQ(mode, int(oxANIMATOR_OFF));
                EXPECT_FALSE(turrets[i]->idle);
            } else if (c.modes[i] < 0) {
                EXPECT_TRUE(mode == turret::kLoopForward || mode == turret::kLoopBackward) << mode;
                EXPECT_TRUE(turrets[i]->idle);
            } else {
                EXPECT_EQ(mode, c.modes[i]);
                // Between the arc's limits.
                EXPECT_FLOAT_EQ(spin->getMinAngle(), turrets[i]->turretMin);
                EXPECT_FLOAT_EQ(spin->getMaxAngle(), turrets[i]->turretMax);
            }
        }
        theObjectHandler->deleteObject(s);
    }
}

TEST_F(ships, TheDestroyersTurretBStartsTurnedToThirtyDegrees) {
    auto* s = make<destroyer>(red, destroyer::kType, objpos(20, 0, 20));
    ASSERT_NE(s, nullptr);
    auto* a = dynamic_cast<oxCSpinner*>(s->turrets[0]->getTurretNode());
    auto* b = dynamic_cast<oxCSpinner*>(s->turrets[1]->getTurretNode());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(a->getMinAngle(), 0.0f);
    EXPECT_FLOAT_EQ(b->getMinAngle(), 30.0f);
    EXPECT_FLOAT_EQ(b->getMaxAngle(), 30.0f);
}

TEST_F(ships, AStandingShipTakesATargetInReachWithEveryTurretTracking) {
    auto* s = ship<destroyer>(destroyer::kType, objpos(20, 0, 20), red);
    ASSERT_NE(s, nullptr);
    const objpos at = inReach(s, 0.0f, 1.0f);
    auto* enemy = ship<gunboat>(gunboat::kType, at, blue);
    ASSERT_NE(enemy, nullptr);
    frames(3);
    EXPECT_TRUE(s->state == GS_ATTACK || s->pendingState == GS_ATTACK);
    EXPECT_NE(s->combat->getTargetHandle(), 0);
}

TEST_F(ships, TheGunboatsRoutesKeepEveryCorner) {
    auto* boat = make<gunboat>(red, gunboat::kType, objpos(20, 0, 20));
    auto* other = make<destroyer>(red, destroyer::kType, objpos(30, 0, 20));
    ASSERT_NE(boat, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(boat->routeVehicle.getSmoothing(), -1);
    EXPECT_NE(other->routeVehicle.getSmoothing(), -1);
}

// ---- the cruiser ---------------------------------------------------------------------------------

TEST_F(ships, ACruiserInMineModeLaysAMineAtEachArrivalAndReloadsWhenEmpty) {
    auto* c = ship<cruiser>(cruiser::kType, objpos(20, 0, 20), red);
    ASSERT_NE(c, nullptr);
    c->combat->setWeaponMount(cruiser::kMines, 0);
    c->ammo[cruiser::kMines] = 2;
    auto arriveWithLayOrder = [&] {
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, c->position);
        move.setInt(7, cruiser::kLayOnArrival);
        c->orders.clear();
        c->orders.add(move, ORDER_ADD_INTERRUPT);
        c->onPathEnd();
    };
    for (int laid = 1; laid <= 2; ++laid) {
        arriveWithLayOrder();
        EXPECT_EQ(shotsOfType(kSeaMine, cruiser::kMines), laid);
        EXPECT_EQ(c->mineStock(), 2 - laid);
    }
    // The stock is empty: a new lay order sends it to its service building first.
    commandObj* yard = make(red, kShipyard, objpos(10, 0, 10));
    ASSERT_NE(yard, nullptr);
    c->serviceHandle = yard->handleRecord.handle;
    orderPacket lay(ORDER_MOVE);
    lay.setPositionAt(0, objpos(30, 0, 30));
    lay.setInt(7, cruiser::kLayOnArrival);
    c->orders.clear();
    c->orders.add(lay, 0);
    c->executeOrder();
    ASSERT_NE(c->orders.head, nullptr);
    EXPECT_EQ(c->orders.head->packet.type, ORDER_RELOAD);
    EXPECT_EQ(c->orders.head->packet.getInt(0), yard->handleRecord.handle);
    EXPECT_EQ(c->orders.countOrders(ORDER_MOVE, 0), 1) << "the lay order waits behind it";
    // Without a service building the order is dropped.
    c->serviceHandle = 0;
    c->orders.clear();
    c->orders.add(lay, 0);
    c->executeOrder();
    EXPECT_EQ(c->orders.head, nullptr);
}

TEST_F(ships, SweepingDeletesEnemyMinesAndTopsTheStockUpOnlyToTheCataloguesMaximum) {
    auto* c = ship<cruiser>(cruiser::kType, objpos(20, 0, 20), red);
    auto* enemy = ship<cruiser>(cruiser::kType, objpos(50, 0, 50), blue);
    auto* ally = ship<cruiser>(cruiser::kType, objpos(50, 0, 10), green);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(ally, nullptr);
    const int most = objectInfo::getNumShotsOf(kSeaMine, cruiser::kMines);
    ASSERT_GT(most, 0);
    struct Case {
        int32_t stock;
        int enemyNear;
        int32_t expected;
    } cases[] = {{0, 2, 2}, {most - 1, 3, most}, {most, 1, most}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stock);
        c->ammo[cruiser::kMines] = k.stock;
        for (int i = 0; i < k.enemyNear; ++i)
            mineAt(enemy, objpos(20.2f + 0.2f * float(i), level, 20.2f));
        mineAt(enemy, objpos(22.5f, level, 20)); // beyond the sweep's reach
        mineAt(ally, objpos(20, level, 20.3f));
        mineAt(c, objpos(20.3f, level, 20));
        const int enemies = shotsOfType(kSeaMine, cruiser::kMines);
        c->sweepMines();
        frame();
        EXPECT_EQ(c->mineStock(), k.expected);
        // The near enemy mines are gone; the far one, the ally's and the own stay.
        EXPECT_EQ(enemies - shotsOfType(kSeaMine, cruiser::kMines), k.enemyNear);
        clearMines();
    }
}

TEST_F(ships, EnemySeaMinesAreShownOnlyNearTheCruiser) {
    auto* c = ship<cruiser>(cruiser::kType, objpos(20, 0, 20), red);
    auto* enemy = ship<cruiser>(cruiser::kType, objpos(55, 0, 55), blue);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(enemy, nullptr);
    const float r = c->detectionRadius();
    ASSERT_GT(r, 2.0f);
    EXPECT_FLOAT_EQ(r, objectInfoTable[cruiser::kType]->visibleRange);
    mineBullet* near = mineAt(enemy, objpos(20 + 0.5f * r, level, 20));
    mineBullet* far = mineAt(enemy, objpos(20 + r + 2.0f, level, 20));
    mineBullet* own = mineAt(c, objpos(20, level, 20 + 0.5f * r));
    ASSERT_TRUE(near && far && own);
    for (mineBullet* m : {near, far, own})
        m->revealed = 0;
    c->update();
    EXPECT_EQ(near->revealed, 1);
    EXPECT_EQ(far->revealed, 0);
    EXPECT_EQ(own->revealed, 0);
    // The field reveals enemy objects too.
    EXPECT_TRUE(c->cloakRecord->active);
    EXPECT_TRUE(c->cloakRecord->revealsEnemies);
    EXPECT_TRUE(c->isRadar());
}

TEST_F(ships, AnIdleCruiserQueuesSweepsToAtMostThreeEnemyMinesWithinHalfItsField) {
    auto* c = ship<cruiser>(cruiser::kType, objpos(20, 0, 20), red);
    auto* enemy = ship<cruiser>(cruiser::kType, objpos(55, 0, 55), blue);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(enemy, nullptr);
    const float half = 0.5f * c->detectionRadius();
    struct Case {
        std::vector<float> distances;
        int queued;
    } cases[] = {{{0.5f * half, 0.9f * half}, 2},
                 {{0.2f * half, 0.4f * half, 0.6f * half, 0.8f * half}, 3},
                 {{1.2f * half}, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.distances.size());
        c->orders.clear();
        for (float d : k.distances)
            mineAt(enemy, objpos(20 + d, level, 20));
        mineAt(c, objpos(20, level, 20 + 0.5f * half));
        c->queueMineSweeps();
        EXPECT_EQ(c->orders.countOrders(ORDER_MOVE, 0), k.queued);
        for (order* o = c->orders.head; o; o = o->next) {
            EXPECT_EQ(o->packet.getInt(7), cruiser::kSweepOnArrival);
            const objpos p = o->packet.getPosition();
            EXPECT_LE(std::hypot(p.x - 20.0f, p.z - 20.0f), half * 1.0001f);
        }
        clearMines();
    }
}

TEST_F(ships, AnAttackOrderReturnsACruiserInMineModeToItsGun) {
    auto* c = ship<cruiser>(cruiser::kType, objpos(20, 0, 20), red);
    auto* enemy = ship<gunboat>(gunboat::kType, inReach(c, 0, 1), blue);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(enemy, nullptr);
    c->combat->setWeaponMount(cruiser::kMines, 0);
    orderPacket attack(ORDER_ATTACK_NME, enemy->handleRecord.handle);
    c->orders.clear();
    c->orders.add(attack, 0);
    c->executeOrder();
    EXPECT_EQ(c->combat->getWeaponMount(0), cruiser::kGun);
}

TEST_F(ships, TheCruisersShellFliesAtTheTargetMovedToTheCruisersOwnHeight) {
    auto* c = ship<cruiser>(cruiser::kType, objpos(20, 0, 20), red);
    ASSERT_NE(c, nullptr);
    // Ahead, far enough that the barrel, which stands high on the hull and dips at most 15
    // degrees, comes down onto the water there (half the reach lies inside that: turret A never
    // came on target), and high above the water: the gun still fires along the surface.
    const float reach = 0.8f * objectInfoTable[c->combat->getWeaponType()]->getTargetMaxRange(0);
    objpos target(c->position.x, c->position.y + 3.0f, c->position.z + reach);
    objpos level = target;
    level.y = c->position.y;
    ASSERT_TRUE(aimOnto(c, c->turretA, cruiser::kGun, level));
    const OBJ_TYPE shell = c->combat->getWeaponType();
    const int before = shotsOfType(shell);
    c->aimAndFire(target);
    ASSERT_EQ(shotsOfType(shell) - before, 1) << "one shell from turret A's one fire node";
    shot* fired = nullptr;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (auto* s = dynamic_cast<shot*>(e->object); s && s->objType == shell)
            fired = s;
    ASSERT_NE(fired, nullptr);
    EXPECT_FLOAT_EQ(fired->targetPosition.x, target.x);
    EXPECT_FLOAT_EQ(fired->targetPosition.y, c->position.y);
    EXPECT_FLOAT_EQ(fired->targetPosition.z, target.z);
}

// ---- the missile ship ----------------------------------------------------------------------------

TEST_F(ships, TheMissileShipFiresFromItsLaunchersInTurnHidingEach) {
    auto* m = ship<missShip>(missShip::kType, objpos(20, 0, 20), red);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->launchers.count, 4);
    EXPECT_EQ(m->fireNode, m->launchers[0]->getNode());
    const objpos target = inReach(m, 0.0f, 1.0f);
    auto* enemy = ship<gunboat>(gunboat::kType, target, blue);
    ASSERT_NE(enemy, nullptr);
    m->ammo[0] = 10;
    std::vector<int> order;
    for (int shot = 0; shot < 5; ++shot) {
        const int i = m->nextIndex;
        order.push_back(i);
        m->combat->setTargetObject(enemy);
        const int before = allShots();
        m->fireLauncher();
        EXPECT_EQ(allShots() - before, 1);
        EXPECT_TRUE(m->launchers[i]->getNode()->getOption(OX_NODE_HIDDEN)) << i;
        EXPECT_EQ(m->pendingState, GS_ATTACK);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(m->ammo[0], 5);
}

TEST_F(ships, LaunchersAreTakenModuloTheirCountWhenAModelHasFewerAndNoneFiresNothing) {
    auto* m = ship<missShip>(missShip::kType, objpos(20, 0, 20), red);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->launchers.count, 4);
    // A model with three launchers: the fourth turn takes the first again.
    launcher* dropped = m->launchers[3];
    m->launchers.removeAt(3);
    std::vector<launcher*> used;
    for (int i = 0; i < 5; ++i)
        used.push_back(m->nextLauncher());
    EXPECT_EQ(used, (std::vector<launcher*>{m->launchers[0], m->launchers[1], m->launchers[2],
                                            m->launchers[0], m->launchers[0]}));
    m->launchers.add(dropped);
    // None: nothing is fired, the magazine is kept and the ship stands.
    std::vector<launcher*> all(m->launchers.items, m->launchers.items + m->launchers.count);
    m->launchers.count = 0;
    m->ammo[0] = 3;
    const int before = allShots();
    m->state = GS_FIRE;
    m->fireLauncher();
    EXPECT_EQ(allShots(), before);
    EXPECT_EQ(m->ammo[0], 3);
    EXPECT_EQ(m->pendingState, GS_STAND);
    for (launcher* l : all)
        m->launchers.add(l);
}

TEST_F(ships, AnEmptyMissileShipStopsAttackingAndGoesToReload) {
    commandObj* yard = make(red, kShipyard, objpos(10, 0, 10));
    commandObj* blueYard = make(blue, kShipyard, objpos(54, 0, 54));
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(blueYard, nullptr);
    struct Case {
        player* owner;
        bool comesBack;
    } cases[] = {{red, true}, {blue, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.comesBack ? "human" : "computer");
        auto* m = ship<missShip>(missShip::kType, objpos(20, 0, 20), k.owner);
        ASSERT_NE(m, nullptr);
        m->ammo[0] = 0;
        // In the attack: no missile, it stands.
        m->state = GS_ATTACK;
        m->aimAndFire(inReach(m, 0.0f, 1.0f));
        EXPECT_EQ(m->pendingState, GS_STAND);
        // Standing with no orders: a reload at the owner's first shipyard, the way back after it
        // for a human player.
        m->orders.clear();
        m->state = GS_STAND;
        m->pendingState = 0;
        m->shipStand();
        ASSERT_NE(m->orders.head, nullptr);
        EXPECT_EQ(m->orders.head->packet.type, ORDER_RELOAD);
        EXPECT_EQ(m->orders.head->packet.getInt(0),
                  (k.owner == red ? yard : blueYard)->handleRecord.handle);
        EXPECT_EQ(m->orders.countOrders(ORDER_MOVE, 0), k.comesBack ? 1 : 0);
        if (k.comesBack) {
            const objpos back = m->orders.head->next->packet.getPosition();
            EXPECT_FLOAT_EQ(back.x, m->position.x);
            EXPECT_FLOAT_EQ(back.z, m->position.z);
        }
        theObjectHandler->deleteObject(m);
    }
}

TEST_F(ships, TheLastMissileQueuesTheReloadAtTheServiceBuilding) {
    commandObj* yard = make(red, kShipyard, objpos(10, 0, 10));
    auto* m = ship<missShip>(missShip::kType, objpos(20, 0, 20), red);
    auto* enemy = ship<gunboat>(gunboat::kType, inReach(m, 0.0f, 1.0f), blue);
    ASSERT_TRUE(yard && m && enemy);
    m->serviceHandle = yard->handleRecord.handle;
    m->ammo[0] = 1;
    m->combat->setTargetObject(enemy);
    m->fireLauncher();
    ASSERT_NE(m->orders.head, nullptr);
    EXPECT_EQ(m->orders.head->packet.type, ORDER_RELOAD);
    EXPECT_EQ(m->orders.head->packet.getInt(0), yard->handleRecord.handle);
    // With a reload queued it does not chase its pursuit target.
    m->guardHandle = enemy->handleRecord.handle;
    m->state = GS_STAND;
    m->pendingState = 0;
    const objpos was = m->position;
    m->shipStand();
    EXPECT_EQ(m->path, nullptr);
    EXPECT_EQ(m->pendingState, 0);
    EXPECT_FLOAT_EQ(m->position.x, was.x);
}

// ---- the sinking shell ---------------------------------------------------------------------------

TEST_F(ships, TheSecondShellSinksHalfAUnitAfterItLandsThenGoes) {
    auto* c = ship<cruiser>(cruiser::kType, objpos(20, 0, 20), red);
    ASSERT_NE(c, nullptr);
    auto* shell = new cruiserBullet2(c, cruiserBullet2::kType, 0);
    ASSERT_NE(shell->node, nullptr);
    shell->setPosition(24.0f, level, 20.0f);
    // Landed at once: its flight has not begun.
    EXPECT_EQ(shell->update(), 0);
    EXPECT_EQ(shell->landed, 1);
    const float top = shell->node->getPosition().y;
    int ticks = 0;
    while (shell->update() == 0 && ticks < 200)
        ++ticks;
    // Sinking while the depth is at most 0.5 (51 steps of 0.01), one tick with the done flag,
    // then reported for deletion.
    EXPECT_NEAR(shell->sunk, 0.51f, 0.001f);
    EXPECT_EQ(ticks, 52);
    EXPECT_NEAR(shell->node->getPosition().y, top - 0.51f, 0.001f);
    delete shell;
}

// ---- saved ships ---------------------------------------------------------------------------------

class shipsArchive : public archiveWorld {
  protected:
    void SetUp() override {
        archiveWorld::SetUp();
        water.flood(engine, cells);
    }
    void TearDown() override {
        water.drain(engine);
        archiveWorld::TearDown();
    }
    seaMap water;
};

TEST_F(shipsArchive, AShipReloadsAtItsSavedPlaceOnOneSliderWithItsTurrets) {
    for (const shipCase& c : shipCases()) {
        SCOPED_TRACE(c.type);
        auto* s = make<::ship>(red, c.type, objpos(14, 0, 10));
        ASSERT_NE(s, nullptr);
        s->update();
        frames(2);
        const std::vector<unsigned char> bytes = save(s, {neutral, red, blue, green});
        std::string error;
        auto* back = dynamic_cast<::ship*>(load(bytes, &error));
        ASSERT_NE(back, nullptr) << error;
        EXPECT_EQ(back->objType, c.type);
        EXPECT_FLOAT_EQ(back->position.x, s->position.x);
        EXPECT_FLOAT_EQ(back->position.y, s->position.y);
        EXPECT_FLOAT_EQ(back->position.z, s->position.z);
        EXPECT_EQ(back->standWord, ::ship::kStandWord);
        // One slider, the model under it.
        ASSERT_NE(back->getNode(), nullptr);
        EXPECT_EQ(back->getNode()->getNodeType(), OX_NODE_TYPE_SLIDER);
        ASSERT_NE(back->getNode()->getFirstChild(), nullptr);
        EXPECT_NE(back->getNode()->getFirstChild()->getNodeType(), OX_NODE_TYPE_SLIDER);
        const std::vector<turret*> turrets = turretsOf(back);
        ASSERT_EQ(turrets.size(), c.turrets.size());
        for (size_t i = 0; i < turrets.size(); ++i) {
            EXPECT_EQ(turrets[i]->getTurretNode(), back->findUnder(c.turrets[i].first));
            EXPECT_FLOAT_EQ(turrets[i]->turretMin, c.turrets[i].second.first);
        }
        EXPECT_EQ(save(back, lastRead), bytes);
        theObjectHandler->deleteObject(s);
    }
}

TEST_F(shipsArchive, TheLauncherIndexSurvivesSavingAndABadOneFailsTheLoad) {
    auto* m = make<missShip>(red, missShip::kType, objpos(14, 0, 10));
    ASSERT_NE(m, nullptr);
    m->update();
    m->nextIndex = 3;
    auto* back = dynamic_cast<missShip*>(load(save(m, {neutral, red, blue, green})));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nextIndex, 3);
    ASSERT_EQ(back->launchers.count, 4);
    EXPECT_EQ(back->nextLauncher(), back->launchers[3]);
    EXPECT_EQ(back->nextLauncher(), back->launchers[0]);
    // A saved index outside the cycle is refused.
    m->nextIndex = 7;
    std::string error;
    EXPECT_EQ(load(save(m, {neutral, red, blue, green}), &error), nullptr);
    EXPECT_NE(error.find("launcher index"), std::string::npos) << error;
    m->nextIndex = 0;
}

} // namespace
