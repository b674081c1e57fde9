// The cursor sprite animator: the frame sequences of its five modes, the delay, and its fields in
// an archive (a saved frame outside its sequence refused).
#include "ingame/animator.h"
#include "poArchive.h"

#include <gtest/gtest.h>

#include <vector>

#include "oxlockstep.h"

namespace {

// Sets the fields of an animator by hand, steps it with update() and compares the frame it stands
// on after each step, then sends one through an in-memory poCArchive and back. The stepping starts
// from whatever the object holds, so a second call goes on where the first stopped. The starting
// frame is not in the result, as the frame is read after the update.
std::vector<int32_t> frames(animator& a, int updates) {
    std::vector<int32_t> out;
    for (int i = 0; i < updates; ++i) {
        a.update();
        out.push_back(a.frame);
    }
    return out;
}

TEST(cursorAnimator, EachModeStepsThroughItsFrames) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t start;
        bool forward;
        std::vector<int32_t> expected;
        bool finished;
    } cases[] = {
        {"loop", animator::kLoop, 0, true, {1, 2, 3, 0, 1, 2}, false},
        {"once", animator::kOnce, 0, true, {1, 2, 3, 3, 3, 3}, true},
        {"ping-pong", animator::kPingPong, 0, true, {1, 2, 3, 2, 1, 0, 1}, false},
        {"loop backwards", animator::kLoopBackwards, 3, false, {2, 1, 0, 3, 2}, false},
        {"once backwards", animator::kOnceBackwards, 3, false, {2, 1, 0, 0, 0}, true},
        {"no mode", 7, 2, true, {2, 2, 2}, false},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps the direction and the finished flag of one mode out of
        // the next.
        animator a;
        // With no delay every update is a step, so the expected lists hold one frame per update.
        // Ping-pong shows its end frames once per turn: 2, 3, 2 and 1, 0, 1.
        a.delay = 0;
        a.lastFrame = 3;
        a.mode = c.mode;
        a.frame = c.start;
        a.forward = c.forward;
        EXPECT_EQ(frames(a, int(c.expected.size())), c.expected) << c.what;
        EXPECT_EQ(a.finished, c.finished) << c.what;
    }
}

TEST(cursorAnimator, ADelayOfThreeStepsOnEveryThirdUpdate) {
    animator a;
    a.lastFrame = 3;
    a.delay = 3;
    // Updates 1 and 2 hold frame 0, the third steps to 1, the sixth to 2, and the seventh holds 2.
    EXPECT_EQ(frames(a, 7), (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2}));
    // The start values; init brings them back.
    animator fresh;
    EXPECT_TRUE(fresh.forward);
    EXPECT_EQ(fresh.delay, 1);
    EXPECT_EQ(fresh.mode, animator::kLoop);
    // Set by hand, because the loop mode does not finish; the frame stands at 2 here, so init has
    // something to reset.
    a.finished = true;
    a.init();
    EXPECT_EQ(a.frame, 0);
    EXPECT_EQ(a.delay, 1);
    EXPECT_FALSE(a.finished);
}

TEST(cursorAnimator, ItsFieldsGoThroughAnArchiveAndAFrameOutsideItsSequenceIsRefused) {
    animator saved;
    saved.mode = animator::kPingPong;
    saved.lastFrame = 5;
    saved.frame = 4;
    saved.forward = false;
    saved.delay = 2;
    saved.delayCount = 1;
    saved.ownerCountdown = 9;
    saved.ownerValue = 3;
    saved.reserved1 = 77;
    saved.finished = true;
    poCArchive out;
    out.openMemory();
    // The flag gives the direction: false writes the object out, true reads into it.
    ASSERT_TRUE(out.serialize(saved, false));
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    animator loaded;
    ASSERT_TRUE(in.serialize(loaded, true));
    EXPECT_TRUE(in.close());
    EXPECT_EQ(loaded.mode, saved.mode);
    EXPECT_EQ(loaded.lastFrame, 5);
    EXPECT_EQ(loaded.frame, 4);
    EXPECT_FALSE(loaded.forward);
    EXPECT_EQ(loaded.delay, 2);
    EXPECT_EQ(loaded.delayCount, 1);
    EXPECT_EQ(loaded.ownerCountdown, 9);
    EXPECT_EQ(loaded.ownerValue, 3);
    EXPECT_EQ(loaded.reserved1, 77);
    EXPECT_TRUE(loaded.finished);

    // A frame beyond the last would step on for ever in the ping-pong mode.
    saved.frame = 6;
    poCArchive bad;
    bad.openMemory();
    ASSERT_TRUE(bad.serialize(saved, false));
    ASSERT_TRUE(bad.close());
    poCArchive badIn;
    ASSERT_TRUE(badIn.openMemory(bad.getBytes().data(), bad.getBytes().size()));
    animator refused;
    EXPECT_FALSE(badIn.serialize(refused, true));
    EXPECT_FALSE(badIn.close());
}

} // namespace
