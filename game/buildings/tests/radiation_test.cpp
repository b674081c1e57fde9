// The radiation companion: who loses health while it lasts, and its end.
#include "buildings/objeffects.h"
#include "buildings/tests/classworld.h"
#include "shell/gametime.h"
#include "tests/support/gameclock.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include "oxlockstep.h"

namespace {

using radiationWorld = jxtest::classWorld;

TEST_F(radiationWorld, TheUnitAndEnemyUnitsWithinTenLoseATenthAFrameUntilItsTimeIsUp) {
    jxtest::fixedStepGameClock();
    plainModels({10, 48});
    // The hot unit stands at (20, 20), so the enemy at x 27 is 7 away and inside the radius, while
    // the one at z 31 is 11 away and just outside.
    auto* hot = unit(human, 10, objpos(20, 0, 20));
    auto* enemy = unit(computer, 10, objpos(27, 0, 20));
    auto* farEnemy = unit(computer, 10, objpos(20, 0, 31));
    auto* friendly = unit(human, 10, objpos(21, 0, 20));
    auto* wild = unit(neutral, 10, objpos(20, 0, 22));
    // About 3.5 from the hot unit and owned by the enemy, so only its being a building can spare
    // it.
    auto* enemyHouse = make(48, objpos(22.5f, 0, 22.5f), computer);
    // Read before irradiate() so that the elapsed time checked below covers the whole duration.
    const int64_t start = gameClock.getTime();
    hot->irradiate();
    radiation* r = hot->getRadiation();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->unitHandle, hot->handleRecord.handle);
    const struct {
        game_object* object;
        float loss; // after three frames
    } cases[] = {{hot, 0.3f},      {enemy, 0.3f}, {farEnemy, 0.0f},
                 {friendly, 0.0f}, {wild, 0.0f},  {enemyHouse, 0.0f}};
    std::vector<float> before;
    for (const auto& c : cases)
        before.push_back(c.object->health);
    // The clock is not stepped between these calls, so each one counts as a frame with time left:
    // 3 x 0.1 gives the expected 0.3.
    for (int i = 0; i < 3; ++i)
        updateRadiation(r);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(before[i] - cases[i].object->health, cases[i].loss, 1e-4f) << i;
    // The tick that finds the time up ends it without harm.
    for (int i = 0; i < 100000 && r->duration.getRemaining() > 0; ++i)
        jxtest::stepGameClock(1);
    EXPECT_GE(gameClock.getTime() - start, radiation::kDuration);
    ASSERT_EQ(hot->getRadiation(), r) << "only its own tick ends it";
    const float health = hot->health;
    // The unit drops its radiation here, so r is not used afterwards.
    updateRadiation(r);
    EXPECT_EQ(hot->getRadiation(), nullptr);
    EXPECT_EQ(hot->health, health);
}

} // namespace
