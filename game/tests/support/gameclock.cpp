/*
 * Sets a clock by writing a saved clock's state into a memory archive and letting the clock load
 * it, and runs the game clock in counted fixed steps instead of real time.
 */
#include "tests/support/gameclock.h"

#include "neterror.h"
#include "poArchive.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/timers.h"

#include <gtest/gtest.h>

#include <vector>

namespace jxtest {

void setGameClock(int64_t now, int64_t frame) {
    setClock(gameClock, now, frame);
}

void setClock(tiCGameTime& clock, int64_t now, int64_t frame) {
    poCArchive out;
    out.openMemory();
    bool refreshed = true;
    int64_t unused[3] = {};
    bool flag = false;
    int32_t count = 1;
    unsigned char raw[26] = {};
    // The archive is read back by position, so the order and types of these writes must match what
    // the clock's serialize reads.
    out.serialize(refreshed, false);
    for (int64_t& v : unused)
        out.serialize(v, false);
    out.serialize(flag, false);
    out.serialize(count, false);
    out.serialize(frame, false);
    out.serialize(now, false);
    out.serialize(raw, 1, sizeof raw, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    clock.serialize(in, true);
    ASSERT_TRUE(in.close());
    ASSERT_EQ(clock.getFrameTime(), frame);
}

void fixedStepGameClock() {
    GAME_STATE = GAME_RUNNING;
    // Set before init and update, since the clocks read this switch to choose the fixed step.
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    gameClock.update(false);
    tiCCountdownTimerEA::setTimeBase(1);
}

void stepGameClock(int n) {
    // On the fixed step, n = 3 advances the clock by 3 x 66 = 198 ms.
    for (int i = 0; i < n; ++i)
        gameClock.update(false);
}

} // namespace jxtest
