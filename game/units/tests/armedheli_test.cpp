// The armed helicopters: the scout's guns every second tick whatever its reload, the wasp's
// paired shots, its recharge at 4 a second of game time (and at once when already full), its
// engine tilt after a load, the attack helicopter's rearming trip, and the saved values a load
// refuses.
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "units/attaheli.h"
#include "units/combatrobot.h"
#include "units/scoutheli.h"
#include "units/tests/unitworld.h"
#include "units/wasp.h"

#include "world/combat.h"
#include "world/shot.h"

#include "oxspinner.h"

#include <cmath>
#include <limits>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// The shots the live list holds.
int countShots() {
    int n = 0;
    // Walks the list of live objects up to its end entry and tells shots from units by their
    // class, so shots of every weapon and owner count.
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (dynamic_cast<shot*>(e->object))
            ++n;
    return n;
}

class armedCopters : public unitWorld {
  protected:
    void SetUp() override {
        // The base sets up first, so the equal frame times written after it are the ones that
        // stay. Equal frames make the tick counts and the recharge sums below repeatable.
        unitWorld::SetUp();
        for (int64_t& t : frameTimes)
            t = 33;
    }
    // A helicopter at cruise height, standing.
    template <class T> T* flying(int32_t type, const objpos& at) {
        auto* h = make<T>(red, type, at);
        EXPECT_NE(h, nullptr);
        EXPECT_NE(h->getNode(), nullptr) << "made";
        // Landed and altitude are set by hand to skip the take-off, and one frame then lets the
        // helicopter settle in the air. The node is checked on both sides of that frame to show
        // which step lost it.
        h->landed = false;
        h->altitude = h->cruiseHeight;
        frame();
        EXPECT_NE(h->getNode(), nullptr) << "after a frame";
        return h;
    }
};

TEST_F(armedCopters, TheScoutFiresEverySecondTickFromItsTwoGunsInTurn) {
    auto* h = flying<scoutheli>(scoutheli::kType, objpos(20, 0, 20));
    // An enemy straight ahead (heading 0 is +z), in range.
    commandObj* target = make(blue, 10, objpos(20, 0, 26));
    ASSERT_NE(target, nullptr);
    // Turned to face the target from the start, so few ticks go into turning before the first
    // shot.
    h->getNode()->setRotation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
    // More than the run can use: a shot every second tick spends at most 20 in 40 ticks.
    h->ammo[0] = 100;
    h->combat->setOrderedTarget(target);
    h->setState(GS_ATTACK, __FILE__, __LINE__);
    int firstFire = -1;
    std::vector<int> fires;
    for (int tick = 0; tick < 40; ++tick) {
        // A change of the counter within one frame marks that tick as a firing tick.
        const int before = h->shotCounter;
        frame();
        if (h->shotCounter != before) {
            fires.push_back(tick);
            if (firstFire < 0)
                firstFire = tick;
        }
    }
    // Of the roughly 20 shots possible, half are demanded, which leaves room for the ticks before
    // the first one. It also keeps the loop below from passing on an empty list.
    ASSERT_GE(fires.size(), 10u);
    // Once facing, one shot every second tick: GS_ATTACK, GS_FIRE, GS_ATTACK, ...
    for (size_t i = 1; i < fires.size(); ++i)
        EXPECT_EQ(fires[i] - fires[i - 1], 2) << i;
    // Each firing tick costs one round, whichever gun it came from.
    EXPECT_EQ(h->ammo[0], 100 - int(fires.size()));
}

TEST_F(armedCopters, ARocketOfAToughRobotHurtsAHelicopterByItsAirModifier) {
    // This is the shared table entry, so the modifier set in the loop applies to every rocket of
    // the type, not just to this robot's.
    objectInfo* rocket = objectInfoTable[objectInfo::getDefaultWeaponOf(tough::kType)];
    ASSERT_NE(rocket, nullptr);
    for (float modifier : {1.0f, 1.6f}) {
        SCOPED_TRACE(modifier);
        rocket->setShotAirUnitDamageModifier(modifier, 0);
        auto* h = flying<scoutheli>(scoutheli::kType, objpos(20, 0, 26));
        auto* t = make<tough>(blue, tough::kType, objpos(20, 0, 20));
        ASSERT_NE(t, nullptr);
        t->combat->setOrderedTarget(h);
        t->setState(GS_ATTACK, __FILE__, __LINE__);
        // The loop ends at the first loss of health, so only one hit is measured, and 300 ticks
        // bound the wait if none lands.
        float before = h->health, drop = 0.0f;
        for (int tick = 0; tick < 300 && drop == 0.0f; ++tick) {
            frame();
            drop = before - h->health;
        }
        // One rocket's damage, scaled by the air modifier (and the campaign's difficulty for a
        // computer player's shooter).
        EXPECT_NEAR(drop, rocket->getDamage(0) * campaignDifficultyFactor(t) * modifier, 1e-3f);
        // Both are removed, with two frames for it to take effect, so that the next modifier meets
        // a fresh pair on the same places.
        t->kill(0);
        h->kill(0);
        frames(2);
    }
}

TEST_F(armedCopters, AWaspOfUnlimitedShotsNeverGoesToRecharge) {
    // As shipped.
    ASSERT_LT(wasp::maxCharge(), 0.0f);
    auto* h = flying<wasp>(wasp::kType, objpos(20, 0, 20));
    // The guard point, 10 straight ahead, gives the guns something to aim at without an enemy.
    h->combat->setGuardPointFrom(objpos(20, 0, 30));
    const int before = countShots();
    for (int i = 0; i < 3; ++i)
        h->fire();
    // Three calls with two guns each make six shots.
    EXPECT_EQ(countShots(), before + 6);
    EXPECT_FLOAT_EQ(h->charge, wasp::maxCharge());
    // The state is written directly and stand() called by hand, so its decision about recharging
    // is tested without a frame.
    h->state = GS_STAND;
    h->stand();
    EXPECT_EQ(h->orders.head, nullptr);
}

TEST_F(armedCopters, TheWaspFiresBothGunsAndSpendsOneCharge) {
    // Set before the wasp is made, so that it starts with a limited charge.
    objectInfoTable[wasp::kBulletType]->setNumShots(20, 0);
    auto* h = flying<wasp>(wasp::kType, objpos(20, 0, 20));
    h->ammo[0] = 10;
    h->charge = 10.0f;
    h->combat->setGuardPointFrom(objpos(20, 0, 30));
    const int before = countShots();
    h->fire();
    EXPECT_EQ(countShots(), before + 2);
    // Two shots left the guns, but the charge fell by one, from 10 to 9: it counts salvos, not
    // bullets.
    EXPECT_FLOAT_EQ(h->charge, 9.0f);
    EXPECT_EQ(h->pendingState, GS_ATTACK);
    // Its last charge: it stands and queues its recharge.
    h->ammo[0] = 1;
    // Only the ammo was lowered to 1; the charge is still 9. So it is the spent ammo that sends
    // the wasp to recharge.
    h->fire();
    EXPECT_EQ(h->pendingState, GS_STAND);
    ASSERT_NE(h->orders.head, nullptr);
    EXPECT_EQ(h->orders.head->packet.type, ORDER_RECHARGE);
}

TEST_F(armedCopters, TheWaspRechargesFourASecondOfGameTimeThenStands) {
    // The shipped wasp shoots without limit (-1 shots): a charge of 20 is this case's own.
    objectInfoTable[wasp::kBulletType]->setNumShots(20, 0);
    auto* h = flying<wasp>(wasp::kType, objpos(20, 0, 20));
    // The full charge follows the bullet's number of shots, 20 here.
    const float full = wasp::maxCharge();
    ASSERT_FLOAT_EQ(full, 20.0f);
    h->charge = 1.0f;
    h->ammo[0] = 1;
    // Standing with less than its charge, it orders its own recharge.
    frames(3);
    ASSERT_EQ(h->state, GS_RECHARGE);
    // Read only now, because charging may already have begun within the three frames above.
    const float start = h->charge;
    const int64_t startTime = gameClock.getTime();
    frames(10);
    // Taken from the game clock, not from a count of frames. Ten frames of 33 ms are 0.33 s, which
    // adds 1.32 to the charge.
    const float seconds = float(gameClock.getTime() - startTime) * 0.001f;
    EXPECT_NEAR(h->charge, start + 4.0f * seconds, 1e-3f);
    // The ammo is the charge with its fraction cut off: a charge of 2.32 gives 2 shots.
    EXPECT_EQ(h->ammo[0], int32_t(h->charge));
    // From 1 to 20 at 4 a second takes 4.75 s, about 144 frames of 33 ms, so 2000 is only a bound
    // against a recharge that never ends.
    for (int i = 0; i < 2000 && h->state == GS_RECHARGE; ++i)
        frame();
    EXPECT_EQ(h->state, GS_STAND);
    EXPECT_FLOAT_EQ(h->charge, full);
    EXPECT_EQ(h->ammo[0], int32_t(full));
    EXPECT_EQ(h->orders.head, nullptr);
}

TEST_F(armedCopters, AFullWaspGivenARechargeStandsAtOnce) {
    objectInfoTable[wasp::kBulletType]->setNumShots(20, 0);
    auto* h = flying<wasp>(wasp::kType, objpos(20, 0, 20));
    // A new wasp starts full, so the order below has nothing to add.
    ASSERT_FLOAT_EQ(h->charge, wasp::maxCharge());
    h->orders.add(orderPacket(ORDER_RECHARGE, 0), 0);
    frames(3);
    EXPECT_EQ(h->state, GS_STAND);
    // The order has to leave the queue as well, or the wasp would take it up again.
    EXPECT_EQ(h->orders.head, nullptr);
}

TEST_F(armedCopters, AHumansAttackHelicopterOutOfMissilesFliesToRearmAndBackAComputersDoesNot) {
    for (player* owner : {red, blue}) {
        SCOPED_TRACE(owner == red ? "human" : "computer");
        // Each owner gets a hangar on its own side of the map, near its helicopter.
        commandObj* hangar = make(owner, kAirHanger, objpos(owner == red ? 8 : 50, 0, 8));
        ASSERT_NE(hangar, nullptr);
        auto* h = make<attaheli>(owner, attaheli::kType, objpos(owner == red ? 20 : 44, 0, 30));
        ASSERT_NE(h, nullptr);
        h->ammo[0] = 0;
        // Set directly so that stand() runs at once and the queue is read before any frame acts on
        // it.
        h->state = GS_STAND;
        h->stand();
        std::vector<int32_t> queue;
        // The queue is copied as types in order, so one comparison checks content, order and
        // length. The human's has the trip and then the move back, the computer's the trip alone.
        for (order* o = h->orders.head; o; o = o->next)
            queue.push_back(o->packet.type);
        if (owner == red)
            EXPECT_EQ(queue, (std::vector<int32_t>{ORDER_RELOAD, ORDER_MOVE}));
        else
            EXPECT_EQ(queue, (std::vector<int32_t>{ORDER_RELOAD}));
        // The first value in the reload order is the handle of the building to fly to, here the
        // owner's own hangar.
        EXPECT_EQ(h->orders.head->packet.getInt(0), hangar->handleRecord.handle);
    }
    // Without a hangar or a service building it just stands.
    auto* alone = make<attaheli>(green, attaheli::kType, objpos(20, 0, 50));
    // Green owns no hangar, and those of red and blue still stand, so the empty queue also shows
    // that another player's hangar is not used.
    alone->ammo[0] = 0;
    alone->state = GS_STAND;
    alone->stand();
    EXPECT_EQ(alone->orders.head, nullptr);
}

class armedCopterArchive : public archiveWorld {};

TEST_F(armedCopterArchive, ALoadedWaspTiltsItsEngineForwardAgain) {
    auto* h = make<wasp>(red, wasp::kType, objpos(20, 0, 20));
    ASSERT_NE(h, nullptr);
    // A value with a fraction, neither empty nor full, so a default or a rounded charge would show
    // after the load.
    h->charge = 3.5f;
    const std::vector<unsigned char> bytes = save(h, {neutral, red, blue, green});
    auto* back = dynamic_cast<wasp*>(load(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->engineForward);
    EXPECT_FLOAT_EQ(back->charge, 3.5f);
    // The engine's node has to be a spinner again after the load. It plays once from 0 to -90
    // degrees, so the forward tilt is the negative direction.
    auto* engine = dynamic_cast<oxCSpinner*>(back->engineNode);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_FLOAT_EQ(engine->getMinAngle(), 0.0f);
    EXPECT_FLOAT_EQ(engine->getMaxAngle(), -90.0f);
}

TEST_F(armedCopterArchive, ALoadRefusesHeightsChargesAndSalvoIndicesThatCannotBe) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case makes one value impossible in an otherwise good helicopter and names a piece of
    // the error expected. The cruise height equal to the clearance shows that it must lie above
    // it, and the indices 4 and -1 are the first values outside 0 to 3.
    const struct {
        const char* what;
        int32_t type;
        std::function<void(heli*)> spoil;
        const char* error;
    } cases[] = {
        {"a height no number", attaheli::kType, [nan](heli* h) { h->altitude = nan; },
         "not a number"},
        {"a cruise height below the clearance", attaheli::kType,
         [](heli* h) { h->cruiseHeight = 0.4f; }, "cruise height"},
        {"a cruise height at the clearance", scoutheli::kType,
         [](heli* h) { h->cruiseHeight = h->groundClearance; }, "cruise height"},
        {"a salvo index of 4", attaheli::kType,
         [](heli* h) { static_cast<attaheli*>(h)->salvoIndex = 4; }, "salvo index"},
        {"a salvo index of -1", attaheli::kType,
         [](heli* h) { static_cast<attaheli*>(h)->salvoIndex = -1; }, "salvo index"},
        {"a charge no number", wasp::kType,
         [](heli* h) { static_cast<wasp*>(h)->charge = std::numeric_limits<float>::infinity(); },
         "charge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* h = dynamic_cast<heli*>(make(red, c.type, objpos(20, 0, 20)));
        ASSERT_NE(h, nullptr);
        // The value is spoiled in the live object and saved as it is, so the refusal has to come
        // from the loading side.
        c.spoil(h);
        const std::vector<unsigned char> bytes = save(h, {neutral, red, blue, green});
        std::string error;
        EXPECT_EQ(load(bytes, &error), nullptr);
        // Checking the text as well shows that the load failed for the value spoiled and not for
        // some other reason.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Deleted at once, since every case makes its helicopter on the same place.
        theObjectHandler->deleteObject(h);
    }
}

} // namespace
