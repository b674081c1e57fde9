// Slider and spinner: the move of the first child over the cycle, the slider's box, the clip
// test of the spinner's drawing and both blocks.
#include "animnodetest.h"
#include "oxkeywords.h"
#include "oxslider.h"
#include "oxspinner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using oxanimtest::DrawTest;
using oxanimtest::holdAt;
using oxanimtest::ScriptTest;
using oxtest::FrameNode;

// A play-once run that is over: the first look at its time ends it.
void runOut(oxCAnimator& a) {
    a.setDuration(1.0f);
    a.setMode(oxANIMATOR_PLAYONCE);
    oxCAnimator::setTime(5.0f, false);
}

TEST(oxCMovers, WithoutAChildTheCycleIsNotConsulted) {
    oxCSlider slider;
    oxCSpinner spinner;
    struct Case {
        oxCNode* node;
        oxCAnimator* animator;
    } cases[] = {{&slider, &slider}, {&spinner, &spinner}};
    for (const Case& c : cases) {
        oxCAnimator::setTime(0.0f, true);
        runOut(*c.animator);
        c.node->update();
        EXPECT_EQ(c.animator->getMode(), oxANIMATOR_PLAYONCE) << c.node->getTypeString();
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
        c.node->addChild(child);
        oxtest::frameEvents().clear();
        c.node->update();
        EXPECT_EQ(c.animator->getMode(), oxANIMATOR_FINISHED) << c.node->getTypeString();
        EXPECT_EQ(oxtest::frameEvents().size(), 1u) << "the child is updated";
    }
    oxCAnimator::setTime(0.0f, true);
}

TEST(oxCMovers, TheSliderMovesItsFirstChildEvenlyOrEased) {
    const struct {
        bool smooth;
        float t;
        float fraction;
    } cases[] = {
        {false, 0.0f, 0.0f}, {false, 0.25f, 0.25f},
        {false, 1.0f, 1.0f}, {true, 0.25f, 0.1464466f}, // (1 - cos 45) / 2
        {true, 0.5f, 0.5f},  {true, 1.0f, 1.0f},
    };
    for (const auto& k : cases) {
        oxCSlider slider;
        auto* first = new FrameNode(OX_NODE_TYPE_GROUP, "first");
        auto* second = new FrameNode(OX_NODE_TYPE_GROUP, "second");
        slider.addChild(first);
        slider.addChild(second);
        slider.setMinPos(oxCVector3d(1.0f, 2.0f, 3.0f));
        slider.setMaxPos(oxCVector3d(1.0f, 12.0f, -7.0f));
        if (k.smooth)
            slider.setFlag(OX_SLIDER_SMOOTH);
        holdAt(slider, k.t);
        slider.update();
        EXPECT_NEAR(first->getTranslation().y, 2.0f + 10.0f * k.fraction, 1e-5f) << k.t;
        EXPECT_NEAR(first->getTranslation().z, 3.0f - 10.0f * k.fraction, 1e-5f) << k.t;
        EXPECT_EQ(first->getTranslation().x, 1.0f);
        EXPECT_EQ(second->getTranslation(), oxCVector3d()) << "only the first child moves";
    }
}

TEST(oxCMovers, TheSlidersBoxIsItsFirstChildsBoxWhereverItMoved) {
    oxCSlider slider;
    EXPECT_TRUE(slider.getBoundingBox().isEmpty());
    auto* first = new FrameNode(OX_NODE_TYPE_GROUP, "first");
    first->setOwnBox(oxCBox3d(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    auto* second = new FrameNode(OX_NODE_TYPE_GROUP, "second");
    second->setOwnBox(oxCBox3d(50, 50, 50, 60, 60, 60));
    slider.addChild(first);
    slider.addChild(second);
    slider.setMaxPos(oxCVector3d(10.0f, 0.0f, 0.0f));
    holdAt(slider, 0.5f);
    slider.update();
    const oxCBox3d& b = slider.getBoundingBox();
    EXPECT_FLOAT_EQ(b.getMinX(), 4.5f);
    EXPECT_FLOAT_EQ(b.getMaxX(), 5.5f);
    EXPECT_FLOAT_EQ(b.getMaxY(), 0.5f) << "the second child is not in it";
    holdAt(slider, 1.0f);
    slider.update();
    EXPECT_FLOAT_EQ(slider.getBoundingBox().getMaxX(), 10.5f) << "the move invalidates it";
}

TEST(oxCMovers, TheSpinnerTurnsItsFirstChildAboutOneAxisOnly) {
    for (oxAxis axis : {OX_AXIS_X, OX_AXIS_Y, OX_AXIS_Z}) {
        oxCSpinner spinner;
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "door");
        child->setRotation(oxCVector3d(5.0f, 6.0f, 7.0f), OX_TRANSFORM_SET);
        spinner.addChild(child);
        spinner.setAxis(axis);
        spinner.setMinAngle(-30.0f);
        spinner.setMaxAngle(90.0f);
        holdAt(spinner, 0.75f);
        spinner.update();
        oxCVector3d expected(5.0f, 6.0f, 7.0f);
        (axis == OX_AXIS_X ? expected.x : axis == OX_AXIS_Y ? expected.y : expected.z) = 60.0f;
        EXPECT_EQ(child->getRotation(), expected) << axis;
    }
}

class MoverDrawing : public DrawTest {};

TEST_F(MoverDrawing, TheSpinnerClipTestsItsBoxAndTheSliderDoesNot) {
    oxCSlider slider;
    oxCSpinner spinner;
    for (oxCNode* n : {static_cast<oxCNode*>(&slider), static_cast<oxCNode*>(&spinner)}) {
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
        child->setOwnBox(oxCBox3d(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
        n->addChild(child);
        n->setTranslation(oxCVector3d(0.0f, 0.0f, -50.0f), OX_TRANSFORM_SET); // behind the eye
        rc->log().clear();
        draw(n);
        const bool clipped = n == &spinner;
        // The slider leaves the test to the child, which is reached and rejects itself.
        EXPECT_EQ(child->renders, clipped ? 0 : 1) << n->getTypeString();
        n->setOption(OX_NODE_HIDDEN);
        rc->log().clear();
        draw(n);
        EXPECT_EQ(rc->log().count("clipTest"), 0u);
        EXPECT_EQ(child->renders, clipped ? 0 : 1) << "hidden: nothing drawn";
    }
}

// ---- blocks -------------------------------------------------------------------------------------

class MoverScript : public ScriptTest {};

TEST_F(MoverScript, TheSliderBlockRoundTrips) {
    oxCSlider slider;
    slider.rename(oxCName("bob"));
    slider.setMinPos(oxCVector3d(0.0f, -0.25f, 0.0f));
    slider.setMaxPos(oxCVector3d(0.0f, 0.25f, 1.5f));
    slider.setFlag(OX_SLIDER_SMOOTH);
    slider.setDuration(2.0f);
    std::string first, last;
    auto r = roundTrip(&slider, OX_NODE_TYPE_SLIDER, oxID_SLIDER, &first, &last);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(first, last);
    auto* back = static_cast<oxCSlider*>(r.get());
    EXPECT_EQ(back->getName(), oxCName("bob"));
    EXPECT_EQ(back->getMinPos(), slider.getMinPos());
    EXPECT_EQ(back->getMaxPos(), slider.getMaxPos());
    EXPECT_TRUE(back->getFlag(OX_SLIDER_SMOOTH));
    EXPECT_EQ(back->getDuration(), 2.0f);
}

TEST_F(MoverScript, ASpinnerWithAxisYTurnsAboutYAndWritesTheSameBlock) {
    const std::string text = "spinner (\n"
                             "\tnode (\n\t)\n"
                             "\taxis(y)\n"
                             "\tstartscale(10.0)\n"
                             "\tmaxposition(100.0)\n"
                             "\ttime(4.0)\n"
                             ")\n";
    oxtest::writeBytes("door.oxs", text);
    auto r = readNode("door.oxs", OX_NODE_TYPE_SPINNER, oxID_SPINNER);
    ASSERT_NE(r, nullptr);
    auto* spinner = static_cast<oxCSpinner*>(r.get());
    EXPECT_EQ(spinner->getAxis(), OX_AXIS_Y);
    EXPECT_EQ(spinner->getDuration(), 4.0f) << "time sets the animator's duration";
    auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "leaf");
    spinner->addChild(child);
    holdAt(*spinner, 0.5f);
    spinner->update();
    EXPECT_EQ(child->getRotation(), oxCVector3d(0.0f, 55.0f, 0.0f));
    child->unlink();
    delete child;

    std::string first, last;
    auto again = roundTrip(spinner, OX_NODE_TYPE_SPINNER, oxID_SPINNER, &first, &last);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(first, last);
    EXPECT_NE(first.find("axis(y)"), std::string::npos) << first;
    EXPECT_EQ(static_cast<oxCSpinner*>(again.get())->getMaxAngle(), 100.0f);
}

TEST_F(MoverScript, BadEntriesAreTheBlockErrors) {
    const struct {
        const char* text;
        oxNodeType type;
        int keyword;
        oxScriptError error;
    } cases[] = {
        {"spinner (\n\taxis(front)\n)\n", OX_NODE_TYPE_SPINNER, oxID_SPINNER, oxSCRIPTERROR_VALUE},
        {"spinner (\n\tradius(1.0)\n)\n", OX_NODE_TYPE_SPINNER, oxID_SPINNER,
         oxSCRIPTERROR_KEYWORD},
        {"slider (\n\toption(fade)\n)\n", OX_NODE_TYPE_SLIDER, oxID_SLIDER, oxSCRIPTERROR_VALUE},
        {"slider (\n\tradius(1.0)\n)\n", OX_NODE_TYPE_SLIDER, oxID_SLIDER, oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& k : cases) {
        oxtest::writeBytes("bad.oxs", k.text);
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_EQ(readNode("bad.oxs", k.type, k.keyword, nullptr, &error), nullptr) << k.text;
        EXPECT_EQ(error, k.error) << k.text;
    }
}

TEST_F(MoverScript, TheSlidersOldTimeEntryIsReadAndDropped) {
    oxtest::writeBytes("bob.oxs", "slider (\n\ttime(7.0)\n\tmaxposition(0.0 1.0 0.0)\n)\n");
    auto r = readNode("bob.oxs", OX_NODE_TYPE_SLIDER, oxID_SLIDER);
    ASSERT_NE(r, nullptr);
    auto* slider = static_cast<oxCSlider*>(r.get());
    EXPECT_EQ(slider->getDuration(), 0.0f);
    EXPECT_EQ(slider->getMaxPos(), oxCVector3d(0.0f, 1.0f, 0.0f));
}

} // namespace
