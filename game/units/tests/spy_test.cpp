// The spy on its generated body and the shipped values: who sees a hidden spy, the owner's pulse,
// the infection from the order to the virus (and a target that goes), and the virus's thirty
// seconds, also across a save and a reload; what it sees reported to its owner's recon manager.
#include "units/combatrobot.h"
#include "units/spyvirus.h"
#include "units/tests/unitworld.h"

#include "ai/aimanagers.h"
#include "players/orders.h"
#include "tests/support/reconsightings.h"
#include "world/building.h"
#include "world/cloak.h"
#include "world/tests/testbuilding.h"

#include "oxnode.h"

#include <functional>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// A building whose update runs the companions' step (the virus's tick) as the game's do.
class infectable : public jxtest::testBuilding {
  public:
    using testBuilding::testBuilding;
    int update() override {
        game_object::update();
        return testBuilding::update();
    }
};

class spies : public unitWorld {
  protected:
    infectable* house(objpos at = objpos(20, 0, 20)) {
        auto* b = new infectable(kFactory, at, blue);
        b->health = b->getMaxHealth();
        return b;
    }
    spy* makeSpy(player* owner, objpos at = objpos(10, 0, 10)) {
        auto* s = make<spy>(owner, spy::kType, at);
        EXPECT_NE(s, nullptr);
        if (s)
            s->update();
        return s;
    }
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    // Game time runs on by whole frames until the milliseconds have passed.
    void runFor(int64_t ms) {
        const int64_t until = gameClock.getTime() + ms;
        while (gameClock.getTime() < until)
            frame();
    }
};

TEST_F(spies, AHiddenSpyIsSeenByItsOwnerAloneAndByNobodyAboard) {
    struct Case {
        const char* who;
        int owner; // 0 neutral, 1 local (red), 2 another player (blue)
        bool hidden;
        bool aboard;   // its cargo mark names the carrier (its carrier handle is cleared)
        bool boarding; // on its way in: only its carrier handle names the carrier
        bool shown;
    } cases[] = {
        {"local, hidden", 1, true, false, false, true},
        {"other, hidden", 2, true, false, false, false},
        {"neutral, hidden", 0, true, false, false, true},
        {"other, seen", 2, false, false, false, true},
        {"local, aboard", 1, false, true, false, false},
        {"other, aboard", 2, false, true, false, false},
        {"other, on its way to board", 2, false, false, true, true},
    };
    commandObj* carrier = make(red, 15, objpos(30, 0, 30));
    ASSERT_NE(carrier, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        player* owner = c.owner == 0 ? neutral : c.owner == 1 ? red : blue;
        spy* s = makeSpy(owner);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->cloakRecord, nullptr);
        frames(2);
        s->cloakRecord->cloaked = c.hidden;
        // Last seen long ago: more than 3 s of game time.
        const int32_t handle = s->handleRecord.handle;
        runFor(3100);
        ASSERT_EQ(obj_index_list::getObject(handle), s) << "the spy lives";
        ASSERT_NE(s->getNode(), nullptr);
        s->cloakRecord->cloaked = c.hidden;
        s->spyShownTime = c.hidden ? gameClock.getTime() - 3100 : gameClock.getTime();
        s->inCargo = c.aboard ? carrier->handleRecord.handle : 0;
        s->carrierHandle = c.boarding ? carrier->handleRecord.handle : 0;
        s->update();
        EXPECT_EQ(s->isHidden(), !c.shown);
        EXPECT_EQ(s->getNode()->getOption(OX_NODE_HIDDEN), !c.shown);
        s->inCargo = s->carrierHandle = 0;
        theObjectHandler->deleteObject(s);
    }
}

TEST_F(spies, TheOwnersPulseRunsFromThreeTenthsToFullAndBackInTwoSeconds) {
    const struct {
        float seconds;
        float alpha;
    } cases[] = {{0.0f, 0.3f},  {0.5f, 0.65f}, {1.0f, 1.0f},
                 {1.5f, 0.65f}, {2.0f, 0.3f},  {3.25f, 0.825f}};
    for (const auto& c : cases)
        EXPECT_NEAR(spy::pulseAlpha(c.seconds), c.alpha, 1e-5f) << c.seconds;
}

TEST_F(spies, AnInfectionBeamsForTheTargetsHealthThenLeavesAThirtySecondVirus) {
    auto* target = house();
    ASSERT_NE(target, nullptr);
    spy* s = makeSpy(red, objpos(14, 0, 20));
    ASSERT_NE(s, nullptr);
    s->orders.add(orderPacket(ORDER_INFECT, target->handleRecord.handle), 0);
    ASSERT_TRUE(runUntil([&] { return s->state == GS_INFECT; }, 300));
    const int64_t began = s->infectStart;
    EXPECT_EQ(s->getSequence(), 3);
    // The beam shows while it plays.
    frame();
    ASSERT_NE(s->beam, nullptr);
    EXPECT_FALSE(s->beam->getOption(OX_NODE_HIDDEN));
    const int64_t needed = int64_t(target->maxHealth * 10.0f);
    ASSERT_TRUE(runUntil([&] { return target->spyVirus != nullptr; }, int(needed / 66) + 10));
    const int64_t took = gameClock.getTime() - began;
    EXPECT_GT(took, needed);
    EXPECT_LE(took, needed + 2 * 66);
    EXPECT_EQ(s->pendingState == GS_STAND || s->state == GS_STAND, true);
    EXPECT_EQ(target->spyVirus->handle, target->handleRecord.handle);
    EXPECT_EQ(target->spyVirus->model, nullptr);
    // The virus marks the building's model while it lasts.
    frame();
    EXPECT_TRUE(target->getNode()->getOption(OX_NODE_HIGHLIGHT));
    EXPECT_NE(target->orders.flags & orderList::locked, 0);
}

TEST_F(spies, ATargetThatGoesEndsTheInfectionWithoutAVirus) {
    auto* target = house();
    ASSERT_NE(target, nullptr);
    spy* s = makeSpy(red, objpos(14, 0, 20));
    s->orders.add(orderPacket(ORDER_INFECT, target->handleRecord.handle), 0);
    ASSERT_TRUE(runUntil([&] { return s->state == GS_INFECT; }, 300));
    const int32_t handle = target->handleRecord.handle;
    theObjectHandler->deleteObject(target);
    frames(2);
    EXPECT_EQ(s->state, GS_STAND);
    EXPECT_EQ(s->orders.head, nullptr);
    EXPECT_EQ(obj_index_list::getObject(handle), nullptr);
}

TEST_F(spies, AThirtySecondVirusCuresItsBuildingOnTimeAcrossASaveAndAReload) {
    auto* target = house();
    ASSERT_NE(target, nullptr);
    const int64_t start = gameClock.getTime();
    target->infect(spy::kVirusSeconds);
    ASSERT_NE(target->spyVirus, nullptr);
    runFor(10000);
    // The virus saved after ten seconds and loaded back in place of the running one.
    poCArchive out;
    out.openMemory();
    poCPersistence* virus = target->spyVirus;
    out.serialize(virus, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    poCPersistence* read = nullptr;
    in.serialize(read, true);
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close());
    auto* copy = dynamic_cast<SpyVirus*>(read);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->handle, target->handleRecord.handle);
    delete target->spyVirus;
    target->spyVirus = copy;
    ASSERT_TRUE(runUntil([&] { return target->spyVirus == nullptr; }, 400));
    const int64_t lasted = gameClock.getTime() - start;
    EXPECT_GE(lasted, 30000);
    EXPECT_LE(lasted, 30000 + 2 * 66);
    // Cured: the queue free, the mark gone.
    EXPECT_EQ(target->orders.flags & orderList::locked, 0);
    EXPECT_FALSE(target->getNode()->getOption(OX_NODE_HIGHLIGHT));
}

TEST_F(spies, AVirusWhoseBuildingIsGoneDoesNothing) {
    SpyVirus lost(30, 987654);
    lost.update();
    SpyVirus none;
    none.update();
    EXPECT_EQ(none.handle, -1);
}

TEST_F(spies, ASpyReportsWhatItSeesToItsOwnersReconManagerEveryFrame) {
    const struct {
        const char* name;
        bool boltOns;
        bool recon;
    } cases[] = {
        {"an owner with a recon manager", true, true},
        {"an owner whose managers have no recon manager", true, false},
        {"an owner without managers", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aiBoltOnManagerManager boltOns;
        blue->setBoltOns(c.boltOns ? &boltOns : nullptr);
        aiReconManager* recon = c.recon ? jxtest::giveRecon(blue) : nullptr;
        spy* s = makeSpy(blue, objpos(40, 0, 40));
        ASSERT_NE(s, nullptr);
        commandObj* seen = make(red, 15, objpos(42, 0, 40));
        ASSERT_NE(seen, nullptr);
        frames(3);
        if (recon) {
            // Seen in the last frame: the spy reports as it goes, not once.
            oxCList<reconDataStruct*>& found =
                recon->findSightings(seen->position, 1.0f, false, false);
            ASSERT_EQ(found.count, 1);
            EXPECT_EQ(found[0]->handle, seen->handleRecord.handle);
            EXPECT_EQ(found[0]->seenAt, uint32_t(gameClock.getTime()));
            jxtest::clearSightings(recon);
        } else if (c.boltOns) {
            EXPECT_EQ(boltOns.getReconManager(), nullptr);
        }
        theObjectHandler->deleteObject(seen);
        theObjectHandler->deleteObject(s);
        blue->setBoltOns(nullptr);
    }
}

} // namespace
