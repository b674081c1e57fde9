// The economy buildings: the mine's payments counted in updates, the store's credit maximum, the
// refinery's working state, the plain service buildings and their saved forms.
#include "buildings/convert2.h"
#include "buildings/mine1.h"
#include "buildings/mine2.h"
#include "buildings/refinery.h"
#include "buildings/repairbay.h"
#include "buildings/store1.h"
#include "buildings/tests/classworld.h"

#include "oxlockstep.h"

namespace {

// Each test puts its buildings up for the human side, steps them with update() or run(), and reads
// the outcome from the player's credits or from the building's own state and countdown. Payments
// are checked on the exact update they fall due, so the update hidden in workingMine() counts in
// every sum. The credit maximum is set by hand wherever it could cut a payment or where it is
// itself the result.
class economy : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        plainModels({store1::kType, converter2::kType, repairbay::kType, mine2::kType});
    }
    mine1* workingMine() {
        mine1* m = build<mine1>(human, objpos(20.5f, 0, 20.5f));
        m->update();
        return m;
    }
};

TEST_F(economy, AMinePaysItsAmountEveryRateUpdatesWhileItWorks) {
    human->credits.max = 1e6f;
    human->setCredits(0);
    mine1* m = workingMine();
    const int32_t rate = int32_t(m->info->getExtractionRate());
    const float amount = float(m->info->getExtractionAmount());
    // A rate of at least two keeps the rate - 2 updates below from going negative. With a rate of
    // 100, workingMine() makes update 1, the next 98 pay nothing, and the 100th pays.
    ASSERT_GT(rate, 1);
    ASSERT_GT(amount, 0.0f);
    // The first update took the pending state; the countdown ran once already.
    run(m, rate - 2);
    EXPECT_EQ(human->credits.amount, 0.0f);
    run(m, 1);
    EXPECT_EQ(human->credits.amount, amount);
    EXPECT_EQ(human->credits.gained, amount);
    run(m, 2 * rate);
    EXPECT_EQ(human->credits.amount, 3.0f * amount);
    // Not while being built.
    m->state = GS_BUILD;
    m->health = 0.0f;
    run(m, 3 * rate);
    EXPECT_EQ(human->credits.amount, 3.0f * amount);
}

TEST_F(economy, AMineAtTheMaximumPaysNothingMoreAndARateOfNothingPaysEveryUpdate) {
    human->credits.max = 50.0f;
    human->setCredits(50);
    mine1* m = workingMine();
    const int32_t rate = int32_t(m->info->getExtractionRate());
    run(m, 2 * rate);
    EXPECT_EQ(human->credits.amount, 50.0f);
    // The countdown goes on although nothing is paid. With a rate of 100 this is update 201: a
    // round ended on the 200th, and one more step leaves 99.
    EXPECT_EQ(m->countdown, rate - 1);

    human->credits.max = 1e6f;
    const uint32_t savedRate = m->info->getExtractionRate();
    m->info->setExtractionRate(0);
    // Clears what is left of the old round, so that the first of the three updates pays already.
    m->countdown = 0;
    const float amount = float(m->info->getExtractionAmount());
    run(m, 3);
    EXPECT_EQ(human->credits.amount, 50.0f + 3.0f * amount);
    m->info->setExtractionRate(savedRate);
}

TEST_F(economy, TheMinesKeepTheirCountdownsInTheSavedGame) {
    mine1* m = workingMine();
    // 17 and 42 differ from each other and from the starting 100, so a countdown that was reset or
    // swapped by the load would show.
    m->countdown = 17;
    mine2* second = build<mine2>(human, objpos(30.5f, 0, 20.5f));
    EXPECT_EQ(second->countdown, 100);
    second->countdown = 42;
    mine1* loaded = reload<mine1>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->countdown, 17);
    EXPECT_EQ(findLive<mine2>()->countdown, 42);
}

TEST_F(economy, ACompletedStoreHoldsItsStorageUntilItIsDestroyed) {
    tuning.maxStorage(store1::kType, 5000);
    human->credits.max = 1000.0f;
    store1* done = build<store1>(human, objpos(20.5f, 0, 20.5f));
    done->onBuilt();
    EXPECT_EQ(human->credits.max, 6000.0f);
    done->kill(0);
    EXPECT_EQ(human->credits.max, 1000.0f);
    // One destroyed while still being built never counted.
    store1* building = build<store1>(human, objpos(30.5f, 0, 20.5f));
    // onBuilt() was not called here, so kill() must not take off 5000 that were never added.
    building->state = GS_BUILD;
    building->kill(0);
    EXPECT_EQ(human->credits.max, 1000.0f);
}

TEST_F(economy, ThePlainBuildingsWorkDieAndShowTheirConstruction) {
    const struct {
        const char* what;
        building* b;
    } cases[] = {
        {"refinery", build<refinery>(human, objpos(10.5f, 0, 10.5f))},
        {"store", build<store1>(human, objpos(20.5f, 0, 10.5f))},
        {"converter", build<converter2>(human, objpos(30.5f, 0, 10.5f))},
        {"repair bay", build<repairbay>(human, objpos(40.5f, 0, 10.5f))},
        {"second mine", build<mine2>(human, objpos(50.5f, 0, 10.5f))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.b->update();
        EXPECT_EQ(c.b->state, GS_WORK);
        EXPECT_TRUE(c.b->isOperational());
        c.b->state = GS_BUILD;
        c.b->health = 0.0f;
        c.b->update();
        EXPECT_NE(c.b->constructionEffect, nullptr);
        // Dying only sets the next state: GS_DESTROYED is pending after this update, not yet
        // current.
        c.b->state = GS_DYING;
        c.b->update();
        EXPECT_EQ(c.b->pendingState, GS_DESTROYED);
    }
}

} // namespace
