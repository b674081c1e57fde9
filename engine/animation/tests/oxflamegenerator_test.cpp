// Flame generator: the points of the jet at a clock time, its length toward a target, the fins
// it draws, its box and the flame block.
#include "animnodetest.h"
#include "oxflamegenerator.h"
#include "oxkeywords.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

using oxanimtest::DrawTest;
using oxanimtest::ScriptTest;
using oxtest::FrameNode;

// Fixture for the drawn cases. The scene member holds the texture and the flames; flame() makes a
// jet in it, the test sets the clock and calls update to compute the points, and draw then turns
// those points into quads that are counted or measured in the render context's log. Skipping
// update would leave the points as setSegments made them.
class FlameDrawing : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        texture = new oxCTexture;
        texture->getName().setString("flame");
        scene.addTexture(texture);
    }
    void TearDown() override {
        // The reverse order of SetUp: the scene lets go of its nodes and texture while what the
        // base class has set up still stands.
        scene.clear();
        DrawTest::TearDown();
    }
    // A jet in front of the eye, pointing away from it.
    oxCFlameGenerator* flame(int segments) {
        auto* f = new oxCFlameGenerator;
        scene.addChild(f);
        f->setTranslation(oxCVector3d(0.0f, 0.0f, 5.0f), OX_TRANSFORM_SET);
        f->setTexture(texture);
        // The count is one of points along the jet, so n points span n - 1 stretches. The points
        // exist from this call on, before the first update.
        f->setSegments(segments);
        return f;
    }
    oxCScene scene;
    oxCTexture* texture = nullptr;
};

// Each stretch between neighbouring points gets four fins: 2 points give 4 quads, 5 give 4 * 4 =
// 16, and a single point has no stretch to draw. The untextured case has three computed points and
// still draws no quad.
TEST_F(FlameDrawing, FourFinsASegmentAndNothingWithoutTwoPointsOrATexture) {
    const struct {
        int segments;
        bool textured;
        size_t quads;
    } cases[] = {{2, true, 4}, {5, true, 16}, {1, true, 0}, {0, true, 0}, {3, false, 0}};
    for (const auto& k : cases) {
        // Flames from earlier passes stay in the scene until TearDown, which does no harm to the
        // counts because draw is given this one node.
        oxCFlameGenerator* f = flame(k.segments);
        if (!k.textured)
            f->setTexture(nullptr);
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
        f->addChild(child);
        oxCAnimator::setTime(0.3f, false);
        f->update();
        EXPECT_EQ(f->getSegments(), k.segments);
        EXPECT_EQ(f->getPoints() != nullptr, k.segments > 0) << "update computes the points";
        // The log keeps growing over calls, so it is emptied just before the draw it has to count.
        rc->log().clear();
        draw(f);
        EXPECT_EQ(rc->log().count("drawQuad3d"), k.quads) << k.segments << " " << k.textured;
        EXPECT_EQ(child->renders, 1) << "children are drawn either way";
        if (k.quads) {
            // Depth mode 1 has to hold while the quads go out but not after the draw, or whatever
            // is rendered next would inherit it.
            const oxtest::Call* first = rc->log().first("drawQuad3d");
            EXPECT_EQ(first->depthMode, 1);
            EXPECT_NE(rc->getDepthMode(), 1) << "put back";
        }
    }
}

// Five points lie at 0, 1/4, 1/2, 3/4 and 1 of the length, so index 2 is the exact middle and
// indices 0 and 4 are the nozzle and the tip.
TEST_F(FlameDrawing, TheJetIsAPointAtBothEndsAndFullInTheMiddle) {
    oxCFlameGenerator* f = flame(5);
    f->setStartOpacity(0.0f);
    f->setEndOpacity(0.0f);
    // Takes the noise term out, so that the remaining values follow from the position along the
    // jet and the clock.
    f->setNoise(0.0f);
    oxCAnimator::setTime(0.125f, false); // the flicker is not at a zero of its wave
    f->update();
    const oxFlamePoint* p = f->getPoints();
    for (int i : {0, 4}) {
        EXPECT_NEAR(p[i].left, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(p[i].right, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(p[i].up, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(p[i].opacity, 0.0f, 1e-3f) << i;
    }
    // A lower bound is enough here: the width still carries the flicker, whose size depends on the
    // clock.
    EXPECT_GT(p[2].left, 0.1f);
    EXPECT_FLOAT_EQ(p[2].opacity, 255.0f);
    // Opacity climbs from the start value at the nozzle to 255 in the middle. A quarter of the way
    // along is half of that climb: 0 + 0.5 * 255 = 127.5.
    EXPECT_FLOAT_EQ(p[1].opacity, 127.5f);
    EXPECT_FLOAT_EQ(p[2].v, 1.5f) << "half of the tiling";
    EXPECT_NEAR(p[2].lift, 0.5f, 1e-6f) << "the arc at its height";
}

TEST_F(FlameDrawing, TheFlickerColourRunsFromWhiteToRedAlongTheJet) {
    oxCFlameGenerator* f = flame(5);
    oxCAnimator::setTime(0.0f, true);
    f->update();
    // With the clock at 0 the phase comes from the position alone, a quarter turn per point. The
    // values are 192 + 63 * sin: 192 + 63 = 255 at 90 degrees, which is white, and 192 - 63 = 129
    // at 270 degrees, the reddest point. The check allows 1 for rounding.
    const int green[5] = {192, 255, 192, 129, 192}; // sin of 0, 90, 180, 270, 360 degrees
    for (int i = 0; i < 5; ++i) {
        const oxCColour& c = f->getPoints()[i].colour;
        EXPECT_EQ(c.getRed(), 255) << i;
        EXPECT_NEAR(c.getGreen(), green[i], 1) << i;
        EXPECT_EQ(c.getBlue(), c.getGreen()) << i;
    }
}

// The arc's factor is the length over the radius, capped at 1: 20 / 10 is held at 1, while 5 / 10
// gives 0.5.
TEST_F(FlameDrawing, ATargetSetsTheLengthAndScalesTheArc) {
    const struct {
        float targetZ;
        float length;
        float k;
    } cases[] = {{20.0f, 20.0f, 1.0f}, {5.0f, 5.0f, 0.5f}};
    for (const auto& c : cases) {
        oxCFlameGenerator* f = flame(3);
        f->setRadius(10.0f);
        f->setArc(2.0f);
        auto* target = new FrameNode(OX_NODE_TYPE_DUMMY, "goal");
        scene.addChild(target);
        // The flame stands at z 5, so adding targetZ to that makes the distance between the two
        // nodes equal targetZ.
        target->setTranslation(oxCVector3d(0.0f, 0.0f, 5.0f + c.targetZ), OX_TRANSFORM_SET);
        f->setTarget(oxCName("goal"));
        f->update();
        rc->log().clear();
        draw(f);
        const auto quads = rc->log().all("drawQuad3d");
        // Three points make two stretches of four fins. The indices 0 and 7 below rely on this
        // count, hence the assertion that stops the test.
        ASSERT_EQ(quads.size(), 8u);
        // The last segment's fins end at the tip; the first segment's centre line ends at the
        // middle point, lifted by k times the arc.
        EXPECT_NEAR(quads[7]->vertices[1].getCoords().z, c.length, 1e-4f) << c.targetZ;
        // The middle point is lifted by 1 * 2 = 2 for the far target and by 0.5 * 2 = 1 for the
        // near one.
        EXPECT_NEAR(quads[0]->vertices[1].getCoords().y, c.k * 2.0f, 1e-4f) << c.targetZ;
        // Both passes name their target "goal". Taking the old one out of the scene keeps the next
        // lookup by name from finding it.
        target->unlink();
        delete target;
        f->unlink();
        delete f;
    }
    // Without a target the jet is the radius long with the full arc.
    oxCFlameGenerator* f = flame(3);
    f->setRadius(7.0f);
    f->update();
    rc->log().clear();
    draw(f);
    EXPECT_NEAR(rc->log().last("drawQuad3d")->vertices[1].getCoords().z, 7.0f, 1e-5f);
}

// The comparison is byte for byte, so the flicker has to come from the clock and the settings; a
// random state per node would make the two arrays differ.
TEST_F(FlameDrawing, FlamesAlikeFlickerAlikeInOneFrame) {
    oxCFlameGenerator* a = flame(6);
    oxCFlameGenerator* b = flame(6);
    oxCAnimator::setTime(1.2345f, false);
    a->update();
    b->update();
    EXPECT_EQ(std::memcmp(a->getPoints(), b->getPoints(), 6 * sizeof(oxFlamePoint)), 0);
    // A copy is needed because the next update writes new values into the flame's points.
    oxFlamePoint before[6];
    std::memcpy(before, a->getPoints(), sizeof before);
    oxCAnimator::setTime(1.2375f, false);
    a->update();
    EXPECT_NE(std::memcmp(a->getPoints(), before, sizeof before), 0) << "another frame";
}

// The child would report its update to the shared event list. That list is cleared first, so an
// empty list proves that the hidden parent passed nothing on.
TEST_F(FlameDrawing, AHiddenFlameComputesNothingAndUpdatesNoChildren) {
    oxCFlameGenerator* f = flame(4);
    auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
    f->addChild(child);
    f->setOption(OX_NODE_HIDDEN);
    oxtest::frameEvents().clear();
    f->update();
    EXPECT_TRUE(oxtest::frameEvents().empty());
    EXPECT_EQ(f->getPoints()[2].left, 0.0f) << "points as made";
}

TEST(oxCFlameGeneratorPoints, TheBoxFollowsThePointsAndStaysFiniteForOnePoint) {
    oxCFlameGenerator f;
    f.setRadius(12.0f);
    // Without points there is nothing to fit, so x and y take a huge fixed extent, while z still
    // runs from 0 to the radius.
    const oxCBox3d& none = f.getOwnBoundingBox();
    EXPECT_EQ(none.getMin(), oxCVector3d(-99999.0f, -99999.0f, 0.0f));
    EXPECT_EQ(none.getMax(), oxCVector3d(99999.0f, 99999.0f, 12.0f));
    f.setSegments(1);
    f.setBias(-1.0f); // 0 to a negative power at the nozzle
    f.update();
    const oxCBox3d& one = f.getOwnBoundingBox();
    for (float v : {one.getMinX(), one.getMaxX(), one.getMinY(), one.getMaxY()})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(one.getMaxZ(), 12.0f);
    f.setBias(0.5f);
    f.setSegments(9);
    f.setDrip(3.0f);
    oxCAnimator::setTime(0.2f, false);
    f.update();
    // The same fold is repeated here by hand. Both values start at 0, so the axis of the jet
    // counts as part of the extent, and the lowest edge of a point is its lift less its downward
    // width.
    float right = 0.0f, low = 0.0f;
    for (int i = 0; i < 9; ++i) {
        right = std::max(right, f.getPoints()[i].right);
        low = std::min(low, f.getPoints()[i].lift - f.getPoints()[i].down);
    }
    EXPECT_GT(right, 0.0f);
    EXPECT_EQ(f.getOwnBoundingBox().getMaxX(), right);
    EXPECT_EQ(f.getOwnBoundingBox().getMinY(), low);
    // The clock is shared by all animators and this test has no fixture to reset it, so it is set
    // back for the tests that follow.
    oxCAnimator::setTime(0.0f, true);
}

// A copy takes over the count and settings but must have a point array of its own, or changing one
// flame would disturb the other. After reset, update has to cope with a count of 0 and a null
// array.
TEST(oxCFlameGeneratorPoints, ResetLeavesNoPointsAndACopyHasItsOwn) {
    oxCFlameGenerator f;
    f.setSegments(4);
    f.setSpread(2.0f);
    oxCFlameGenerator copy(f);
    EXPECT_EQ(copy.getSegments(), 4);
    EXPECT_NE(copy.getPoints(), f.getPoints());
    EXPECT_EQ(copy.getSpread(), 2.0f);
    f.reset();
    EXPECT_EQ(f.getSegments(), 0);
    EXPECT_EQ(f.getPoints(), nullptr);
    f.update();
    EXPECT_EQ(f.getPoints(), nullptr);
    // Negative counts are taken as 0.
    f.setSegments(-3);
    EXPECT_EQ(f.getSegments(), 0);
}

// ---- block --------------------------------------------------------------------------------------

class FlameScript : public ScriptTest {};

// Values such as 0.4 and 0.2 have no exact float form and are still compared with ==, so the
// written digits must bring back the very same float.
TEST_F(FlameScript, TheFlameBlockRoundTrips) {
    oxCScene scene;
    auto* tex = new oxCTexture;
    tex->getName().setString("flame");
    scene.addTexture(tex);
    oxCFlameGenerator f;
    f.rename(oxCName("jet"));
    f.setTexture(tex);
    f.setRadius(4.5f);
    f.setSegments(12);
    f.setRate(2.5f);
    f.setSpread(0.75f);
    f.setTiling(2.0f);
    f.setNoise(0.25f);
    f.setBias(0.4f);
    f.setArc(1.25f);
    f.setScrollRate(3.0f);
    f.setStartOpacity(0.2f);
    f.setEndOpacity(0.6f);
    f.setDrip(0.125f);
    f.setFlag(OX_FLAME_INVISIBLE);
    std::string first, last;
    // The scene is handed over so that the texture name in the block can be turned back into the
    // texture object.
    auto r = roundTrip(&f, OX_NODE_TYPE_FLAMEGEN, oxID_FLAMEGEN, &first, &last, &scene);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(first, last);
    auto* b = static_cast<oxCFlameGenerator*>(r.get());
    EXPECT_EQ(b->getTexture(), tex);
    EXPECT_EQ(b->getSegments(), 12);
    const float got[] = {b->getRadius(),     b->getRate(),       b->getSpread(),
                         b->getTiling(),     b->getNoise(),      b->getBias(),
                         b->getArc(),        b->getScrollRate(), b->getStartOpacity(),
                         b->getEndOpacity(), b->getDrip()};
    // Same order as the array above; the index printed on a failure tells which setting was lost.
    const float want[] = {4.5f, 2.5f, 0.75f, 2.0f, 0.25f, 0.4f, 1.25f, 3.0f, 0.2f, 0.6f, 0.125f};
    for (size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_TRUE(b->getFlag(OX_FLAME_INVISIBLE));
}

// The limits differ in kind: -4 is read as 0 without an error, 4096 is the largest count accepted,
// and 4097 fails the whole block with a value error.
TEST_F(FlameScript, SegmentCountsAreBoundedAndBadEntriesAreErrors) {
    oxtest::writeBytes("f.oxs", "flamegen (\n\tsize(-4)\n)\n");
    auto r = readNode("f.oxs", OX_NODE_TYPE_FLAMEGEN, oxID_FLAMEGEN);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(static_cast<oxCFlameGenerator*>(r.get())->getSegments(), 0);
    const struct {
        const char* text;
        oxScriptError error;
    } cases[] = {
        {"flamegen (\n\tsize(4097)\n)\n", oxSCRIPTERROR_VALUE},
        {"flamegen (\n\toption(fade)\n)\n", oxSCRIPTERROR_VALUE},
        {"flamegen (\n\tanimator(\n\t)\n)\n", oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& k : cases) {
        oxtest::writeBytes("bad.oxs", k.text);
        // Reset for each case, so that a code left by the previous one can't satisfy the check.
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_EQ(readNode("bad.oxs", OX_NODE_TYPE_FLAMEGEN, oxID_FLAMEGEN, nullptr, &error),
                  nullptr)
            << k.text;
        EXPECT_EQ(error, k.error) << k.text;
    }
    oxtest::writeBytes("f.oxs", "flamegen (\n\tsize(4096)\n)\n");
    r = readNode("f.oxs", OX_NODE_TYPE_FLAMEGEN, oxID_FLAMEGEN);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(static_cast<oxCFlameGenerator*>(r.get())->getSegments(), 4096);
}

} // namespace
