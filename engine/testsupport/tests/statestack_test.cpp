// The recording context's state stack: pushes save, and pops restore, the current viewport's
// world matrix (bit 1) and the clipping flag with the viewport's mask (bit 2); 100 entries.
#include "recordingcontext.h"
#include "recordingviewport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>& reports() {
    static std::vector<std::string> list;
    return list;
}

void collect(const char* text) {
    reports().push_back(text);
}

// Multiplying such matrices adds their x offsets, so shifted(1) times shifted(2) equals shifted(3)
// in either order, and one number identifies each expected matrix.
oxCMatrix4d shifted(float x) {
    oxCMatrix4d m;
    m.translation(oxCVector3d(x, 0, 0));
    return m;
}

// Every test starts from a new context with world 1, clipping on and mask 255, the values the pops
// are expected to bring back.
class StateStack : public testing::Test {
  protected:
    void SetUp() override {
        reports().clear();
        ctx.setErrorCallback(collect);
        viewport = static_cast<oxtest::RecordingViewport*>(ctx.createViewport("main"));
        // The viewport must be selected before setClipping, which passes the mask on to the
        // current viewport.
        ctx.selectViewport(viewport);
        ctx.setClipping(1, 255);
        viewport->setWorldMatrix(shifted(1));
    }

    oxtest::RecordingContext ctx;
    oxtest::RecordingViewport* viewport = nullptr;
};

TEST_F(StateStack, PushAndPopOfBothRestoreMatrixFlagAndMask) {
    // 3 is bits 1 and 2 together, so one entry holds the matrix, the flag and the mask.
    ctx.pushState(3);
    viewport->multiplyWorldMatrix(shifted(5));
    ctx.setClipping(0, 12);
    // Makes sure the mask really changed, or the 255 found after the pop would prove nothing.
    ASSERT_EQ(viewport->clipMask(), 12u);
    ctx.popState();
    EXPECT_EQ(viewport->world(), shifted(1));
    EXPECT_EQ(ctx.getClipping(), 1);
    EXPECT_EQ(viewport->clipMask(), 255u);
    EXPECT_EQ(ctx.stateDepth(), 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(StateStack, EachBitRestoresOnlyWhatItNames) {
    ctx.pushState(1);
    viewport->setWorldMatrix(shifted(7));
    ctx.setClipping(0, 3);
    ctx.popState();
    EXPECT_EQ(viewport->world(), shifted(1));
    EXPECT_EQ(ctx.getClipping(), 0) << "bit 1 leaves the clipping alone";
    EXPECT_EQ(viewport->clipMask(), 3u);

    // The first half leaves clipping off with mask 3, so the starting values are set again before
    // bit 2 is tried.
    ctx.setClipping(1, 255);
    ctx.pushState(2);
    viewport->setWorldMatrix(shifted(7));
    ctx.setClipping(0, 3);
    ctx.popState();
    EXPECT_EQ(viewport->world(), shifted(7)) << "bit 2 leaves the matrix alone";
    EXPECT_EQ(ctx.getClipping(), 1);
    EXPECT_EQ(viewport->clipMask(), 255u);
}

TEST_F(StateStack, NestedPushesUnwindInReverseOrder) {
    ctx.pushState(3); // world 1, clipping on, 255
    viewport->multiplyWorldMatrix(shifted(2));
    ctx.setClipping(1, 6);
    ctx.pushState(3); // world 3, clipping on, 6
    // The world goes from 1 to 3 to 7, and the two pops bring back 3 and then 1.
    viewport->multiplyWorldMatrix(shifted(4));
    ctx.setClipping(0, 255);
    ctx.popState();
    EXPECT_EQ(viewport->world(), shifted(3));
    EXPECT_EQ(ctx.getClipping(), 1);
    EXPECT_EQ(viewport->clipMask(), 6u);
    ctx.popState();
    EXPECT_EQ(viewport->world(), shifted(1));
    EXPECT_EQ(viewport->clipMask(), 255u);
}

TEST_F(StateStack, PopRestoresIntoTheViewportCurrentAtThePop) {
    ctx.pushState(1);
    // The matrix was saved while "main" was current, but the pop writes it to "other": an entry
    // does not remember its viewport.
    oxCViewport* other = ctx.createViewport("other");
    ctx.selectViewport(other);
    ctx.popState();
    EXPECT_EQ(*other->getWorldMatrix(), shifted(1));
}

TEST_F(StateStack, OverflowAndUnderflowAreReportedAndLeaveTheStackAlone) {
    // One push more than the 100 entries: the last is refused with a report and the depth stays at
    // 100.
    for (int i = 0; i < 101; ++i)
        ctx.pushState(1);
    EXPECT_EQ(ctx.stateDepth(), 100);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "State stack overflow!!");
    for (int i = 0; i < 100; ++i)
        ctx.popState();
    EXPECT_EQ(reports().size(), 1u);
    // The stack is empty by now, so this pop must report and leave the depth at 0, not -1.
    ctx.popState();
    EXPECT_EQ(ctx.stateDepth(), 0);
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[1], "State stack underflow!!");
}

TEST_F(StateStack, BeginFrameEmptiesTheStack) {
    ctx.pushState(3);
    ctx.pushState(3);
    ctx.beginFrame();
    EXPECT_EQ(ctx.stateDepth(), 0);
    // The single report is this pop's underflow, so neither entry survived beginFrame and emptying
    // the stack reported nothing.
    ctx.popState();
    EXPECT_EQ(reports().size(), 1u);
}

} // namespace
